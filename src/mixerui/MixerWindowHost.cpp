#include "mixerui/MixerWindowHost.h"

#include "settings/LiveSpaceSettings.h"
#include "song/SongStateTransfer.h"

MixerWindowHost::MixerWindowHost (SetlistModel& setlistToUse, SmartVocalHost& smartVocalToUse, DazodExternalMixerController& mixerToUse,
                                  juce::ApplicationProperties& settingsToUse, juce::AudioDeviceManager& devicesToUse,
                                  MixerWindowServices services)
    : windowServices (std::move (services)),
      setlist (setlistToUse), smartVocal (smartVocalToUse), mixer (mixerToUse), settings (settingsToUse), devices (devicesToUse)
{
    showWarning = [] (const juce::String& title, const juce::String& text)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, text);
    };
}

MixerWindowHost::~MixerWindowHost() = default;

void MixerWindowHost::watchProgramme (const ShowPlayer& player, const IntermissionController& intermission)
{
    watchedPlayer = &player;
    watchedIntermission = &intermission;
}

bool MixerWindowHost::isProgrammePlaying() const
{
    return (watchedPlayer != nullptr && watchedPlayer->isPlaying())
        || (watchedIntermission != nullptr && watchedIntermission->isActive());
}

void MixerWindowHost::openWindowForVenue (const std::function<void()>& openWindow)
{
    if (setlist.size() == 0)
    {
        if (showWarning != nullptr)
            showWarning (noSongsTitle, noSongsText);
        return;
    }
    if (setlist.getSelectedRow() < 0)
        setlist.selectRow (0);
    requestSmartFxPage();
    if (openWindow != nullptr)
        openWindow();
}

//==============================================================================
juce::Array<StemInfo> MixerWindowHost::stemsForStemFiles (const PlaylistItem& item)
{
    juce::Array<StemInfo> stems;
    for (int i = 0; i < item.stemFiles.size(); ++i)
    {
        StemInfo stem;
        stem.path = item.stemFiles.getReference (i);
        stem.name = fileNameWithoutExtension (stem.path.getFullPathName());
        stem.outputChannel = i;
        stems.add (stem);
    }
    return stems;
}

juce::StringArray MixerWindowHost::sourceNamesOf (const PlaylistItem& item)
{
    juce::StringArray names;
    if (! item.stems.isEmpty())
    {
        for (const auto& stem : item.stems)
        {
            const auto name = stem.name.trim();
            names.add (name.isNotEmpty() ? name : fileNameWithoutExtension (stem.path.getFullPathName()));
        }
        return names;
    }

    const auto name = fileNameWithoutExtension (item.path.getFullPathName());
    names.add (name.isNotEmpty() ? name : juce::String (singleSourceFallback));
    return names;
}

//==============================================================================
std::unique_ptr<ExternalMixerSetupWindow> MixerWindowHost::makeWindowForSelectedSong()
{
    const int row = setlist.getSelectedRow();
    if (! juce::isPositiveAndBelow (row, setlist.size()))
    {
        if (showWarning != nullptr)
            showWarning (noTrackTitle, noTrackText);
        return {};
    }

    // Songs of older setlists name their stem files only. The stems are set up in memory: the
    // setlist is not changed by looking at a song, and the next edit of the song saves them.
    if (const auto& song = setlist.getItems().getReference (row); ! song.stemFiles.isEmpty() && song.stems.isEmpty())
        setlist.editSongAt (row, SongField::inMemory, [] (PlaylistItem& item) { item.stems = stemsForStemFiles (item); });

    const auto& item = setlist.getItems().getReference (row);
    const auto sourceNames = sourceNamesOf (item);
    const auto seed = SmartVocalHost::makeSeedAnalysis (item);

    auto global = mixer.getGlobalSettings();
    auto callbacks = makeCallbacks (smartVocal.songAtRow (row), item, seed, global);

    auto window = std::make_unique<ExternalMixerSetupWindow> (buildExternalMixerSongState (item),
                                                              std::move (global),
                                                              seed,
                                                              sourceNames,
                                                              item.isMultitrack(),
                                                              &devices,
                                                              loadLiveSpaceSettings (settings),
                                                              std::move (callbacks.onLiveSpaceChanged),
                                                              std::move (callbacks.commitSongState),
                                                              std::move (callbacks.requestSongAnalysis),
                                                              std::move (callbacks.analyseVocalFile),
                                                              std::move (callbacks.testPlaySong),
                                                              std::move (callbacks.optimisePlaylistEq),
                                                              false,
                                                              windowServices);

    const juce::WeakReference<MixerWindowHost> self (this);
    window->setProgrammePlayingCheck ([self]
    {
        auto* s = self.get();
        return s != nullptr && s->isProgrammePlaying();
    });

    if (openOnSmartFxPage)
    {
        openOnSmartFxPage = false;
        window->showSmartFxPage();
    }
    return window;
}

MixerWindowCallbacks MixerWindowHost::makeCallbacks (const SmartVocalHost::SongRef& song, const PlaylistItem& item,
                                                     const DazodExternalMixerAnalysis& seed,
                                                     const DazodExternalMixerGlobalSettings& settingsWhenOpened)
{
    // The root closes the window before these owners go; a call that still came later would do
    // nothing rather than reach a destroyed owner.
    const juce::WeakReference<SmartVocalHost> host (&smartVocal);
    const juce::WeakReference<MixerWindowHost> self (this);

    MixerWindowCallbacks callbacks;
    callbacks.commitSongState = [host, song, settingsWhenOpened] (const DazodExternalMixerSongState& state,
                                                                  const DazodExternalMixerGlobalSettings& global, bool sendToMixer)
    {
        if (auto* h = host.get())
            return h->commitSongStateForRow (song, state, global, settingsWhenOpened, sendToMixer);
        return juce::Result::fail (SmartVocalHost::songGoneText);
    };

    callbacks.requestSongAnalysis = [host, copy = item, seed] (MixerWindowCallbacks::AnalysisReceiver onResult)
    {
        if (auto* h = host.get())
            h->startSmartVocalSongAnalysis (copy, seed, std::move (onResult));
    };

    callbacks.testPlaySong = [host, song] (bool play)
    {
        if (auto* h = host.get())
            h->testPlaySongForRow (song, play);
    };

    // The window is told whether the file took the settings, so it can say so where it reports.
    callbacks.onLiveSpaceChanged = [self] (const DazodLiveSpaceSettings& liveSpace)
    {
        auto* s = self.get();
        if (s == nullptr)
            return false;
        if (saveLiveSpaceSettings (s->settings, liveSpace))
            return true;
        if (s->showWarning != nullptr)
            s->showWarning (liveSpaceTitle, liveSpaceNotSavedText);
        return false;
    };

    // Importing a vocal file and the playlist's Performance EQ run come with their features.
    return callbacks;
}
