#pragma once

#include "app/JuceHeaders.h"
#include "app/AppSettings.h"
#include "app/BottomPanel.h"
#include "app/DazodLookAndFeel.h"
#include "app/IconTextButton.h"
#include "app/MainScreenLayout.h"
#include "app/MillisecondClock.h"
#include "intermission/IntermissionPlayer.h"
#include "midi/MidiLearn.h"
#include "midi/NamedMidiRoutes.h"
#include "midi/SongMidiEvents.h"
#include "mixerlink/DazodExternalMixerController.h"
#include "playback/DurationScan.h"
#include "playback/FFmpegMediaReader.h"
#include "playback/FFmpegVideoComponent.h"
#include "playback/EngineRetirement.h"
#include "playback/KeyTempoShifter.h"
#include "playback/LoudnessAnalysisRunner.h"
#include "playback/MultitrackAudioSource.h"
#include "playback/OutputChannelSelection.h"
#include "playback/PeakSafeLimiter.h"
#include "playback/TransportComponent.h"
#include "setlist/PlaylistFiles.h"
#include "setlist/PlaylistItem.h"
#include "setlist/SetlistModel.h"
#include "setlist/TrackInfo.h"
#include "setlist/TrackInfoModel.h"
#include "venue/PerformanceEq.h"

// The main screen and the owner of the running system. Its operations are defined in the
// folder of the subsystem they serve (MainComponent<Subsystem>.cpp files).
class MainComponent : public juce::AudioAppComponent,
                      public juce::ListBoxModel,
                      public juce::Timer,
                      public juce::MidiInputCallback,
                      public juce::FileDragAndDropTarget,
                      private SetlistModel::Listener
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
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    //==================================================================================
    // Audio (src/playback)
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& bufferToFill) override;

    //==================================================================================
    // Setlist list model (src/setlist)
    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;
    class PlaylistRowComponent;

    // Setlist editing (src/setlist)
    void showSongColourMenu();
    void updateSongColourButton();
    void movePlaylistItem (int fromRow, int toRow);
    void removeSelectedPlaylistItem();
    void clearPlaylist();

    // Edit Mode and Show Mode (src/app)
    void setShowMode (bool on);
    bool isShowMode() const noexcept { return showMode; }

    //==================================================================================
    // Timer (src/app)
    void timerCallback() override;

    //==================================================================================
    // MIDI input (src/midi)
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    // Per-song MIDI events and their files against the current route lists (src/midi)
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
    void commitPlaylistItemEdit (int row);
    void syncSavedSetlistText (bool appendMissing);
    bool holdLoadedSetlistText();    // false when no setlist is loaded or it can no longer be read
    void queueSavedSetlistWrite();   // the loaded setlist's text goes to its file after the autosave delay
    void startPlaylistFilesWrite();
    void onPlaylistFilesWritten (const PlaylistAutosaveResult& result);
    void flushPlaylistFilesOnShutdown();
    void showSaveMenu();
    void showSetlistsMenu();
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
    juce::String getCurrentSetCaption() const { return currentSetCaption; }
    juce::File getLoadedSetlistFile() const { return loadedSetlistFile; }
    bool isPlaylistAutosavePending() const noexcept { return playlistAutosaveDirty; }
    bool isPlaylistFilesWriteInProgress() const noexcept { return playlistFilesWriteInProgress; }
    bool isSaveSetlistInProgress() const { return ! saveSetlistButton.isEnabled(); }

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
    double getSongTempoRatio() const noexcept { return songTempoRatio; }
    double getPlaybackStartSeconds() const;
    double getPlaybackEndSeconds() const;
    double computeSetTimeSeconds() const;
    void scanMissingDurations();
    void applyScannedDurations (const std::vector<DurationScanResult>& results);
    bool isDurationScanRunning() const noexcept { return durationScanRunning; }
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
    bool isSongPaused() const noexcept { return songPaused; }
    double getShifterLatencySeconds() const
    {
        return keyTempoShifter.isPrepared() && keyTempoShifter.getSampleRate() > 0.0
                   ? keyTempoShifter.getLatencySamples() / keyTempoShifter.getSampleRate() : 0.0;
    }
    int getStatusPollCount() const noexcept { return statusPollCount; }
    bool isLiveExtendArmed() const noexcept { return liveExtendArmed; }
    juce::String getLiveExtendLabel() const { return liveExtendLabel; }
    bool isPreShowCheckActive() const noexcept { return preShowCheckActive; }
    void setPlayedSongBehaviour (int behaviour) { playedSongBehaviour = juce::jlimit (0, 2, behaviour); }
    juce::Rectangle<int> getPositionBarArea() const noexcept { return positionBarArea; }
    juce::String getPositionText() const { return positionLabel.getText(); }
    juce::String getLengthText() const { return lengthLabel.getText(); }
    void setEnabledOutputChannels (int numOutputs, const juce::BigInteger& ticked);

    // Audio device and outputs (src/app)
    class AudioSettingsPage;
    class SettingsWindow;
    class SettingsPanel;
    void openSettingsWindow();
    void refreshDriverTypeList();
    void refreshOutputDeviceList();
    void enableAllOutputChannels();
    void rebuildOutputChannelToggles();
    void updateAudioDeviceStatus();
    void audioDriverTypeChanged();
    void audioOutputDeviceChanged();
    void outputToggleClicked();
    void handOutputTogglesToAudioThread();   // the ticked toggles become the outputs the callback plays
    int getNumOutputToggles() const noexcept { return outputChannelToggles.size(); }
    juce::ToggleButton* getOutputToggle (int index) const noexcept { return outputChannelToggles[index]; }
    double getSongPositionSeconds() const;
    float getOutputPeakLeft() const noexcept { return outputPeakLeft.load(); }
    float getOutputPeakRight() const noexcept { return outputPeakRight.load(); }
    bool isSongLoading() const noexcept { return songLoading.load(); }
    double getSongLengthSeconds() const noexcept { return songLengthSeconds; }
    int getPlayingIndex() const noexcept { return playingIndex; }
    juce::Array<PlaylistItem>& getPlaylist() noexcept { return setlistModel.getItems(); }
    SetlistModel& getSetlistModel() noexcept { return setlistModel; }
    juce::ListBox& getPlaylistBox() noexcept { return playlistBox; }
    juce::AudioFormatManager& getFormatManager() noexcept { return formatManager; }
    void waitForRetiredEngines() { engineRetirement.waitForAll(); }

    //==================================================================================
    // Settings (src/app)
    void loadApplicationSettings();
    void saveApplicationSettings();
    const AppSettings& getApplicationSettings() const noexcept { return applicationSettings; }

    //==================================================================================
    // Update check (src/app)
    void checkForUpdates (bool userInitiated);

    //==================================================================================
    // Operations of other subsystems, built with their features (for now in
    // src/app/MainComponentPendingOperations.cpp, alphabetical; each moves to its own folder)
    void addSetlistToIndex (const juce::String& entry);
    DazodPerformanceEqState applyLiveSpaceVenueLayer (const DazodPerformanceEqState& state) const;
    void autosaveIntermissionPlaylist();
    void chaseMidiStateAtPosition (int row, double mediaSeconds);
    void clearSongLightingAutomation();
    void closeVideoAndLyricsPresentation();
    void dragSectionMarker (int x, bool commit);
    void dragStartEndMarker (int x, bool commit);
    void editMaestroShowName();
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
    void openMultitrackBuilder();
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
    void stopLightingRecording();
    void toggleIntermissionPause();
    void toggleLightingBlackout();
    void toggleVideoDocking();
    void updateLightingControlStates();
    void updateLyricsAutoScroll();
    void updateLyricsPresentation();
    void updateMidiEventHints();
    void updateSongLibraryEntry (int firstRow, int count, bool addMissing);
    void updateSongNotesPanel();
    void updateStartEndEditButtons();
    void updateVideoButtons();
    //==================================================================================
    // Read-only views used by tests and by the other windows.
    int getAudioStatus() const noexcept { return audioStatus; }
    bool isSongPlaying() const noexcept { return songPlaying; }
    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }
    juce::ApplicationProperties& getApplicationProperties() noexcept { return applicationProperties; }
    juce::Array<juce::ThreadPool*> getJobPools() noexcept;
    juce::uint32 nowMs() const { return clock->now(); }

private:
    //==================================================================================
    // Members in construction order (grouped as the main component's parts are built).

    std::shared_ptr<MillisecondClock> clock;

    // MIDI learn
    int midiLearnTarget = 0;
    std::array<MidiLearnAssignment, numMidiLearnActions> midiLearnAssignments {};

    // Playback flags (songPlaying and videoEngineActive are read by the audio callback)
    std::atomic<bool> songPlaying { false };
    bool songPaused = false;
    std::atomic<bool> songLoading { false };
    std::atomic<bool> videoEngineActive { false };
    bool cdgFollowMode = false;

    // Settings store
    juce::ApplicationProperties applicationProperties;
    AppSettings applicationSettings;   // every stored setting, also those no control shows yet

    // External mixer
    DazodExternalMixerController mixerController;

    bool consumePlayedSongsSaved = true;
    bool consumePlayedSongsSavedValid = false;

    // Update check and settings bookkeeping
    juce::ThreadPool updateCheckPool { 1 };
    std::atomic<bool> updateCheckInProgress { false };
    bool settingsLoadInProgress = false;
    bool routeSelectorSyncInProgress = false;

    // Named MIDI routes
    std::vector<NamedMidiRoute> namedInputRoutes, namedOutputRoutes, namedNoteRoutes, namedLightingRoutes;
    juce::ThreadPool lightingOscPool { 1 };

    // Owned windows created on demand
    std::unique_ptr<juce::DocumentWindow> settingsWindow, songLibraryWindow, legalDocumentWindow;
    bool songLibraryLoaded = false;

    juce::TooltipWindow tooltipWindow { this, 650 };

    // Legacy single-device MIDI choices: never shown; the settings store and the route pages use them.
    struct LegacyMidiDeviceSelector
    {
        juce::ComboBox selector;
        juce::Array<juce::MidiDeviceInfo> devices;   // the list the selector was filled from
        juce::String savedIdentifier, savedName;
    };
    LegacyMidiDeviceSelector dazodMidiOutputSelector, lightingMidiOutputSelector, midiInputSelector;

    // The setlist, in row order, with its selection and tracked rows. `playlist` names its
    // songs for the code that has not moved to an owner yet.
    SetlistModel setlistModel;
    juce::Array<PlaylistItem>& playlist { setlistModel.getItems() };
    void setlistSelectionChanged (int lastRowSelected) override;

    // Media decoding
    juce::AudioFormatManager formatManager;
    juce::AudioThumbnailCache thumbnailCache { 64 };
    juce::ThreadPool waveformPool { 1 };

    // Single-file engine
    std::unique_ptr<juce::AudioFormatReaderSource> readerSource;
    juce::AudioTransportSource mainTransport;
    std::unique_ptr<FFmpegMediaReader> ffmpegAudioReader;
    std::atomic<bool> transportEngineAttached { false };   // the audio callback's view of the two above
    juce::TimeSliceThread readAheadThread { "Dazod read-ahead" };
    EngineRetirement engineRetirement;

    // MIDI outputs and global lighting settings
    std::unique_ptr<juce::MidiOutput> dazodMidiOutput, lightingMidiOutput;
    int dazodMidiChannel = 1;
    int lightingMessageType = 0;
    int lightingMidiChannel = 16;
    int lightingNoteVelocity = 127;
    int lightingCCNumber = 0;
    int lightingBlackoutValue = 31;
    bool ccRecordingActive = false;
    bool noteRecordingActive = false;

    // Header and setlist column controls. audioStatusLabel is the header status text (kept
    // empty); midiStatusLabel is the transparent label that keeps header clicks from the
    // position-bar handling; playStateLabel shows the selected song above the middle column.
    juce::Label audioStatusLabel, midiStatusLabel, playStateLabel;
    juce::ListBox playlistBox { "Setlist", this };
    juce::Label dropHintLabel;
    IconTextButton undockVideoButton { "Undock Video Window" }, settingsButton { "Audio / MIDI Settings" },
                   helpButton { "Help" }, playButton { "Play" }, pauseButton { "Pause" }, stopButton { "Stop" },
                   saveSetlistButton { "Save Setlist" }, songsSetlistsButton { "Songs & Setlists" },
                   clearSetlistButton { "Clear Setlist" }, removeTrackButton { "Remove Track" },
                   moveUpButton { "Move Up" }, moveDownButton { "Move Down" },
                   showModeButton { "Show Mode" }, expandSetlistButton { "Expand Setlist" },
                   preShowCheckButton { "Pre-Show Check" },
                   songNotesButton { "Song Notes" }, liveExtendButton { "Live Extend" };

    // The Track and MIDI / OSC Lighting tabs under the transport row
    BottomPanel bottomPanel;

    // Show-path audio processing
    KeyTempoShifter keyTempoShifter;
    PerformanceEq performanceEqFilter { 44100.0, 2 };
    struct SectionCueTracking { int row = -1; int section = -1; } sectionCueTracking;

    // Song notes controls (shown with the notes panel)
    juce::TextEditor songNotesEditor;
    juce::ToggleButton autoScrollToggle { "Auto Scroll" };
    juce::Label scrollSpeedLabel, scrollDelayLabel, notesTextSizeLabel;
    juce::Slider scrollSpeedSlider, scrollDelaySlider, notesTextSizeSlider;
    juce::TextButton notesTopButton { "Top" }, findLyricsButton { "Find Lyrics" };

    // Recording state and route outputs
    bool lightingRecordingActive = false;
    juce::String lightingRecordingInputRouteId;

    // Screen modes and per-song editing state
    bool showMode = false;
    bool presentationHidden = false, presentationHiddenIsVideo = false;
    bool startEndEditing = false;
    int startEndEditingRow = -1;
    int selectedSectionMarkerRow = -1;
    int selectedSectionMarker = -1;
    int draggedSectionMarker = -1;
    int draggedTrimMarker = 0; // 1 START, 2 END
    bool positionSeekDragActive = false;
    bool liveExtendArmed = false;
    int liveExtendSectionIndex = -1;
    juce::String liveExtendLabel;
    bool setlistExpanded = false;
    std::unique_ptr<juce::DocumentWindow> setlistEditorWindow;
    bool preShowCheckActive = false;
    juce::Array<PlaylistItem> preShowCheckCopy;
    int preShowCheckSelectedRow = -1;
    bool songNotesShown = false;

    // Autosave and setlist files
    bool playlistAutosaveDirty = false;
    bool playlistFilesWriteInProgress = false;
    juce::uint32 playlistFilesDeadlineMs = 0;
    juce::String pendingAutosaveText;
    juce::File loadedSetlistFile;
    juce::String loadedSetlistText;
    bool pendingSetlistWrite = false;
    juce::File pendingSetlistFile;
    juce::String pendingSetlistText;
    juce::File latestSetlistFile;
    juce::String latestSetlistText;
    juce::ThreadPool fileWritePool { 1 };
    std::shared_ptr<PlaylistFileWriter> playlistFileWriter { std::make_shared<PlaylistFileWriter>() };
    juce::File saveUpdatesTarget;
    std::unique_ptr<juce::FileChooser> setlistFileChooser, mediaFileChooser;

    // Playback position (played seconds); written by the audio thread, read by the message thread
    std::atomic<double> songPositionSeconds { 0.0 };
    std::atomic<double> pendingTransportSeekSeconds { -1.0 }; // a seek the audio thread applies
    juce::uint32 lastPositionRepaintMs = 0;
    int preparedBlockSize = 0;
    double preparedSampleRate = 0.0;
    double songTempoRatio = 1.0;
    double songLengthSeconds = 0.0;
    juce::Rectangle<int> positionBarArea, trackInfoPanelArea, headerCaptionArea, preShowBannerArea,
                         setlistPanelArea, notesPanelArea;
    std::atomic<float> outputPeakLeft { 0.0f }, outputPeakRight { 0.0f };
    int audioStatus = 2;
    int midiStatus = 0;
    juce::uint32 lastStatusPollMs = 0;
    int statusPollCount = 0;

    // Header and track-info texts
    juce::String currentSetCaption { "Current Set: Unsaved" };
    juce::ThreadPool portableShowPool { 1 };
    std::atomic<bool> saveUpdatesInProgress { false };
    bool durationScanRunning = false;
    bool durationRescanRequested = false;
    DurationScanner durationScanner;   // one scan thread at a time; joined at shut-down
    bool positionBarDragging = false;
    juce::Label positionLabel, lengthLabel;
    juce::Label trackInfoTooltipLabel;   // transparent, over the Song row; carries the track tooltip

public:
    // TRACK INFO panel (src/setlist): recomputes the texts and the track tooltips for the
    // selected row. The sample rate and channels follow from a probe off the message thread.
    void updateTrackInfoPanel();
    const juce::StringArray& getTrackInfoTexts() const noexcept { return trackInfo.getTexts(); }
    TrackInfoModel& getTrackInfoModel() noexcept { return trackInfo; }

private:
    TrackInfoModel trackInfo { setlistModel, formatManager };   // after formatManager: its probes read it

    // Video and presentation
    std::unique_ptr<FFmpegVideoComponent> videoComponent;
    std::unique_ptr<juce::DocumentWindow> floatingVideoWindow, floatingLyricsWindow;
    int videoOutputDisplayIndex = 1;
    int lyricsOutputDisplayIndex = 2;
    int videoPresentationMode = 2;
    int lyricsPresentationMode = 2;
    bool autoFullscreenVideoOutput = true;
    bool autoFullscreenLyricsOutput = true;
    int playedSongBehaviour = 0;
    std::unique_ptr<TransportComponent> transportComponent;
    std::shared_ptr<MultitrackAudioSource> multitrackSource;

    // Audio outputs
    juce::Label audioOutputsLabel;
    juce::TextButton outputTestButton { "Test" };
    juce::ComboBox outputSelector;   // never filled or shown
    juce::OwnedArray<juce::ToggleButton> outputChannelToggles;
    bool outputTogglesBuilt = false;
    juce::BigInteger enabledOutputChannels;
    OutputChannelSelection outputSelection; // the ticked outputs as the audio thread sees them
    juce::AudioBuffer<float> callbackScratchBuffer;
    juce::ToneGeneratorAudioSource testToneSource;
    std::atomic<bool> testToneActive { false };
    bool testToneSounding = false;   // audio thread only: it owns the generator while the tone sounds

    // Legacy MIDI and lighting setting editors (placed on the lighting route page)
    juce::Label lightingTypeLabel, lightingChannelLabel, dazodMidiChannelLabel, noteVelocityLabel,
                ccNumberLabel, blackoutValueLabel, remoteListenChannelLabel;
    juce::ComboBox lightingTypeSelector;
    juce::TextEditor lightingChannelField, dazodMidiChannelField, noteVelocityField,
                     ccNumberField, blackoutValueField, remoteListenChannelField;

    int dazodRemoteListenChannel = 15;
    struct VideoFollowHold { double lastFollowTime = -1.0; bool hold = false; juce::uint32 holdDeadlineMs = 0; } videoFollowHold;
    int playingIndex = -1;
    bool consumePlayedSongs = true;

    // Song level, loudness and limiter
    bool playlistLoudnessAnalysisRunning = false;
    std::atomic<bool> playlistLoudnessCancelRequested { false };
    std::atomic<float> songGainLinear { 1.0f };   // read by the audio callback
    PeakSafeLimiter limiter; // enabled, ceiling -1 dB, release 0.995, gain 1

    // Loudness analysis reads with its own readers, in every format the show plays; its
    // threads are joined at shut-down (src/playback/MainComponentAnalysis.cpp)
    std::shared_ptr<juce::AudioFormatManager> analysisFormats { makeDazodAudioFormatManager() };
    LoudnessAnalysisRunner loudnessRunner { makeMediaAudioReaderFactory (analysisFormats) };
    void showMeasurementResult (const LoudnessJobResult& result, float targetLufs);
    void showPlaylistLoudnessItemProgress (int k, int total, bool multitrack);
    void showPlaylistLoudnessProgress (const std::vector<LoudnessJobResult>& results, double targetLufs,
                                       bool cancelled, int processed, int total);
    int findAnalysedSongRow (const LoudnessJobResult& result) const;
    void applySongAutoLevel (int row, float targetLufs, double measuredLufs);
    friend class LoudnessAnalysisTestAccess;

    DazodLookAndFeel dazodLookAndFeel;

    // Audio device selectors of the Audio settings page
    juce::Label audioDriverTypeLabel, audioOutputDeviceLabel, deviceStatusTitleLabel, deviceStatusLabel;
    juce::ComboBox audioDriverTypeSelector, audioOutputDeviceSelector;
    juce::TextButton asioControlPanelButton { "ASIO Control Panel" };
    bool deviceListRefreshInProgress = false;
    LegacyMidiDeviceSelector notesMidiOutputSelector;
    std::unique_ptr<juce::MidiOutput> notesMidiOutput;

    // Intermission music
    IconTextButton intermissionButton { "Intermission Music" };
    std::unique_ptr<juce::DocumentWindow> intermissionWindow;
    juce::Array<IntermissionTrack> intermissionPlaylist;
    IntermissionPlayer intermissionPlayer;
    juce::AudioBuffer<float> intermissionScratchBuffer;
    struct IntermissionSettings
    {
        juce::String name { "Unsaved" };
        int resumeIndex = 0;
        double crossfadeSeconds = 6.0;
        double volumeDb = -6.0;
        double talkOverDuckDb = -18.0;
        bool shuffle = false;
        bool tempoMatch = false;
        bool crossfadeEnabled = true;
        bool tempoBridge = false;
        int tempoStrengthPercent = 6;
        double targetLUFS = -15.0;
        bool skipSilence = true;
        IntermissionCue startCue, stopCue;
    } intermissionSettings;
    bool intermissionAutosaveDirty = false;
    juce::uint32 intermissionAutosaveDeadlineMs = 0;
    std::atomic<bool> intermissionAnalysisRunning { false }, intermissionAnalysisCancelRequested { false };
    juce::ThreadPool intermissionAnalysisPool { 1 };

    // Locks
    juce::CriticalSection ccRecordingLock, lightingRecordingLock, midiOutputLock;

    //==================================================================================
    // Main-screen controls, layout and painting (src/app)
    friend class MainScreenTestAccess;
    void configureControls();
    void wireBottomPanel();
    void fillLegacyMidiDeviceSelector (LegacyMidiDeviceSelector&, bool inputs);
    void confirmClearPlaylist();
    void playOutputTestTone();
    void layOutAudioSettingsPage();
    void resetSelectedSongKey();
    void openAudioDeviceControlPanel();
    void updateLightingTypeFields();
    int getSelectedRow() const;
    MainScreenLayoutInput getLayoutInput() const;
    void applyLayout (const MainScreenLayout&);
    void drawHeader (juce::Graphics&);
    void drawHeaderStatusPill (juce::Graphics&, juce::Rectangle<int>& remaining, const juce::String& label, int status, const char* missingText);
    void drawPanels (juce::Graphics&);
    void drawTrackInfo (juce::Graphics&);
    void drawTrackInfoRow (juce::Graphics&, juce::Rectangle<int>& rows, const juce::String& key, const juce::String& value);
    void drawLevelMeter (juce::Graphics&, juce::Rectangle<int>, float level);
    void drawPositionBar (juce::Graphics&);
    std::unique_ptr<juce::AlertWindow> clearPlaylistConfirmation;

    //==================================================================================
    // Construction helpers (src/app)
    void configureSettingsStore();
    void transferApplicationSettings (bool toMembers);
    void showApplicationSettings();
    MidiDeviceLists getMidiDeviceLists() const;
    std::array<LegacyMidiDeviceSelector*, numLegacyMidiSelectors> getLegacyMidiSelectors();
    void scheduleAutomaticUpdateCheck();
    void pollStatus (juce::uint32 now);

    // Playback helpers (src/playback)
    bool attachReaderToTransport (const juce::File& file, double tempoRatio);
    void detachAndRetireEngines();
    void renderShowSong (const juce::AudioSourceChannelInfo& info, const OutputChannelSelection::Snapshot& outputs);
    void setTransportPosition (double playedSeconds);
    void restorePerformanceEqForSong (const PlaylistItem& item);
    void stopAndRetireEngines();
    void followPlayingEngine (juce::uint32 now);
    void updateMeters (const juce::AudioSourceChannelInfo& info, bool measure) noexcept;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MainComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
