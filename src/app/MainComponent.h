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
#include "mixerui/MixerWindowHost.h"
#include "intermission/IntermissionController.h"
#include "lyrics/PresentationController.h"
#include "lighting/LightingController.h"
#include "app/LegacyMidiSettingsPage.h"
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
#include "dsp/PerformanceEq.h"

// The main screen and the composition root: it builds the owners (AppServices), places the
// panels and wires owners, panels and windows to each other once. It keeps an operation's name
// only where a caller outside the owners needs it (JUCE's overrides, the audio callback, the
// names the mixer setup window calls back); everything else is called on its owner, reached
// through getServices(). The screen's side of each subsystem is in MainComponent<Subsystem>.cpp.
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

    //==================================================================================
    // Timer (src/app)
    void timerCallback() override;

    //==================================================================================
    // Drag and drop of media files (src/setlist)
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    //==================================================================================
    // Setlist files and media import (src/setlist)
    void showSaveMenu();
    void showSetlistsMenu();
    void handleSetlistsMenuChoice (int itemId, const juce::StringArray& offered);

    //==================================================================================
    // Song library and the saved-setlists index (src/setlist)
    void openSavedSetlistsManager();

    //==================================================================================
    // Portable Show packages (src/setlist)
    void showExportPortableShowChooser();
    void showPortableShowChooser (bool import);
    void offerPortableShowSongsToLibrary (bool imported);
    void showSaveSetlistChooser();
    void showLoadPlaylistChooser();
    void showImportMediaChooser (bool addToSet);

    //==================================================================================
    // Playback (src/playback)
    void startPlaylistItem();
    void flipSelectedSongAutoContinue();
    void updateStopButton();
    void updatePauseButton();
    void updateAfterSongButton();
    void stopPlayback();
    void seekToPositionBarX (int x, bool chase);
    void updateTimeDisplay();
    PositionStrip& getPositionStrip() noexcept { return positionStrip; }
    SetlistPanel& getSetlistPanel() noexcept { return setlistPanel; }
    TransportBar& getTransportBar() noexcept { return transportBar; }

    // The settings window, and the setlist as the screen shows it
    class SettingsWindow;
    class SettingsPanel;
    std::unique_ptr<juce::DocumentWindow> makeSettingsWindow();
    const juce::Array<PlaylistItem>& getPlaylist() const noexcept { return services.setlistModel.getItems(); }
    juce::ListBox& getPlaylistBox() noexcept { return setlistPanel.playlistBox; }

    //==================================================================================
    // Settings (src/app)
    void loadApplicationSettings();
    void saveApplicationSettings();

    //==================================================================================
    // The screen's side of the other subsystems: handlers that reach several owners or the
    // panels' controls (src/app/MainComponentOperations.cpp and the MainComponent<Subsystem>.cpp
    // files), and names the mixer setup window calls back
    void chaseMidiStateAtPosition (int row, double mediaSeconds);
    void editMaestroShowName();
    // The Song Timeline's Lighting Cue...: the dialog for the selected section of the song on
    // `row` (the selected song); a stored cue is a committed edit of that song.
    void editSectionLightingCue (int row);
    void lightingModeChanged();
    void lightingRouteChanged();
    void openIntermissionWindow();
    // Multitrack builder and routing windows (src/playback/MainComponentMultitrack.cpp)
    void openMultitrackBuilder (bool addToCurrentSet);
    void editMultitrack();
    void createMultitrackSong (const juce::String& name, const juce::Array<StemInfo>& stems, bool addToCurrentSet);
    // The outputs the multitrack windows offer: the current device's; tests give a device's
    // outputs without opening one.
    std::function<DeviceOutputs()> readDeviceOutputs;
    void recordCcAutomation();
    void recordLightingAutomation();
    void setLightingCueFromField();
    void setProgramChangeFromField();
    void showMultitrackRoutingWindow();
    void showNoteRecordingMenu();
    void showSmartMixerMenu();
    // The mixer setup window for the selected song (MixerWindowHost builds it, WindowManager keeps it)
    void openExternalMixerWindow();
    void openSmartVocalFxSummary();
    // The Smart FX batch window's venue request: the mixer window on its SMART FX page
    void openMixerWindowForVenue();
    // Smart vocal host (SmartVocalHost), for the wiring tests
    void startSmartVocalSongAnalysis (const PlaylistItem& item, const DazodExternalMixerAnalysis& seedAnalysis, SmartVocalHost::AnalysisCallback onResult);
    juce::Result commitSongStateForRow (const SmartVocalHost::SongRef& song, const DazodExternalMixerSongState& state, const DazodExternalMixerGlobalSettings& settings, const DazodExternalMixerGlobalSettings& settingsWhenOpened, bool sendToMixer);
    bool playlistRowHasSmartFxDesign (int row) const;
    // The playlist Performance EQ run (PerformanceEqHost), installed as the mixer window's PROCESS PLAYLIST
    void optimisePlaylistPerformanceEq (const DazodPerformanceEqState& eqTemplate, bool onlyNewOrUnoptimised, PerformanceEqHost::Completion completion);
    // Intermission music as the main screen runs it (src/intermission/MainComponentIntermission.cpp)
    void sendIntermissionMidiCue (const IntermissionCue& cue);
    void sendIntermissionMidiEvent (const IntermissionMidiEvent& event);
    void updateIntermissionButton();
    // MIDI learn: a learned control's action, and the panic it can trigger.
    void runLearnedMidiAction (MidiLearnAction action);
    void panicMidiOutputs();
    void updateLightingControlStates();
    void updateMidiEventHints();
    // The per-song MIDI destination menu, refilled from the routes (src/midi/MainComponentMidi.cpp).
    void fillMidiDestinationMenu (const juce::String& wantedRouteId = {});
    void updateStartEndEditButtons();
    void updateVideoButtons();
    //==================================================================================
    // The device, the job pools and the header, for the other windows and for tests
    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }
    juce::Array<JobPool*> getJobPools() noexcept;
    void refreshHeaderBar();   // the set's caption and time and the audio status, as they are now

    // The owners and the screen's panels, for the other windows and for tests.
    AppServices& getServices() noexcept { return services; }
    WindowManager& getWindows() noexcept { return windows; }
    MixerWindowHost& getMixerWindowHost() noexcept { return mixerWindowHost; }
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

    // Builds the mixer setup window for the selected song, its copies and callbacks
    MixerWindowHost mixerWindowHost { services.setlistModel, services.smartVocal, services.mixerController,
                                      services.settingsStore.getProperties(), deviceManager,
                                      MixerWindowServices { &services.midiBackend, {}, nullptr } };

    juce::TooltipWindow tooltipWindow { this, 650 };

    void setlistSelectionChanged (int lastRowSelected) override;
    // Any change of the songs can change the set's time in the header.
    void setlistChanged (const SetlistChange&) override { refreshHeaderBar(); }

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
    void wireHeaderBar();
    void wireMiddlePanel();
    void wireBottomPanel();
    void wireSetlistPanel();
    void wireTransportBar();
    SetlistPanel::ShowState setlistShowState();
    void confirmClearPlaylist();
    MainScreenLayoutInput getLayoutInput() const;
    void applyLayout (const MainScreenLayout&);
    void drawPanels (juce::Graphics&);

    //==================================================================================
    // Construction helpers (src/app)
    void wireSettingsStore();
    void scheduleAutomaticUpdateCheck();
    void pollStatus (juce::uint32 now);

    // Playback helpers (src/playback)
    void wireShowController();
    void wireIntermission();
    void wireMidi();
    // Presentation helpers (src/lyrics)
    void wirePresentation();
    // ShowController::Listener: the controls that show the show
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
