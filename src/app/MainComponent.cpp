#include "app/MainComponent.h"
#include "common/DazodFolders.h"

MainComponent::MainComponent (std::shared_ptr<MillisecondClock> clockToUse)
    : clock (clockToUse != nullptr ? std::move (clockToUse) : std::make_shared<SystemMillisecondClock>())
{
    wireSetlistFiles();
    wireTimeline();

    setlistModel.addListener (this);
    setlistModel.selectInView = [this] (int row) { getPlaylistBox().selectRow (row); };
    trackInfo.findRoute = [this] (int kind, const juce::String& id) -> const NamedMidiRoute*
    {
        const auto& routes = midi.getRoutes();
        const std::vector<NamedMidiRoute>* routeLists[] = { &routes.inputs, &routes.outputs,
                                                            &routes.notes, &routes.lighting };
        if (! juce::isPositiveAndBelow (kind, 4))
            return nullptr;
        for (const auto& route : *routeLists[kind])
            if (route.id == id)
                return &route;
        return nullptr;
    };
    trackInfo.onProbeResult = [this] { repaint (trackInfoPanelArea); };
    trackInfoPanel.getLeftPeak = [this] { return audioEngine.getOutputPeakLeft(); };
    trackInfoPanel.getRightPeak = [this] { return audioEngine.getOutputPeakRight(); };

    wireShowController();

    audioDevices.onSettingsChanged = [this] { saveApplicationSettings(); };
    connectSongAnalysis();

    // No saved device state: the default device with no inputs and two outputs. A missing
    // device is not an error here; the status pill shows it.
    setAudioChannels (0, 2);
    refreshDriverTypeList();
    refreshOutputDeviceList();
    enableAllOutputChannels();
    rebuildOutputChannelToggles();

    // Which inputs are enabled is decided by the named routes.
    deviceManager.addMidiInputDeviceCallback ({}, &midi);

    presentation.createVideoAndTransport();
    showPlayer.setVideoComponent (presentation.getVideo());
    audioEngine.venueLayer = [this] (const DazodPerformanceEqState& eq) { return applyLiveSpaceVenueLayer (eq); };
    presentation.getTransport()->setTargets (presentation.getVideo(), this);
    middlePanel.hostVideo (*presentation.getVideo());
    addAndMakeVisible (*presentation.getTransport());

    windows.makeSettingsWindow = [this] { return makeSettingsWindow(); };

    setSize (600, 500);
    setLookAndFeel (&dazodLookAndFeel);
    configureControls();
    updateAudioDeviceStatus();   // configureControls sets the status label up empty

    wireSettingsStore();
    loadApplicationSettings();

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
    show.removeListener (this);

    // Everything queued for the setlist files is written before anything else goes.
    flushPlaylistFilesOnShutdown();
    windows.closeSettingsWindow();
    songAnalysis.stopDurationScan();

    updateChecker.shutdown();
    intermission.removeAnalysisJobs();
    intermission.requestAnalysisCancel();
    songAnalysis.shutdownLoudness();   // cancels and joins (bounded); results still queued are dropped

    intermission.shutdown();
    windows.closeIntermissionWindow();

    setLookAndFeel (nullptr);
    presentation.destroyFloatingWindows();

    shutdownAudio();
    showPlayer.shutdown();

    // No note may hang on a route output once the program is gone.
    releaseRouteMidiOutputs (true);

    // No MIDI input may reach us once members start to go.
    deviceManager.removeMidiInputDeviceCallback ({}, &midi);

    midi.closeProgramOutput();
    lighting.closeOutput();
    midi.closeNotesOutput();
}

void MainComponent::scheduleAutomaticUpdateCheck()
{
    updateChecker.isShowRunning = [this] { return showPlayer.isPlaying() || showPlayer.isPaused(); };
    updateChecker.scheduleAutomaticCheck();
}

juce::Array<juce::ThreadPool*> MainComponent::getJobPools() noexcept
{
    return { &updateChecker.getPool(), &lighting.getOscPool(), &waveformPool, &setlistFiles.getFileWritePool(), &setlistFiles.getPortableShowPool(), &intermission.getAnalysisPool() };
}
