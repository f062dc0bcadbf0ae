#pragma once

#include "common/JuceHeaders.h"
#include "mixerlink/DazodExternalMixerController.h"
#include "intermission/IntermissionController.h"
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixersession/SmartVocalRun.h"
#include "mixerui/SmartVocalSetlistWindow.h"
#include "mixerui/SmartVocalFxSummaryWindow.h"
#include "setlist/SetlistModel.h"
#include "show/ShowPlayer.h"
#include "smartvocal/SmartVocalHost.h"

#include <functional>
#include <memory>
#include <vector>

// Builds the mixer setup window for the selected song: the copies it works on, the names of the
// song's sources, the analysis seed and the callbacks through which its results come back. The
// window holds the song by identity (with its row as a hint), so an edit of the setlist behind
// an open window never sends its results to another song. Keeps the process-wide request that
// the next window opens on its SMART FX page. Message thread.
class MixerWindowHost
{
public:
    MixerWindowHost (SetlistModel& setlist, SmartVocalHost& smartVocal, DazodExternalMixerController& mixer,
                     juce::ApplicationProperties& settings, juce::AudioDeviceManager& devices,
                     MixerWindowServices windowServices);
    ~MixerWindowHost();

    // The devices and clock each new window's own controller runs on (tests hand in theirs).
    MixerWindowServices windowServices;

    // PROCESS PLAYLIST of every window: the root's playlist Performance EQ run (none: the button stays off).
    decltype (MixerWindowCallbacks::optimisePlaylistEq) optimisePlaylistEq;

    // Shows a refusal; by default an asynchronous message box with the warning icon.
    std::function<void (const juce::String& title, const juce::String& text)> showWarning;

    // The window for the song selected now, or nothing (after the refusal) when no song is
    // selected. Songs of older setlists get their stems set up first, in memory only.
    std::unique_ptr<ExternalMixerSetupWindow> makeWindowForSelectedSong();

    // The Smart FX batch window for the setlist as it is now.
    std::unique_ptr<DazodSmartVocalSetlistWindow> makeSmartVocalSetlistWindow();
    // Opens the mixer window for a venue measurement (set by the root, from the batch window).
    std::function<void()> onEditVenue;
    // Opens the FX summary of the setlist (set by the root, from the batch window).
    std::function<void()> onViewResults;

    // One song of a batch: a session opened from the song with the batch's kind, its whole-song
    // analysis from the smart vocal host, the one-click run over it (no window, no mixer
    // controller of its own), then the design stored into the song, found by identity;
    // completion is called exactly once (not at all after the host is gone). Nothing is sent
    // to the mixer.
    void smartFxBatchSong (int row, DazodExternalMixerKind kind, std::function<void (juce::Result)> completion);
    // The batch songs being designed now (waiting for their analysis).
    int getBatchSongsInFlight() const noexcept { return (int) batchSongs.size(); }

    // The FX summary over the whole setlist, on the selected song (else the first); nothing
    // (after the refusal) when the setlist is empty. Its names are fixed now; song states and
    // Live Space settings are read anew at every refresh. Opening a song in the mixer selects
    // its row and calls openMixerWindow.
    std::unique_ptr<DazodSmartVocalFxSummaryWindow> makeFxSummaryForSetlist (std::function<void()> openMixerWindow);
    static constexpr const char* noSongsTitle = "No Songs In Setlist";
    static constexpr const char* noSongsText = "Add at least one song before opening the FX Summary.";

    // The show player and the intermission music whose playing keeps the windows from opening
    // a capture input (re-opening the shared device would cut the sound).
    void watchProgramme (const ShowPlayer& player, const IntermissionController& intermission);
    bool isProgrammePlaying() const;

    // Writes the Live Space settings to the settings file; true when it took them. The first
    // failure after a success is shown once, later ones only in the windows' status lines.
    bool storeLiveSpaceSettings (const DazodLiveSpaceSettings& liveSpace);

    // The venue request of the Smart FX batch window: with songs, the first row is selected when
    // none valid is, and openWindow opens the window on its SMART FX page; without, a warning.
    void openWindowForVenue (const std::function<void()>& openWindow);

        static constexpr const char* noSongsForVenueText = "Add at least one song before measuring a Live Space venue.";

    // The next window opens on its SMART FX page; the opening lowers the request.
    void requestSmartFxPage() noexcept { openOnSmartFxPage = true; }
    bool isSmartFxPageRequested() const noexcept { return openOnSmartFxPage; }

    // One name per source of the song, in stem order.
    static juce::StringArray sourceNamesOf (const PlaylistItem& item);
    // The stems an older song's stem files stand for: one per file, routed to output i.
    static juce::Array<StemInfo> stemsForStemFiles (const PlaylistItem& item);

    static constexpr const char* noTrackTitle = "No Track Selected";
    static constexpr const char* noTrackText = "Select a song first, then open External Mixer.";
    static constexpr const char* singleSourceFallback = "Backing Track";
    static constexpr const char* captureNotRestoredTitle = "Audio Device";
    static constexpr const char* captureNotRestoredAdvice = "Check the Audio page of Settings before the show.";
    static constexpr const char* liveSpaceTitle = "Live Space";
    static constexpr const char* liveSpaceNotSavedText = "The Live Space settings could not be saved to the settings file. "
                                                         "They stay in use until Dazod closes.";

private:
    // The song is held by identity, with its row as a hint.
    MixerWindowCallbacks makeCallbacks (const SmartVocalHost::SongRef& song, const PlaylistItem& item,
                                        const DazodExternalMixerAnalysis& seed,
                                        const DazodExternalMixerGlobalSettings& settingsWhenOpened);

    SetlistModel& setlist;
    SmartVocalHost& smartVocal;
    DazodExternalMixerController& mixer;
    juce::ApplicationProperties& settings;
    juce::AudioDeviceManager& devices;
    bool openOnSmartFxPage = false;
    bool liveSpaceSaveFailing = false;
    // The batch songs in progress: each goes once it reported; those still waiting for their
    // analysis when the host goes go with it (their analysis finds no host).
    struct BatchSong;
    std::vector<std::unique_ptr<BatchSong>> batchSongs;
    juce::uint32 lastBatchSongId = 0;
    void continueBatchSong (juce::uint32 id, const SmartVocalRun::Result& result);
    const ShowPlayer* watchedPlayer = nullptr;
    const IntermissionController* watchedIntermission = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MixerWindowHost)
    JUCE_DECLARE_NON_COPYABLE (MixerWindowHost)
};
