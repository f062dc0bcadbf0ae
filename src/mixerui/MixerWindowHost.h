#pragma once

#include "common/JuceHeaders.h"
#include "mixerlink/DazodExternalMixerController.h"
#include "mixerui/ExternalMixerSetupWindow.h"
#include "setlist/SetlistModel.h"
#include "smartvocal/SmartVocalHost.h"

#include <functional>
#include <memory>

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

    JUCE_DECLARE_WEAK_REFERENCEABLE (MixerWindowHost)
    JUCE_DECLARE_NON_COPYABLE (MixerWindowHost)
};
