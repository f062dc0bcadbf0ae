#pragma once

#include "app/MainComponent.h"
#include "setlist/TrackInfo.h"
#include "support/MessagePump.h"
#include "support/SongEdits.h"

#include <vector>

// Puts the whole main screen in a known state for screenshots and painting checks, and names the screen-wide sets of controls the mode tests walk.
class MainScreenTestAccess
{
public:
    explicit MainScreenTestAccess (MainComponent& c) : main (c) {}

    void loadSetlist (const juce::Array<juce::File>& files)
    {
        auto& setlist = main.getServices().setlistModel;
        const auto& songs = main.getPlaylist();
        for (auto& file : files)
        {
            MainComponent::PlaylistItem item;
            item.path = file;
            item.displayName = file.getFileNameWithoutExtension();
            // The program measures a song whose file exists; the others carry the length a
            // saved setlist gives them.
            item.durationSeconds = file.existsAsFile() ? 0.0 : 200.0 + 17.0 * songs.size();
            setlist.addSong (item);
        }
        settleSetlistFiles (main.getServices().setlistFiles);
        main.getPlaylistBox().updateContent();
        main.getSetlistPanel().dropHintLabel.setVisible (songs.isEmpty());
        main.refreshHeaderBar();
    }

    // The song data a performer gives the song in `row`: trims and three sections.
    void giveSongTrimsAndSections (int row, double trimStart, double trimEnd)
    {
        ::giveSong (main.getServices().setlistModel, row, [=] (PlaylistItem& item)
        {
            item.trimStart = trimStart;
            item.trimEnd = trimEnd;
            item.sections.clear();
            for (auto [name, time, extend] : { std::tuple { "Verse", 30.0, false }, std::tuple { "Chorus", 75.0, true },
                                               std::tuple { "Bridge", 140.0, false } })
            {
                PlaylistSection section;
                section.name = name;
                section.timeSeconds = time;
                section.liveExtend = extend;
                item.sections.add (section);
            }
        });
    }

    // Marks `row` as the playing song at 37 % of its length without any engine, for the painting
    // checks that need the bar at exact positions.
    void showPlaying (int row)
    {
        auto& services = main.getServices();
        const auto& item = main.getPlaylist().getReference (row);
        giveSongTrimsAndSections (row, 6.0, item.durationSeconds - 12.0);

        main.getPlaylistBox().selectRow (row);
        services.show.setPlayingIndex (row);
        services.showPlayer.setPlayingFlag (true);
        services.showPlayer.setSongLengthSeconds (item.durationSeconds);
        services.showPlayer.setPlayedSeconds (services.showPlayer.getSongLengthSeconds() * 0.37);
        services.audioEngine.setOutputPeaks (0.5f, 0.9f);
        main.getServices().setlistFiles.setCurrentSetName ("Friday Show");
        main.refreshHeaderBar();
        main.updateTimeDisplay();
    }

    // Starts the song in `row` as the Play button does, on the open audio device, and runs the
    // message loop until it has played `seconds` past its start, the header shows the device and
    // the selected song's TRACK INFO probe has reported. The device plays in real time, so the
    // wait is long for a loaded machine. Returns what never came, or an empty text.
    juce::String playOnTheDevice (int row, double seconds = 1.5, int timeoutMs = 60000)
    {
        main.getPlaylistBox().selectRow (row);
        main.startPlaylistItem();
        const double until = main.getPlaylist()[row].trimStart + seconds;
        const auto playedEnough = [this, until] { return main.getServices().showPlayer.isPlaying() && main.getServices().showPlayer.getSongPositionSeconds() > until; };
        const auto deviceShown = [this] { return main.getServices().audioDevices.getAudioStatus() == 1 && main.getHeaderBar().getAudioStatus() == 1; };

        if (main.getDeviceManager().getCurrentAudioDevice() == nullptr)
            return "no audio device opened (the tests need the JACK dummy server)";
        if (! pumpMessagesUntil ([&] { return playedEnough() && deviceShown(); }, timeoutMs))
            return "the song did not play " + juce::String (seconds) + " s past its start; at "
                   + juce::String (main.getServices().showPlayer.getSongPositionSeconds()) + " s, playing " + juce::String ((int) main.getServices().showPlayer.isPlaying());
        if (! waitForTrackInfoFormat (timeoutMs))
            return "the TRACK INFO probe never reported";
        return {};
    }

    // A bounded wait until the selected song's probe has filled in its sample rate.
    bool waitForTrackInfoFormat (int timeoutMs = 60000)
    {
        return pumpMessagesUntil ([this] { return main.getServices().trackInfo.getTexts()[trackInfoSampleRate] != "-"; }, timeoutMs);
    }

    // A bounded wait until every song with media has its length measured.
    bool waitForDurations (int timeoutMs = 60000)
    {
        return pumpMessagesUntil ([this]
        {
            for (auto& item : main.getPlaylist())
                if (item.path.existsAsFile() && item.durationSeconds <= 0.0)
                    return false;
            return true;
        }, timeoutMs);
    }

    // A bounded wait until every format probe has reported back.
    bool waitForTrackInfoProbes()
    {
        auto& trackInfo = main.getServices().trackInfo;
        for (int i = 0; i < 2000 && trackInfo.getNumProbesQueued() > 0; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        return trackInfo.getNumProbesQueued() == 0;
    }

    void selectTab (int tab)
    {
        auto& bottom = main.getBottomPanel();
        (tab == 0 ? bottom.trackTabButton : bottom.midiLightingTabButton).onClick();
    }

    // A marker grabbed and dragged on the position bar, as the mouse does it.
    void dragTrimMarker (int which, int x, bool commit) { main.getServices().startEndEditor.grabTrimMarker (which); main.getServices().startEndEditor.dragStartEndMarker (x, commit, main.getPositionStrip().getBarGeometry()); }
    void dragSection (int index, int x, bool commit) { main.getServices().startEndEditor.grabSection (index); main.getServices().startEndEditor.dragSectionMarker (x, commit, main.getPositionStrip().getBarGeometry()); }

    // The controls whose visibility the mode switch sets, by name.
    std::vector<std::pair<juce::String, juce::Component*>> modeControls()
    {
        auto& setlist = main.getSetlistPanel();
        auto& transport = main.getTransportBar();
        auto& header = main.getHeaderBar();
        auto& bottom = main.getBottomPanel();
        auto& strip = main.getPositionStrip();
        return { { "Save Setlist", &setlist.saveSetlistButton }, { "Settings", &header.settingsButton },
                 { "Help", &header.helpButton }, { "Track tab", &bottom.trackTabButton },
                 { "MIDI tab", &bottom.midiLightingTabButton }, { "Volume", &bottom.track.songGainSlider },
                 { "Song Colour", &bottom.track.songColourButton }, { "Set PC", &bottom.midiLighting.setProgramChangeButton },
                 { "Play", &transport.playButton }, { "Pause", &transport.pauseButton }, { "Stop", &transport.stopButton },
                 { "Live Extend", &transport.liveExtendButton }, { "Move Up", &transport.moveUpButton },
                 { "Move Down", &transport.moveDownButton }, { "Undock Video", &transport.undockVideoButton },
                 { "Setlist", &setlist.playlistBox }, { "Position", &strip.getPositionLabel() }, { "Length", &strip.getLengthLabel() },
                 { "Songs & Setlists", &setlist.songsSetlistsButton }, { "Clear Setlist", &setlist.clearSetlistButton },
                 { "Remove Track", &setlist.removeTrackButton }, { "Show Mode", &header.showModeButton },
                 { "Expand Setlist", &setlist.expandSetlistButton }, { "Pre-Show Check", &header.preShowCheckButton },
                 { "Intermission", &header.intermissionButton } };
    }

    // The child panels whose own children are the screen's controls.
    std::vector<juce::Component*> panels()
    {
        auto& middle = main.getMiddlePanel();
        auto& bottom = main.getBottomPanel();
        return { &main.getHeaderBar(), &middle, &middle.songNotes, &bottom, &bottom.track, &bottom.midiLighting,
                 &main.getSetlistPanel(), &main.getTransportBar() };
    }

private:
    MainComponent& main;
};
