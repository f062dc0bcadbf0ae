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

MixerWindowHost::~MixerWindowHost()
{
    // A batch window still waiting reports nothing now: its completion would reach a gone host.
    for (auto* w : batchWindows)
        w->batchCompletion() = nullptr;
    batchWindows.clear();
}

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
            showWarning (noSongsTitle, noSongsForVenueText);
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
        juce::String notice;
        const bool saved = saveLiveSpaceSettings (s->settings, liveSpace, &notice);
        if (notice.isNotEmpty() && s->showWarning != nullptr)
            s->showWarning (liveSpaceTitle, notice);
        if (saved)
            return true;
        if (s->showWarning != nullptr)
            s->showWarning (liveSpaceTitle, liveSpaceNotSavedText);
        return false;
    };

    callbacks.analyseVocalFile = [host] (const juce::File& file, MixerWindowCallbacks::VocalFileReceiver onResult)
    {
        if (auto* h = host.get())
            h->startVocalProfileFileAnalysis (file, std::move (onResult));
    };

    callbacks.optimisePlaylistEq = optimisePlaylistEq;
    return callbacks;
}

//==============================================================================
std::unique_ptr<DazodSmartVocalSetlistWindow> MixerWindowHost::makeSmartVocalSetlistWindow()
{
    const auto summary = describeBatchSinger (mixer.getGlobalSettings());
    int kind = summary.initialKind;
    const int selected = setlist.getSelectedRow();
    if (juce::isPositiveAndBelow (selected, setlist.size()))
        if (const auto songKind = (int) buildExternalMixerSongState (setlist.getItems().getReference (selected)).kind; songKind == 1 || songKind == 2)
            kind = songKind;

    const juce::WeakReference<MixerWindowHost> self (this);
    DazodSmartVocalSetlistWindow::Callbacks c;
    c.songTitleForRow = [self] (int row) -> juce::String
    {
        auto* h = self.get();
        if (h == nullptr || ! juce::isPositiveAndBelow (row, h->setlist.size()))
            return {};
        const auto name = h->setlist.getItems().getReference (row).getDisplayName();
        return name.isNotEmpty() ? name : "Song " + juce::String (row + 1);
    };
    c.rowHasSmartFxDesign = [self] (int row) { auto* h = self.get(); return h != nullptr && h->smartVocal.playlistRowHasSmartFxDesign (row); };
    c.identityAtRow = [self] (int row) -> juce::uint64 { auto* h = self.get(); return h != nullptr ? h->smartVocal.songAtRow (row).identity : 0; };
    c.findRow = [self] (juce::uint64 identity, int rowHint)
    {
        auto* h = self.get();
        return h != nullptr ? h->smartVocal.findRow ({ identity, rowHint }) : -1;
    };
    c.processSong = [self] (int row, DazodExternalMixerKind batchKind, std::function<void (juce::Result)> completion)
    {
        if (auto* h = self.get())
            h->smartFxBatchSong (row, batchKind, std::move (completion));
    };
    c.getLiveSpaceSettings = [self] { auto* h = self.get(); return h != nullptr ? loadLiveSpaceSettings (h->settings) : DazodLiveSpaceSettings(); };
    c.storeLiveSpaceSettings = [self] (const DazodLiveSpaceSettings& live)
    {
        if (auto* h = self.get())
        {
            juce::String notice;
            const bool saved = saveLiveSpaceSettings (h->settings, live, &notice);
            if (notice.isNotEmpty() && h->showWarning != nullptr)
                h->showWarning (liveSpaceTitle, notice);
            if (! saved && h->showWarning != nullptr)
                h->showWarning (liveSpaceTitle, liveSpaceNotSavedText);
        }
    };
    if (onEditVenue != nullptr)
        c.editVenue = [self] { if (auto* h = self.get(); h != nullptr && h->onEditVenue != nullptr) h->onEditVenue(); };
    if (onViewResults != nullptr)
        c.viewResults = [self] { if (auto* h = self.get(); h != nullptr && h->onViewResults != nullptr) h->onViewResults(); };

    return std::make_unique<DazodSmartVocalSetlistWindow> (setlist.size(), summary.text, summary.ready, kind, std::move (c));
}

void MixerWindowHost::smartFxBatchSong (int row, DazodExternalMixerKind kind, std::function<void (juce::Result)> completion)
{
    if (completion == nullptr)
        return;
    if (! juce::isPositiveAndBelow (row, setlist.size()))
    {
        completion (juce::Result::fail (SmartVocalHost::songGoneText));
        return;
    }

    // Stem files alone get stem entries; the design's save writes them with it.
    if (const auto& song = setlist.getItems().getReference (row); ! song.stemFiles.isEmpty() && song.stems.isEmpty())
        setlist.editSongAt (row, SongField::inMemory, [] (PlaylistItem& item) { item.stems = stemsForStemFiles (item); });

    const auto& item = setlist.getItems().getReference (row);
    const auto songRef = smartVocal.songAtRow (row);
    const auto seed = SmartVocalHost::makeSeedAnalysis (item);
    auto state = buildExternalMixerSongState (item);
    state.kind = kind;

    const juce::WeakReference<SmartVocalHost> host (&smartVocal);
    auto requestAnalysis = [host, copy = item, seed] (MixerWindowCallbacks::AnalysisReceiver onResult)
    {
        if (auto* h = host.get())
            h->startSmartVocalSongAnalysis (copy, seed, std::move (onResult));
    };
    auto save = [host, songRef, completion] (juce::Result result, DazodExternalMixerSongState designed, DazodExternalMixerGlobalSettings global)
    {
        if (auto* h = host.get())
            h->saveSmartVocalDesignForRow (songRef, result, designed, global, [completion] (const juce::Result& r) { completion (r); });
    };
    const juce::WeakReference<MixerWindowHost> self (this);
    auto release = [self] (ExternalMixerSetupWindow* window)
    {
        if (auto* s = self.get())
            s->batchWindows.removeObject (window);
    };

    if (auto window = ExternalMixerSetupWindow::startBatchSongDesign (state, mixer.getGlobalSettings(), seed, sourceNamesOf (item), item.isMultitrack(),
                                                                      &devices, loadLiveSpaceSettings (settings), std::move (requestAnalysis),
                                                                      std::move (save), std::move (release), windowServices))
        batchWindows.add (window.release());
}

std::unique_ptr<DazodSmartVocalFxSummaryWindow> MixerWindowHost::makeFxSummaryForSetlist (std::function<void()> openMixerWindow)
{
    const int count = setlist.size();
    if (count == 0)
    {
        if (showWarning != nullptr)
            showWarning (noSongsTitle, noSongsText);
        return {};
    }

    const int selected = setlist.getSelectedRow();
    const int initialRow = juce::isPositiveAndBelow (selected, count) ? selected : 0;
    juce::StringArray names;
    for (int row = 0; row < count; ++row)
        names.add (setlist.getItems().getReference (row).getDisplayName());

    juce::WeakReference<MixerWindowHost> self (this);
    auto name = [names] (int row) { return juce::isPositiveAndBelow (row, names.size()) ? names[row] : juce::String(); };
    auto songState = [self] (int row) -> DazodExternalMixerSongState
    {
        auto* host = self.get();
        if (host == nullptr || ! juce::isPositiveAndBelow (row, host->setlist.size()))
            return {};
        return buildExternalMixerSongState (host->setlist.getItems().getReference (row));
    };
    auto liveSpace = [self]
    { return self != nullptr ? loadLiveSpaceSettings (self->settings) : DazodLiveSpaceSettings(); };
    auto open = [self, openMixerWindow = std::move (openMixerWindow)] (int row)
    {
        auto* host = self.get();
        if (host == nullptr || ! juce::isPositiveAndBelow (row, host->setlist.size()))
            return;
        host->setlist.selectRow (row);
        if (openMixerWindow != nullptr)
            openMixerWindow();
    };
    return std::make_unique<DazodSmartVocalFxSummaryWindow> (count, initialRow, std::move (name), std::move (songState),
                                                             std::move (liveSpace), std::move (open));
}
