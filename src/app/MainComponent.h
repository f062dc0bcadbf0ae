#pragma once

#include "common/EventLoopTimer.h"
#include "common/JuceHeaders.h"
#include "app/AppServices.h"
#include "settings/AppSettings.h"
#include "app/AudioDeviceService.h"
#include "app/BottomPanel.h"
#include "ui/DazodLookAndFeel.h"
#include "app/HeaderBar.h"
#include "ui/IconTextButton.h"
#include "ui/MainScreenLayout.h"
#include "app/MiddlePanel.h"
#include "app/SettingsStore.h"
#include "common/MillisecondClock.h"
#include "app/UpdateChecker.h"
#include "app/WindowManager.h"
#include "intermission/IntermissionController.h"
#include "lyrics/PresentationController.h"
#include "lighting/LightingController.h"
#include "midi/LegacyMidiSettingsPage.h"
#include "platform/MidiBackend.h"
#include "midi/MidiManager.h"
#include "song/NamedMidiRoutes.h"
#include "song/SongMidiEvents.h"
#include "mixerlink/DazodExternalMixerController.h"
#include "analysis/DurationScan.h"
#include "media/FFmpegMediaReader.h"
#include "media/FFmpegVideoComponent.h"
#include "analysis/LoudnessAnalysisRunner.h"
#include "show/MultitrackStems.h"
#include "show/ShowAudioEngine.h"
#include "show/ShowController.h"
#include "show/ShowPlayer.h"
#include "show/SongAnalysis.h"
#include "show/TransportBar.h"
#include "media/TransportComponent.h"
#include "setlist/PlaylistFiles.h"
#include "song/PlaylistItem.h"
#include "setlist/SetlistFiles.h"
#include "setlist/SetlistModel.h"
#include "setlist/SetlistPanel.h"
#include "setlist/TrackInfo.h"
#include "setlist/TrackInfoModel.h"
#include "setlist/TrackInfoPanel.h"
#include "timeline/PositionStrip.h"
#include "timeline/StartEndEditor.h"
#include "venue/LiveSpaceVenueLayer.h"
#include "dsp/PerformanceEq.h"

// The main screen and the owner of the running system. Its operations are defined in the
// folder of the subsystem they serve (MainComponent<Subsystem>.cpp files).
class MainComponent : public juce::AudioAppComponent,
                      public EventLoopTimer,
                      private ShowController::Listener,
                      public juce::FileDragAndDropTarget,
                      private SetlistModel::Listener,
                      private SongAnalysis::Listener
{
public:
    using PlaylistItem = ::PlaylistItem;
    using DazodLookAndFeel = ::DazodLookAndFeel;
    using IconTextButton = ::IconTextButton;

    // The clock is injectable so that deadline handling can be tested across the counter wrap.
    explicit MainComponent (std::shared_ptr<MillisecondClock> clockToUse = {});
    ~MainComponent() override;

    //==================================================================================
    // Component (src/app)
    void paint (juce::Graphics&) override;
    void resized() override;

    //==================================================================================
    // Audio (src/playback)
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& bufferToFill) override;

    //==================================================================================
    // Setlist editing (src/setlist)
    void showSongColourMenu();
    void updateSongColourButton();
    void movePlaylistItem (int fromRow, int toRow);
    void removeSelectedPlaylistItem();
    void clearPlaylist();

    // Edit Mode and Show Mode (src/app)
    void setShowMode (bool on);
    bool isShowMode() const noexcept { return services.show.isShowMode(); }

    //==================================================================================
    // Timer (src/app)
    void timerCallback() override;

    //==================================================================================
    // Per-song MIDI events and their files against the current route lists (MidiManager)
    SongMidiRoutes getSongMidiRoutes() const;
    juce::String buildMidiAssignmentsXml (const PlaylistItem& item) const;
    bool parseMidiAssignmentsXml (PlaylistItem& item, const juce::String& text) const;
    void migrateLegacyMidiEvents (PlaylistItem& item) const;
    void syncLegacyMidiEventsFromRoutes (PlaylistItem& item) const;
    void readCcAutomationFile (PlaylistItem& item) const;
    void readNoteAutomationFile (PlaylistItem& item) const;
    void readLightingAutomationFile (PlaylistItem& item) const;
    void writeCcAutomationFile (const PlaylistItem& item) const;

    //==================================================================================
    // Drag and drop of media files (src/setlist)
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    //==================================================================================
    // Setlist files and media import (src/setlist)
    void markPlaylistChanged (bool mergeIntoSavedSetlist);
    void syncSavedSetlistText (bool appendMissing);
    bool holdLoadedSetlistText();    // false when no setlist is loaded or it can no longer be read
    void queueSavedSetlistWrite();   // the loaded setlist's text goes to its file after the autosave delay
    void startPlaylistFilesWrite();
    void onPlaylistFilesWritten (const PlaylistAutosaveResult& result);
    void flushPlaylistFilesOnShutdown();
    void showSaveMenu();
    void showSetlistsMenu();
    void handleSetlistsMenuChoice (int itemId, const juce::StringArray& offered);

    //==================================================================================
    // Song library and the saved-setlists index (src/setlist)
    const SongLibraryEntries& loadSongLibraryFile();
    void addLibrarySongToSet (const SongLibraryEntry& entry);
    void openSongLibrary();
    void openSavedSetlistsManager();
    juce::StringArray readSetlistIndex() const;
    void writeSetlistIndex (const juce::StringArray& entries);
    juce::StringArray readPinnedSetlists() const;
    bool isSetlistPinned (const juce::String& entry) const;
    void setSetlistPinned (const juce::String& entry, bool pinned);
    juce::String getSetlistAlias (const juce::String& entry) const;
    void setSetlistAlias (const juce::String& entry, const juce::String& alias);
    juce::String getSetlistDisplayName (const juce::String& entry) const;
    void openSavedSetlist (const juce::String& entry, bool append);
    void duplicateSavedSetlist (const juce::String& entry, std::function<void()> onDone);

    //==================================================================================
    // Portable Show packages (src/setlist)
    void showExportPortableShowChooser();
    void showPortableShowChooser (bool import);
    void saveUpdates();
    void offerPortableShowSongsToLibrary (bool imported);
    void showSaveSetlistChooser();
    void saveSetlistTo (const juce::File& chosen);
    void showLoadPlaylistChooser();
    void loadPlaylistFile (const juce::File& file);
    void parsePlaylistText (const juce::StringArray& lines, const juce::String& captionName, bool append, const juce::File& setlistFile);
    void stepSelectedRow (int direction);
    void importKaraokeZip (const juce::Array<juce::File>& files);
    void showImportMediaChooser (bool addToSet);
    void importKaraokeZipsToLibrary (const juce::Array<juce::File>& files, bool addToSet);
    bool hasItemsNeedingDurationScan() const;
    juce::String getCurrentSetCaption() const { return services.setlistFiles.getCurrentSetCaption(); }
    juce::File getLoadedSetlistFile() const { return services.setlistFiles.getLoadedSetlistFile(); }
    bool isPlaylistAutosavePending() const noexcept { return services.setlistFiles.isPlaylistAutosavePending(); }
    bool isPlaylistFilesWriteInProgress() const noexcept { return services.setlistFiles.isPlaylistFilesWriteInProgress(); }
    bool isSaveSetlistInProgress() const { return services.setlistFiles.isSaveInProgress(); }
    SetlistFiles& getSetlistFiles() noexcept { return services.setlistFiles; }
    SongLibrary& getSongLibrary() noexcept { return services.songLibrary; }
    SavedSetlists& getSavedSetlists() noexcept { return services.savedSetlists; }

    //==================================================================================
    // Playback (src/playback)
    void startPlaylistItem();
    void retireOldPlayers (std::unique_ptr<juce::AudioFormatReaderSource> oldReaderSource,
                           std::unique_ptr<FFmpegMediaReader> oldFfmpegReader,
                           std::shared_ptr<MultitrackAudioSource> oldMultitrack);
    void applyPeakSafeLimiter (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;
    void handleSongEnd();
    void setSelectedSongKey (int semitones);
    void setSelectedSongTempo (int percent);
    void setSelectedSongGainDb (double gainDb);
    void analyseSelectedTrackLoudness();
    void analysePlaylistLoudness();
    void applyTempoChangeToPlayingSong (double oldRatio, double newRatio);
    double getSongTempoRatio() const noexcept { return services.showPlayer.getSongTempoRatio(); }
    double getPlaybackStartSeconds() const;
    double getPlaybackEndSeconds() const;
    double computeSetTimeSeconds() const;
    void scanMissingDurations();
    void applyScannedDurations (const std::vector<DurationScanResult>& results);
    bool isDurationScanRunning() const noexcept { return services.songAnalysis.isDurationScanRunning(); }
    SongAnalysis& getSongAnalysis() noexcept { return services.songAnalysis; }
    void flipSelectedSongAutoContinue();
    void updateStopButton();
    void updatePauseButton();
    void updateAfterSongButton();
    void setPreShowCheck (bool on);
    void toggleLiveExtend();
    void togglePauseResume();
    void stopPlayback();
    void resetLiveExtend();
    void seekCurrentSong (double mediaSeconds, bool chase);
    void seekToPositionBarX (int x, bool chase);
    void updateTimeDisplay();
    double getSectionEndTime (const PlaylistItem& item, int sectionIndex) const;
    bool isSongPaused() const noexcept { return services.showPlayer.isPaused(); }
    double getShifterLatencySeconds() const { return services.audioEngine.getShifterLatencySeconds(); }
    int getStatusPollCount() const noexcept { return services.audioDevices.getStatusPollCount(); }
    bool isLiveExtendArmed() const noexcept { return services.show.isLiveExtendArmed(); }
    juce::String getLiveExtendLabel() const { return services.show.getLiveExtendLabel(); }
    bool isPreShowCheckActive() const noexcept { return services.show.isPreShowCheckActive(); }
    void setPlayedSongBehaviour (int behaviour) { services.show.setPlayedSongBehaviour (behaviour); }
    juce::Rectangle<int> getPositionBarArea() const noexcept { return positionStrip.getBarArea(); }
    juce::String getPositionText() const { return positionStrip.getPositionText(); }
    juce::String getLengthText() const { return positionStrip.getLengthText(); }
    PositionStrip& getPositionStrip() noexcept { return positionStrip; }
    SetlistPanel& getSetlistPanel() noexcept { return setlistPanel; }
    TransportBar& getTransportBar() noexcept { return transportBar; }
    void setEnabledOutputChannels (int numOutputs, const juce::BigInteger& ticked);

    // Audio device and outputs (src/app/AudioDeviceService)
    class SettingsWindow;
    class SettingsPanel;
    void openSettingsWindow();
    std::unique_ptr<juce::DocumentWindow> makeSettingsWindow();
    void refreshDriverTypeList();
    void refreshOutputDeviceList();
    void enableAllOutputChannels();
    void rebuildOutputChannelToggles();
    void updateAudioDeviceStatus();
    void audioDriverTypeChanged (int index);
    void audioOutputDeviceChanged (int index);
    void outputToggleClicked (int index, bool ticked);
    void handOutputTogglesToAudioThread();   // the ticked toggles become the outputs the callback plays
    int getNumOutputToggles() const noexcept { return services.audioDevices.getNumOutputs(); }
    AudioDeviceService& getAudioDevices() noexcept { return services.audioDevices; }
    double getSongPositionSeconds() const;
    float getOutputPeakLeft() const noexcept { return services.audioEngine.getOutputPeakLeft(); }
    float getOutputPeakRight() const noexcept { return services.audioEngine.getOutputPeakRight(); }
    bool isSongLoading() const noexcept { return services.showPlayer.isLoading(); }
    double getSongLengthSeconds() const noexcept { return services.showPlayer.getSongLengthSeconds(); }
    int getPlayingIndex() const noexcept { return services.show.getPlayingIndex(); }
    const juce::Array<PlaylistItem>& getPlaylist() const noexcept { return services.setlistModel.getItems(); }
    SetlistModel& getSetlistModel() noexcept { return services.setlistModel; }
    juce::ListBox& getPlaylistBox() noexcept { return setlistPanel.playlistBox; }
    juce::AudioFormatManager& getFormatManager() noexcept { return services.showPlayer.getFormatManager(); }
    void waitForRetiredEngines() { services.showPlayer.waitForRetiredEngines(); }

    //==================================================================================
    // Settings (src/app)
    void loadApplicationSettings();
    void saveApplicationSettings();
    const AppSettings& getApplicationSettings() const noexcept { return services.settingsStore.getSettings(); }

    //==================================================================================
    // Update check (src/app)
    void checkForUpdates (bool userInitiated);

    //==================================================================================
    // Operations of other subsystems, built with their features: forwards to their owners in
    // src/app/MainComponentOperations.cpp; those without an owner yet in
    // src/app/MainComponentPendingOperations.cpp, alphabetical
    void addSetlistToIndex (const juce::String& entry);
    DazodPerformanceEqState applyLiveSpaceVenueLayer (const DazodPerformanceEqState& state) const;
    void autosaveIntermissionPlaylist();
    void chaseMidiStateAtPosition (int row, double mediaSeconds);
    void closeVideoAndLyricsPresentation();
    void dragSectionMarker (int x, bool commit);
    void dragStartEndMarker (int x, bool commit);
    void editMaestroShowName();
    // The Song Timeline's Lighting Cue...: the dialog for the selected section of the song on
    // `row` (the selected song); a stored cue is a committed edit of that song.
    void editSectionLightingCue (int row);
    void finishNoteRecordingAtCheckEnd();
    void finishRecordingsAtStop();
    int getMidiRouteStatus (const NamedMidiRoute& route, int kind) const;
    void lightingMidiOutputChanged();
    void lightingModeChanged();
    void lightingRouteChanged();
    void loadSongNotesEditor();
    void mainMidiOutputChanged();
    void midiInputSelectionChanged();
    void muteFlow8EffectsForSong (const PlaylistItem& item);
    void notesMidiOutputChanged();
    void openHelpWindow();
    void openIntermissionWindow();
    void openLyricsSearch();
    // Multitrack builder and routing windows (src/playback/MainComponentMultitrack.cpp)
    void openMultitrackBuilder (bool addToCurrentSet);
    void editMultitrack();
    void createMultitrackSong (const juce::String& name, const juce::Array<StemInfo>& stems, bool addToCurrentSet);
    // The outputs the multitrack windows offer: the current device's; tests give a device's
    // outputs without opening one.
    std::function<DeviceOutputs()> readDeviceOutputs;
    void openSongTimeline (bool sectionsMode);
    void openStartEndPoints();
    void clearSelectedSongStartEnd();   // "Clear Start + End" during Start / End editing
    void pollIntermissionPlayer();
    void recordCcAutomation();
    void recordLightingAutomation();
    void releaseRouteMidiOutputs (bool allNotesOff);
    void resetSongNotesScroll();
    void sendLightingCue (const PlaylistItem& item, int cue, bool sectionCue);
    void sendLightingPlayPause (const PlaylistItem& item);
    void sendSongStartToOutsideEquipment (const PlaylistItem& item);
    void sendSongStopToOutsideEquipment (const PlaylistItem& item);
    void setHeldRouteNotes (bool on);
    void setLightingCueFromField();
    void setLyricsScrollDelay (int seconds, bool save);
    void setLyricsScrollSpeed (int percent, bool save);
    void setLyricsTextSize (int percent, bool save);
    void setProgramChangeFromField();
    void setSetlistExpanded (bool expanded);
    void showMultitrackRoutingWindow();
    void showNoteRecordingMenu();
    void showSmartMixerMenu();
    // Smart vocal host (SmartVocalHost): what the mixer setup window and the Smart FX batch call
    void startSmartVocalSongAnalysis (const PlaylistItem& item, const DazodExternalMixerAnalysis& seedAnalysis, SmartVocalHost::AnalysisCallback onResult);
    juce::Result commitSongStateForRow (const SmartVocalHost::SongRef& song, const DazodExternalMixerSongState& state, const DazodExternalMixerGlobalSettings& settings, const DazodExternalMixerGlobalSettings& settingsWhenOpened, bool sendToMixer);
    void saveSmartVocalDesignForRow (const SmartVocalHost::SongRef& song, const juce::Result& result, const DazodExternalMixerSongState& state, const DazodExternalMixerGlobalSettings& settings, const std::function<void (const juce::Result&)>& completion);
    void testPlaySongForRow (const SmartVocalHost::SongRef& song, bool start);
    bool playlistRowHasSmartFxDesign (int row) const;
    juce::Result recallExternalMixerForSong (const PlaylistItem& item);
    void stopLightingRecording();
    void toggleIntermissionPause();
    // Intermission music as the main screen runs it (src/intermission/MainComponentIntermission.cpp)
    bool startIntermission (int trackIndex);
    void fadeOutIntermission();
    void skipToNextIntermissionTrack();
    void sendIntermissionMidiCue (const IntermissionCue& cue);
    void sendIntermissionMidiEvent (const IntermissionMidiEvent& event);
    void updateIntermissionButton();
    void toggleLightingBlackout();
    // MIDI learn: a learned control's action, and the panic it can trigger.
    void runLearnedMidiAction (MidiLearnAction action);
    void panicMidiOutputs();
    void toggleVideoDocking();
    void updateLightingControlStates();
    void updateLyricsAutoScroll();
    void updateLyricsPresentation();
    void updateMidiEventHints();
    // The per-song MIDI destination menu, refilled from the routes (src/midi/MainComponentMidi.cpp).
    void fillMidiDestinationMenu (const juce::String& wantedRouteId = {});
    void updateSongLibraryEntry (int firstRow, int count, bool addMissing);
    void updateSongNotesPanel();
    void updateStartEndEditButtons();
    void updateVideoButtons();
    //==================================================================================
    // Read-only views used by tests and by the other windows.
    int getAudioStatus() const noexcept { return services.audioDevices.getAudioStatus(); }
    bool isSongPlaying() const noexcept { return services.showPlayer.isPlaying(); }
    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }
    juce::ApplicationProperties& getApplicationProperties() noexcept { return services.settingsStore.getProperties(); }
    juce::Array<juce::ThreadPool*> getJobPools() noexcept;
    juce::uint32 nowMs() const { return services.clock->now(); }
    int getSelectedRow() const;
    void refreshHeaderBar();   // the set's caption and time and the audio status, as they are now

    // The owners and the screen's panels, for the other windows and for tests.
    AppServices& getServices() noexcept { return services; }
    WindowManager& getWindows() noexcept { return windows; }
    HeaderBar& getHeaderBar() noexcept { return headerBar; }
    MiddlePanel& getMiddlePanel() noexcept { return middlePanel; }
    BottomPanel& getBottomPanel() noexcept { return bottomPanel; }
    TrackInfoPanel& getTrackInfoPanel() noexcept { return trackInfoPanel; }
    LegacyMidiSettingsPage& getLegacyMidiPage() noexcept { return legacyMidiPage; }

private:
    //==================================================================================
    // Members in construction order.

    // The owners that are no views, built before the device opens (the audio callback reads
    // them from then on) and before the panels that show them.
    AppServices services;

    // Owned windows created on demand, and the clear-setlist question
    WindowManager windows;

    juce::TooltipWindow tooltipWindow { this, 650 };

    void setlistSelectionChanged (int lastRowSelected) override;

    // The header band with its buttons and status pills, and the Pre-Show Check banner
    HeaderBar headerBar;

    // The setlist column: the list, its rows, the drop hint and the column's buttons
    SetlistPanel setlistPanel { services.setlistModel, setlistShowState() };

    // Play, Pause, Stop, the row moves, video and notes, and Live Extend on the stage
    TransportBar transportBar;

    // The Track and MIDI / OSC Lighting tabs under the transport row
    BottomPanel bottomPanel;

    // The middle column: the selected song's name, the docked video and the song notes
    MiddlePanel middlePanel;

    void wireTimeline();
    void wireSetlistFiles();
    void wireSongLibrary();

    // The position bar with its time labels
    PositionStrip positionStrip { services.setlistModel, services.startEndEditor };

public:
    // TRACK INFO panel (src/setlist): recomputes the texts and the track tooltips for the
    // selected row. The sample rate and channels follow from a probe off the message thread.
    void updateTrackInfoPanel();
    const juce::StringArray& getTrackInfoTexts() const noexcept { return services.trackInfo.getTexts(); }
    TrackInfoModel& getTrackInfoModel() noexcept { return services.trackInfo; }

private:
    TrackInfoPanel trackInfoPanel { services.trackInfo };

    // The older single-device MIDI choices and the lighting message settings (MidiManager and
    // LightingController hold the values): a page that is never shown; the settings load
    // puts the stored choices on its selectors, which open the devices.
    LegacyMidiSettingsPage legacyMidiPage { services.midi, services.lighting };

    // Loudness analysis and the duration scan report here (src/playback/MainComponentAnalysis.cpp),
    // which puts what they report on the controls.
    void connectSongAnalysis();
    void analysisMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text) override;
    void analyseTrackEnabledChanged (bool enabled) override;
    void measuredLoudnessTextChanged (const juce::String& text) override;
    void playlistAnalysisTextChanged (const juce::String& text) override;
    void songAutoLevelled (int row) override;
    void measuredSongGainReady (int row) override;
    void analysedSongsChanged (bool showSelectedSong, bool edited) override;
    void durationScanChanged() override;
    void durationsScanned (const std::vector<DurationScanResult>& results) override;
    void durationScanFinished() override;

    DazodLookAndFeel dazodLookAndFeel;

    //==================================================================================
    // Main-screen controls, layout and painting (src/app)
    void configureControls();
    void disableControlsNotBuiltYet();
    void wireHeaderBar();
    void wireMiddlePanel();
    void wireBottomPanel();
    void wireSetlistPanel();
    void wireTransportBar();
    SetlistPanel::ShowState setlistShowState();
    void confirmClearPlaylist();
    void playOutputTestTone();
    void resetSelectedSongKey();
    void openAudioDeviceControlPanel();
    MainScreenLayoutInput getLayoutInput() const;
    void applyLayout (const MainScreenLayout&);
    void drawPanels (juce::Graphics&);

    //==================================================================================
    // Construction helpers (src/app)
    void wireSettingsStore();
    void scheduleAutomaticUpdateCheck();
    void pollStatus (juce::uint32 now);

    // Playback helpers (src/playback)
    bool attachReaderToTransport (const juce::File& file, double tempoRatio);
    void wireShowController();
    void wireIntermission();
    void wireMidi();
    // Presentation helpers (src/lyrics)
    void wirePresentation();
    // ShowController::Listener: the controls that show the show
    void songGainShown (double gainDb) override;
    void playStateChanged() override;
    void timesChanged() override;
    void positionJumped() override;
    void positionBarChanged() override;
    void playingRowChanged() override;
    void headerChanged() override;
    void liveExtendChanged() override;
    void preShowCheckChanged() override;
    void songLengthChanged() override;
    void songEndContinued() override;
    void layoutChanged() override;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MainComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
