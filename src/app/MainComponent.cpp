#include "app/MainComponent.h"
#include "common/DazodFolders.h"

MainComponent::MainComponent (std::shared_ptr<MillisecondClock> clockToUse)
    : services (deviceManager, clockToUse != nullptr ? std::move (clockToUse) : std::make_shared<SystemMillisecondClock>())
{
    wireSetlistFiles();
    wireSongLibrary();
    wireTimeline();

    services.setlistModel.addListener (this);
    services.setlistModel.selectInView = [this] (int row) { getPlaylistBox().selectRow (row); };
    services.trackInfo.findRoute = [this] (NamedMidiRouteKind kind, const juce::String& id) -> const NamedMidiRoute*
    {
        for (const auto& route : services.midi.getRoutes().forKind (kind))
            if (route.id == id)
                return &route;
        return nullptr;
    };
    services.trackInfo.onProbeResult = [this] { repaint (trackInfoPanel.getBounds()); };
    middlePanel.followTrackInfo (services.trackInfo);
    trackInfoPanel.getLeftPeak = [this] { return services.audioEngine.getOutputPeakLeft(); };
    trackInfoPanel.getRightPeak = [this] { return services.audioEngine.getOutputPeakRight(); };

    wireShowController();
    wireIntermission();
    wireMidi();

    services.audioDevices.onSettingsChanged = [this] { saveApplicationSettings(); };
    connectSongAnalysis();

    // No saved device state: the default device with no inputs and two outputs. A missing
    // device is not an error here; the status pill shows it while the service looks again
    // (a JACK server may still be starting, or too busy to answer the scan).
    setAudioChannels (0, 2);
    services.audioDevices.refreshAfterDeviceChange();
    services.audioDevices.lookAgainForDevice (services.clock->now());

    // Which inputs are enabled is decided by the named routes.
    deviceManager.addMidiInputDeviceCallback ({}, &services.midi);

    services.presentation.createVideoAndTransport();
    services.showPlayer.setVideoComponent (services.presentation.getVideo());
    services.presentation.getTransport()->setVideoComponent (services.presentation.getVideo());
    middlePanel.hostVideo (*services.presentation.getVideo());
    addAndMakeVisible (*services.presentation.getTransport());
    wirePresentation();

    windows.makeSettingsWindow = [this] { return makeSettingsWindow(); };
    windows.openExternalMixerWindow = [this] { openExternalMixerWindow(); };
    windows.openSmartVocalSetlistWindow = [this] { windows.openBatchWindow ([this] { return mixerWindowHost.makeSmartVocalSetlistWindow(); }); };
    mixerWindowHost.onViewResults = [this] { openSmartVocalFxSummary(); };
    mixerWindowHost.onEditVenue = [this] { openMixerWindowForVenue(); };
    mixerWindowHost.optimisePlaylistEq = [this] (const DazodPerformanceEqState& eqTemplate, bool onlyNew, PerformanceEqHost::Completion completion)
    {
        optimisePlaylistPerformanceEq (eqTemplate, onlyNew, std::move (completion));
    };
    mixerWindowHost.watchProgramme (services.showPlayer, services.intermission);

    // The screen's gradient covers every pixel, so a repaint of the playhead never has the
    // window behind it painted first.
    setOpaque (true);
    setSize (600, 500);
    setLookAndFeel (&dazodLookAndFeel);
    configureControls();
    services.audioDevices.updateAudioDeviceStatus();   // configureControls sets the status label up empty

    wireSettingsStore();
    loadApplicationSettings();
    fillMidiDestinationMenu();
    services.intermission.loadAutosave (services.clock->now());

    // A legacy device choice left empty by the settings is set to "None / Disabled" as if
    // the user had chosen it, so its handler closes that output and saves.
    legacyMidiPage.chooseNoneWhereEmpty();

    legacyMidiPage.updateLightingTypeFields();
    updateLightingControlStates();
    refreshHeaderBar();

    scheduleAutomaticUpdateCheck();

    startTimerHz (10);
    startTimer (1);
}

MainComponent::~MainComponent()
{
    stopTimer();
    services.show.removeListener (this);

    // The list and its drop hint are the main screen's: they come back before the window goes.
    windows.closeSetlistEditor();
    windows.closeSongTimeline();   // it edits the setlist and draws on the timeline's pool
    windows.closeMixerWindow();    // its callbacks edit the setlist and the mixer; its captures end with it
    windows.closeBatchWindow();    // its batch designs through the smart vocal host

    // Everything queued for the setlist files is written before anything else goes.
    services.setlistFiles.waitForPortableShowJobs (15000);
    services.setlistFiles.flushPlaylistFilesOnShutdown();
    services.songLibrary.flushOnShutdown();
    windows.closeSettingsWindow();
    windows.closeLegalDocumentWindow();
    windows.closeMultitrackWindows();   // the audition leaves the device before the engines go
    services.songAnalysis.stopDurationScan();
    services.audioDevices.shutdown();   // a device scan still waiting for a server
    services.trackInfo.shutdown();      // a format probe stuck in a read is let go
    services.timeline.shutdown();       // the thumbnail cache's thread, within our own bound

    services.updateChecker.shutdown();
    services.intermission.removeAnalysisJobs();
    services.intermission.requestAnalysisCancel();
    services.songAnalysis.shutdownLoudness();   // cancels and joins (bounded); results still queued are dropped
    services.smartVocal.shutdown();             // the same for the smart vocal analyses
    services.performanceEq.shutdown();          // and for the playlist Performance EQ runs
    services.songAnalysis.removeListener (this);

    // The window hands over what is still being typed before the last autosave is written.
    windows.closeIntermissionWindow();
    services.intermission.shutdown();

    setLookAndFeel (nullptr);
    services.presentation.destroyFloatingWindows();

    shutdownAudio();
    services.showPlayer.shutdown();

    // No note may hang on a route output once the program is gone.
    services.midi.releaseRouteOutputs (true);

    // No MIDI input may reach us once members start to go.
    deviceManager.removeMidiInputDeviceCallback ({}, &services.midi);

    services.midi.closeProgramOutput();
    services.lighting.closeOutput();
    services.midi.closeNotesOutput();
}

void MainComponent::scheduleAutomaticUpdateCheck()
{
    services.updateChecker.isShowRunning = [this] { return services.showPlayer.isPlaying() || services.showPlayer.isPaused(); };
    services.updateChecker.getSettingsFile = [this] { return services.settingsStore.getProperties().getUserSettings(); };
    services.updateChecker.noticeParent = this;
    services.updateChecker.scheduleAutomaticCheck();
}

juce::Array<JobPool*> MainComponent::getJobPools() noexcept
{
    return { &services.updateChecker.getPool(), &services.lighting.getOscPool(), &services.timeline.getPool(), &services.setlistFiles.getFileWritePool(), &services.setlistFiles.getLoadPool(), &services.setlistFiles.getPortableShowPool(), &services.intermission.getAnalysisPool() };
}
