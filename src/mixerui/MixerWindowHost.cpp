/*
 * Sits between the setlist, the smart vocal host, the mixer controller, the stored settings and
 * the audio device manager, and builds the windows that work on them: the mixer setup window for
 * the selected song, the smart vocal setlist window and the FX summary for the whole setlist. The
 * callbacks handed to those windows hold weak references, so a call that arrives after an owner is
 * gone returns a failure, a default value or nothing. Batch songs run without any window: each
 * BatchSong owns a session and a run, is found again by its id whenever an analysis result comes
 * back, and is removed before its design is saved. Live Space writes all go through
 * storeLiveSpaceSettings, which keeps a run of failures down to one warning.
 */
#include "mixerui/MixerWindowHost.h"
#include "mixersession/MixerWorkingState.h"

#include "settings/LiveSpaceSettings.h"
#include "song/SongStateTransfer.h"

#include <algorithm>

MixerWindowHost::MixerWindowHost (SetlistModel& setlistToUse, SmartVocalHost& smartVocalToUse, DazodExternalMixerController& mixerToUse,
                                  juce::ApplicationProperties& settingsToUse, juce::AudioDeviceManager& devicesToUse,
                                  MixerWindowServices services)
    : windowServices (std::move (services)),
      setlist (setlistToUse), smartVocal (smartVocalToUse), mixer (mixerToUse), settings (settingsToUse), devices (devicesToUse)
{
    // The default warning is an asynchronous message box; every caller checks showWarning for null
    // first, so it can be replaced or cleared.
    showWarning = [] (const juce::String& title, const juce::String& text)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, text);
    };
}

// A batch song's session and run. Its commits store nothing: the design is stored once, by
// identity, when the run ends.
struct MixerWindowHost::BatchSong final : MixerSession::Host
{
    // Members initialise in declaration order, so seed and settingsWhenStarted are copied from
    // opening before it is moved into session, and run is built on a session that already exists.
    BatchSong (juce::uint32 idToUse, MixerSession::Opening opening, SmartVocalHost& host, PlaylistItem songCopy,
               SmartVocalHost::SongRef ref, std::function<void (juce::Result)> onDone)
        : id (idToUse), smartVocal (&host), item (std::move (songCopy)), seed (opening.analysis), song (ref),
          completion (std::move (onDone)), settingsWhenStarted (opening.settings), session (std::move (opening), this), run (session)
    {
    }

    // Nothing is stored here; continueBatchSong saves the design once the run finishes.
    juce::Result commitSongState (const DazodExternalMixerSongState&, const DazodExternalMixerGlobalSettings&, bool) override
    {
        return juce::Result::ok();
    }

    void requestSongAnalysis (AnalysisReceiver onResult) override
    {
        // If the smart vocal host is gone, the receiver is dropped without being called.
        if (auto* h = smartVocal.get())
            h->startSmartVocalSongAnalysis (item, seed, std::move (onResult));
    }

    // Taken from the host's counter; analysis results find this song by it, not by pointer.
    const juce::uint32 id;
    // Weak, so a destroyed smart vocal host reads as null instead of being reached.
    juce::WeakReference<SmartVocalHost> smartVocal;
    const PlaylistItem item;
    const DazodExternalMixerAnalysis seed;
    const SmartVocalHost::SongRef song;
    std::function<void (juce::Result)> completion;
    // The save keeps what was edited elsewhere while the song was designed.
    const DazodExternalMixerGlobalSettings settingsWhenStarted;
    MixerSession session;
    SmartVocalRun run;
};

MixerWindowHost::~MixerWindowHost()
{
    // A batch song still waiting reports nothing now: its analysis finds no host.
    batchSongs.clear();
}

bool MixerWindowHost::storeLiveSpaceSettings (const DazodLiveSpaceSettings& liveSpace)
{
    // A damaged document is copied before the first write over it; that is said once too.
    juce::String notice;
    // A notice from the save is shown whether or not the write succeeded.
    const bool saved = saveLiveSpaceSettings (settings, liveSpace, &notice);
    if (notice.isNotEmpty() && showWarning != nullptr)
        showWarning (liveSpaceTitle, notice);
    if (saved)
    {
        // Success resets the flag, so the next failure warns again.
        liveSpaceSaveFailing = false;
        return true;
    }
    // A trim drag stores several times a second: one message while the file keeps refusing,
    // the windows' status lines say the rest.
    if (! std::exchange (liveSpaceSaveFailing, true) && showWarning != nullptr)
        showWarning (liveSpaceTitle, liveSpaceNotSavedText);
    return false;
}

void MixerWindowHost::watchProgramme (const ShowPlayer& player, const IntermissionController& intermission)
{
    // Only the addresses are kept; the player and intermission must outlive any later
    // isProgrammePlaying call.
    watchedPlayer = &player;
    watchedIntermission = &intermission;
}

bool MixerWindowHost::isProgrammePlaying() const
{
    // An unset watcher counts as not playing; either a playing player or an active intermission is
    // enough.
    return (watchedPlayer != nullptr && watchedPlayer->isPlaying())
        || (watchedIntermission != nullptr && watchedIntermission->isActive());
}

void MixerWindowHost::openWindowForVenue (const std::function<void()>& openWindow)
{
    // With no songs the window is not opened; otherwise a missing selection becomes row 0 before
    // the Smart FX page is requested and the window opened.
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
        // Each stem file becomes a stem named after its file without extension, on the output
        // channel equal to its index: the third file gets channel 2.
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
        // With stems, one name per stem: its trimmed name, or its file name when that is blank.
        for (const auto& stem : item.stems)
        {
            const auto name = stem.name.trim();
            names.add (name.isNotEmpty() ? name : fileNameWithoutExtension (stem.path.getFullPathName()));
        }
        return names;
    }

    // Without stems there is exactly one name: the song file's, or singleSourceFallback when that
    // is empty.
    const auto name = fileNameWithoutExtension (item.path.getFullPathName());
    names.add (name.isNotEmpty() ? name : juce::String (singleSourceFallback));
    return names;
}

//==============================================================================
std::unique_ptr<ExternalMixerSetupWindow> MixerWindowHost::makeWindowForSelectedSong()
{
    const int row = setlist.getSelectedRow();
    // No selection (row -1) or a stale row warns and returns no window.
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

    // Read after the in-memory edit, so the item includes any stems just built.
    const auto& item = setlist.getItems().getReference (row);
    const auto sourceNames = sourceNamesOf (item);
    const auto seed = SmartVocalHost::makeSeedAnalysis (item);

    auto global = mixer.getGlobalSettings();
    // makeCallbacks captures a copy of global before it is moved into the opening below; reversing
    // these steps would hand it moved-from settings.
    auto callbacks = makeCallbacks (smartVocal.songAtRow (row), item, seed, global);

    MixerSession::Opening windowOpening;
    windowOpening.song = buildExternalMixerSongState (item);
    windowOpening.settings = std::move (global);
    windowOpening.analysis = seed;
    windowOpening.sourceNames = sourceNames;
    windowOpening.multitrack = item.isMultitrack();
    windowOpening.liveSpace = loadLiveSpaceSettings (settings);
    auto window = std::make_unique<ExternalMixerSetupWindow> (std::move (windowOpening), std::move (callbacks), &devices, windowServices);

    const juce::WeakReference<MixerWindowHost> self (this);
    // Once the host is gone the window's check reports not playing.
    window->setProgrammePlayingCheck ([self]
    {
        auto* s = self.get();
        return s != nullptr && s->isProgrammePlaying();
    });
    window->setClosingCaptureFailureReport ([self] (const juce::String& error)
    {
        // The window is being taken apart: the message box comes once it is gone.
        juce::MessageManager::callAsync ([self, error]
        {
            if (auto* s = self.get(); s != nullptr && s->showWarning != nullptr)
                s->showWarning (captureNotRestoredTitle, error + " " + captureNotRestoredAdvice);
        });
    });

    if (openOnSmartFxPage)
    {
        // The request is one-shot: it is cleared on use, so only the next window opens on the
        // Smart FX page.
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
    // The settings from when the window opened travel with each commit next to the edited ones;
    // with the host gone the commit fails with songGoneText.
    callbacks.commitSongState = [host, song, settingsWhenOpened] (const DazodExternalMixerSongState& state,
                                                                  const DazodExternalMixerGlobalSettings& global, bool sendToMixer)
    {
        if (auto* h = host.get())
            return h->commitSongStateForRow (song, state, global, settingsWhenOpened, sendToMixer);
        return juce::Result::fail (SmartVocalHost::songGoneText);
    };

    // The item is copied into the lambda, so analysis uses the song as it was when the window
    // opened, even if the setlist changes later.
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
        return s != nullptr && s->storeLiveSpaceSettings (liveSpace);
    };

    callbacks.analyseVocalFile = [host] (const juce::File& file, MixerWindowCallbacks::VocalFileReceiver onResult)
    {
        if (auto* h = host.get())
            h->startVocalProfileFileAnalysis (file, std::move (onResult));
    };

    // Passed on as it is, possibly empty.
    callbacks.optimisePlaylistEq = optimisePlaylistEq;
    return callbacks;
}

//==============================================================================
std::unique_ptr<DazodSmartVocalSetlistWindow> MixerWindowHost::makeSmartVocalSetlistWindow()
{
    const auto summary = describeBatchSinger (mixer.getGlobalSettings());
    // The kind starts from the batch singer summary; a valid selected song whose own kind is xair
    // or flow8 overrides it, any other kind keeps the summary's.
    auto kind = mixerKindOfDesign (summary.initialKind);
    const int selected = setlist.getSelectedRow();
    if (juce::isPositiveAndBelow (selected, setlist.size()))
        if (const auto songKind = buildExternalMixerSongState (setlist.getItems().getReference (selected)).kind; songKind == DazodExternalMixerKind::xair || songKind == DazodExternalMixerKind::flow8)
            kind = songKind;

    const juce::WeakReference<MixerWindowHost> self (this);
    DazodSmartVocalSetlistWindow::Callbacks c;
    c.songTitleForRow = [self] (int row) -> juce::String
    {
        auto* h = self.get();
        if (h == nullptr || ! juce::isPositiveAndBelow (row, h->setlist.size()))
            return {};
        const auto name = h->setlist.getItems().getReference (row).getDisplayName();
        // A blank display name falls back to a number counted from 1: row 0 gives Song 1.
        return name.isNotEmpty() ? name : "Song " + juce::String (row + 1);
    };
    c.rowHasSmartFxDesign = [self] (int row) { auto* h = self.get(); return h != nullptr && h->smartVocal.playlistRowHasSmartFxDesign (row); };
    // With the host gone the identity reads 0 and findRow gives -1.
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
            h->storeLiveSpaceSettings (live);
    };
    // Venue and results actions are offered only if the host had handlers when the window was
    // made, and are checked again at each call.
    if (onEditVenue != nullptr)
        c.editVenue = [self] { if (auto* h = self.get(); h != nullptr && h->onEditVenue != nullptr) h->onEditVenue(); };
    if (onViewResults != nullptr)
        c.viewResults = [self] { if (auto* h = self.get(); h != nullptr && h->onViewResults != nullptr) h->onViewResults(); };

    return std::make_unique<DazodSmartVocalSetlistWindow> (setlist.size(), summary.text, summary.ready, kind, std::move (c));
}

void MixerWindowHost::smartFxBatchSong (int row, DazodExternalMixerKind kind, std::function<void (juce::Result)> completion)
{
    // Without a completion there is nothing to report to, so nothing runs; a stale row fails at
    // once.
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
    // The batch kind replaces the kind stored with the song.
    state.kind = kind;

    MixerSession::Opening opening;
    opening.song = std::move (state);
    opening.settings = mixer.getGlobalSettings();
    opening.analysis = seed;
    opening.sourceNames = sourceNamesOf (item);
    opening.multitrack = item.isMultitrack();
    opening.liveSpace = loadLiveSpaceSettings (settings);
    // Outputs come from the MIDI backend when one is set, otherwise from the system's MIDI output
    // list.
    opening.flow8Outputs = windowServices.midiBackend != nullptr ? windowServices.midiBackend->getAvailableOutputs()
                                                                 : juce::MidiOutput::getAvailableDevices();

    // Ids grow by one per batch song, so a late result for a removed song finds no match.
    const auto id = ++lastBatchSongId;
    // The reference is to the BatchSong object itself, which stays in place even if the vector of
    // pointers grows.
    auto& song = *batchSongs.emplace_back (std::make_unique<BatchSong> (id, std::move (opening), smartVocal, item, songRef, std::move (completion)));
    // The run's first step result drives everything after it.
    continueBatchSong (id, song.run.start());
}

void MixerWindowHost::continueBatchSong (juce::uint32 id, const SmartVocalRun::Result& result)
{
    // A song already erased, or cleared in the destructor, is not found and the result is ignored.
    const auto it = std::find_if (batchSongs.begin(), batchSongs.end(), [id] (const auto& s) { return s->id == id; });
    if (it == batchSongs.end())
        return;
    auto& song = **it;

    if (result.finished)
    {
        // The song leaves the list before its save reports: the report may start the next song.
        const auto designed = song.session.collectSongState();
        const auto global = song.session.collectGlobalSettings();
        const auto ref = song.song;
        const auto started = song.settingsWhenStarted;
        auto completion = std::move (song.completion);
        batchSongs.erase (it);
        smartVocal.saveSmartVocalDesignForRow (ref, result.outcome, designed, global, started,
                                               [completion] (const juce::Result& r) { if (completion != nullptr) completion (r); });
        return;
    }

    // Nothing happens when the run neither finished nor asked for analysis, or when the session
    // refuses to begin one.
    if (! result.askForAnalysis || ! song.session.beginAnalysis())
        return;

    const juce::WeakReference<MixerWindowHost> self (this);
    // The receiver looks the song up by id again, since the host or the song may be gone when the
    // analysis returns.
    song.requestSongAnalysis ([self, id] (DazodExternalMixerAnalysis analysis)
    {
        auto* host = self.get();
        if (host == nullptr)
            return;
        for (auto& s : host->batchSongs)
            if (s->id == id)
            {
                s->session.deliverAnalysis (std::move (analysis));
                // The run's answer to the delivered analysis goes back into continueBatchSong,
                // which repeats until the run finishes.
                host->continueBatchSong (id, s->run.analysisDelivered());
                return;
            }
    });
}

std::unique_ptr<DazodSmartVocalFxSummaryWindow> MixerWindowHost::makeFxSummaryForSetlist (std::function<void()> openMixerWindow)
{
    const int count = setlist.size();
    // An empty setlist warns and returns no window.
    if (count == 0)
    {
        if (showWarning != nullptr)
            showWarning (noSongsTitle, noSongsText);
        return {};
    }

    const int selected = setlist.getSelectedRow();
    // The summary starts on the selected row, or row 0 when the selection is out of range.
    const int initialRow = juce::isPositiveAndBelow (selected, count) ? selected : 0;
    juce::StringArray names;
    // Names are captured once at creation, while the song state and live space are read fresh on
    // each call.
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
    // Opening a row selects it in the setlist first, so openMixerWindow builds its window for that
    // row.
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
