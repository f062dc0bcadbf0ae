#!/usr/bin/env bash
# Starts Dazod on a virtual display and saves a picture of its main screen.
# Usage: scripts/screenshot.sh [output.png] [WIDTHxHEIGHT]
#        scripts/screenshot.sh --main-screen [folder]
#   the second form saves pictures of the main screen with a five-song setlist, one song playing
#   on a JACK dummy device, at 1920 x 1080 and 1100 x 750 (both bottom tabs), and of a 20-song
#   setlist in Edit and Show Mode, of the expanded setlist window opened with its button, of the
#   song library and saved-setlists windows, of a Portable Show export in progress, of every tab
#   of the settings window, the help window and a legal document, of the multitrack builder and
#   routing windows, of an MP4 song's video presented Full and Half on a second display and
#   docked back, and of a song's lyrics presented Full and Half on a second display, scrolling in
#   the Show Mode notes panel (also as the screen shows them, moved there by the X server's
#   copies), and with the performer's drawer on a single display, of the
#   Find Lyrics dialog with the hits of a search, of the Intermission Music window's editor
#   (three tabs) and show forms, of the Song Timeline window in its SECTIONS and START / END
#   tabs, of each MIDI route page (the lighting page with a MIDI and an OSC route) and of the
#   song lighting editor, into the folder (default ./dazod-screenshots).
#        scripts/screenshot.sh --mixer-window [folder]
#   the third form saves pictures of the mixer setup window opened from the Smart Mixer menu for
#   songs of each mixer kind (Off, XR/MR, FLOW 8), at 1280 x 760 and 1000 x 1400, of the MIXER
#   page of a three-stem song on XR/MR against a fake mixer on loopback (meters moving, one stem
#   clipping) and on FLOW 8, of the singer set-up page after a connection test, and of every page
#   reached by clicking its tab (SMART MIXER, SMART SINGER + VENUE SETUP, the vocal profile library
#   without a mixer, SMART FX, whose greyed tab leaves the MIXER page without a mixer, SMART BACKING
#   EQ and its ADVANCED TWEAKS view) for each kind at both sizes, and of the singer page during and
#   after an AUTO VOCAL GAIN run and on a FLOW 8, into the folder
#   (default ./dazod-screenshots).
set -euo pipefail
cd "$(dirname "$0")/.."

# Runs the picture tests the filter names under Xvfb into $FOLDER and checks that every picture
# of $SHOTS was saved; $WORK keeps the log.
run_picture_tests() {
    if ! DAZOD_SCREENSHOT_DIR="$FOLDER" xvfb-run -a -s "-screen 0 3840x1080x24 -noreset" \
            build/tests/dazod_tests --gtest_filter="$1" >"$WORK/tests.log" 2>&1; then
        cat "$WORK/tests.log" >&2
        echo "The screenshot tests failed." >&2
        exit 1
    fi
    for shot in "${SHOTS[@]}"; do
        if [[ ! -s "$FOLDER/$shot.png" ]]; then
            echo "Missing $FOLDER/$shot.png" >&2
            exit 1
        fi
    done
    echo "Saved in $FOLDER:"
    ls "$FOLDER"
    exit 0
}

if [[ "${1:-}" == "--mixer-window" ]]; then
    FOLDER="$(realpath -m "${2:-dazod-screenshots}")"
    mkdir -p "$FOLDER"
    scripts/install-deps.sh --with-tests
    scripts/build.sh
    SHOTS=()
    for kind in off xr-mr flow8; do
        for size in 1280x760 1000x1400; do SHOTS+=("mixer-window-$kind-$size"); done
    done
    SHOTS+=(mixer-window-singer-setup-xr-mr mixer-window-xr-mr-three-stems-live mixer-window-flow8-three-stems)
    # Every page of each kind; the library has a view of its own only without a mixer.
    for kind in off xr-mr flow8; do
        pages=(singer-venue smart-mixer smart-fx backing-eq advanced-eq)
        [[ "$kind" == off ]] && pages+=(library)
        for page in "${pages[@]}"; do
            for size in 1280x760 1000x1400; do SHOTS+=("mixer-window-$kind-$page-$size"); done
        done
    done
    SHOTS+=(mixer-window-xr-mr-live-delivery mixer-window-flow8-live-delivery)
    SHOTS+=(mixer-window-rack-xr-mr mixer-window-rack-flow8)
    SHOTS+=(mixer-window-singer-auto-gain-sing mixer-window-singer-auto-gain-done mixer-window-singer-setup-flow8)
    SHOTS+=(fx-summary-song-detail fx-summary-setlist-overview advanced-fx-editor-xr-mr advanced-fx-editor-flow8)
    SHOTS+=(mixer-window-smart-fx-xr-mr-designed mixer-window-smart-fx-flow8-designed mixer-window-smart-fx-waiting)
    SHOTS+=(mixer-window-eq-not-designed mixer-window-eq-mode-1 mixer-window-eq-mode-2 mixer-window-eq-mode-3 mixer-window-eq-touch-trim)
    SHOTS+=(mixer-window-library-five-profiles mixer-window-voice-capture mixer-window-save-vocal-profile-dialog)
    SHOTS+=(mixer-window-venue-quiet mixer-window-venue-clap-2 mixer-window-venue-saved mixer-window-venue-steady-noise)
    SHOTS+=(smart-fx-batch-idle smart-fx-batch-running smart-fx-batch-finished)
    for shot in "${SHOTS[@]}"; do rm -f "$FOLDER/$shot.png"; done

    WORK="$(mktemp -d "${TMPDIR:-/tmp}/dazod-shots.XXXXXXXX")"
    trap 'rm -rf "$WORK"' EXIT
    export HOME="$WORK" XDG_CONFIG_HOME="$WORK/.config" XDG_DOCUMENTS_DIR="$WORK/Documents"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DOCUMENTS_DIR"
    # The window's pictures need no sound: no audio server is started.
    export JACK_DEFAULT_SERVER="dazod-no-server-$$" JACK_NO_START_SERVER=1

    run_picture_tests 'MixerWindowScreenshot.*'
fi

if [[ "${1:-}" == "--main-screen" ]]; then
    FOLDER="$(realpath -m "${2:-dazod-screenshots}")"
    mkdir -p "$FOLDER"
    scripts/install-deps.sh --with-tests
    scripts/build.sh
    SHOTS=(main-screen-1920x1080-track main-screen-1920x1080-midi main-screen-1100x750-track main-screen-1100x750-midi
           setlist-edit-mode setlist-show-mode setlist-show-mode-greyed setlist-expanded-window
           song-library saved-setlists portable-show-export-progress
           settings-general settings-displays settings-midi-learn settings-midi-io settings-network-midi
           settings-note-outputs settings-lighting settings-audio settings-legal
           legal-third-party-notices help-quick-start help-search-lighting
           multitrack-builder multitrack-routing
           video-display2-full video-display2-half video-docked-main-screen
           lyrics-display2-full lyrics-display2-half lyrics-song-notes-show-mode lyrics-single-display-drawer
           lyrics-scrolled-display2-full lyrics-scrolled-song-notes
           lyrics-scrolled-display2-full-on-screen lyrics-scrolled-song-notes-on-screen
           find-lyrics-results
           intermission-editor intermission-editor-track-audio intermission-editor-track-lighting intermission-show
           song-timeline-sections song-timeline-start-end
           route-page-inputs route-page-outputs route-page-network-receive route-page-network-send route-page-notes
           route-page-lighting-midi route-page-lighting-osc song-lighting-editor)
    for shot in "${SHOTS[@]}"; do rm -f "$FOLDER/$shot.png"; done

    # The song plays on a JACK server with the dummy driver, in real time, as on a real device.
    WORK="$(mktemp -d "${TMPDIR:-/tmp}/dazod-shots.XXXXXXXX")"
    export JACK_NO_AUDIO_RESERVATION=1 JACK_DEFAULT_SERVER="dazodshots$$" DAZOD_REQUIRE_JACK=1
    jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$WORK/jackd.log" 2>&1 &
    JACK_PID=$!
    trap 'kill "$JACK_PID" 2>/dev/null || true; wait "$JACK_PID" 2>/dev/null || true; rm -rf "$WORK"' EXIT
    for _ in $(seq 1 50); do
        JACK_NO_START_SERVER=1 jack_lsp -s "$JACK_DEFAULT_SERVER" >/dev/null 2>&1 && break
        sleep 0.1
    done

    run_picture_tests 'MainScreenScreenshot*:SetlistScreenshot*:LibraryScreen.LibraryScreenshot*:SettingsScreenshot*:MultitrackWindows.*:VideoPresentationScreen*:LyricsPresentationScreen*:LyricsSearchDialog.UseLyricsWrites*:IntermissionMusicWindow.Screenshots:SongTimelineScreen.*:RoutesPageTest.RoutePageScreenshots:SongLightingEditor.OnTheMainScreen*'
fi

OUT="${1:-dazod-screenshot.png}"
SIZE="${2:-1920x1080}"
scripts/install-deps.sh --with-tests
[[ -x build/Dazod ]] || scripts/build.sh

WORK="$(mktemp -d "${TMPDIR:-/tmp}/dazod-shot.XXXXXXXX")"
trap 'kill ${APP_PID:-} 2>/dev/null || true; rm -rf "$WORK"' EXIT
export HOME="$WORK" XDG_CONFIG_HOME="$WORK/.config" XDG_DOCUMENTS_DIR="$WORK/Documents"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DOCUMENTS_DIR"

xvfb-run -a -s "-screen 0 ${SIZE}x24 -noreset" bash -c '
    build/Dazod >/dev/null 2>&1 &
    APP_PID=$!
    for _ in $(seq 1 100); do
        xwininfo -root -tree 2>/dev/null | grep -q "Dazod - Music" && break
        sleep 0.1
    done
    sleep 2
    import -window root "$0"
    kill $APP_PID
' "$OUT"
echo "Saved $OUT"
