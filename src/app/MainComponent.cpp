#include "app/MainComponent.h"
#include "app/DazodFolders.h"

MainComponent::MainComponent (std::shared_ptr<MillisecondClock> clockToUse)
    : clock (clockToUse != nullptr ? std::move (clockToUse) : std::make_shared<SystemMillisecondClock>())
{
    wireSetlistFiles();
    wireTimeline();

    setlistModel.addListener (this);
    setlistModel.selectInView = [this] (int row) { playlistBox.selectRow (row); };
    trackInfo.findRoute = [this] (int kind, const juce::String& id) -> const NamedMidiRoute*
    {
        const std::vector<NamedMidiRoute>* routeLists[] = { &namedInputRoutes, &namedOutputRoutes,
                                                            &namedNoteRoutes, &namedLightingRoutes };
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
    deviceManager.addMidiInputDeviceCallback ({}, this);

    videoComponent = std::make_unique<FFmpegVideoComponent>();
    showPlayer.setVideoComponent (videoComponent.get());
    audioEngine.venueLayer = [this] (const DazodPerformanceEqState& eq) { return applyLiveSpaceVenueLayer (eq); };
    transportComponent = std::make_unique<TransportComponent>();
    transportComponent->setTargets (videoComponent.get(), this);
    addAndMakeVisible (*videoComponent);
    addAndMakeVisible (*transportComponent);

    setSize (600, 500);
    setLookAndFeel (&dazodLookAndFeel);
    configureControls();
    updateAudioDeviceStatus();   // configureControls sets the status label up empty

    configureSettingsStore();
    loadApplicationSettings();

    // A legacy device choice left empty by the settings is set to "None / Disabled" as if
    // the user had chosen it, so its handler closes that output and saves.
    for (auto* legacy : { &dazodMidiOutputSelector, &lightingMidiOutputSelector, &midiInputSelector, &notesMidiOutputSelector })
        if (legacy->selector.getNumItems() > 0 && legacy->selector.getSelectedId() == 0)
            legacy->selector.setSelectedId (1, juce::sendNotificationSync);

    updateLightingTypeFields();
    updateLightingControlStates();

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
    settingsWindow.reset();
    songAnalysis.stopDurationScan();

    updateCheckPool.removeAllJobs (true, 10000);
    intermissionAnalysisPool.removeAllJobs (true, 10000);
    intermissionAnalysisCancelRequested.store (true);
    songAnalysis.shutdownLoudness();   // cancels and joins (bounded); results still queued are dropped

    // The next start resumes the intermission music where it stopped.
    if (intermissionPlayer.isActive())
        intermissionSettings.resumeIndex = intermissionPlayer.getCurrentTrackIndex();
    autosaveIntermissionPlaylist();
    intermissionPlayer.stop();
    intermissionWindow.reset();

    setLookAndFeel (nullptr);
    floatingLyricsWindow.reset();
    floatingVideoWindow.reset();

    shutdownAudio();
    showPlayer.shutdown();

    // No note may hang on a route output once the program is gone.
    releaseRouteMidiOutputs (true);

    // No MIDI input may reach us once members start to go.
    deviceManager.removeMidiInputDeviceCallback ({}, this);

    dazodMidiOutput.reset();
    lightingMidiOutput.reset();
    notesMidiOutput.reset();
}

void MainComponent::configureSettingsStore()
{
    const auto options = makeSettingsStoreOptions();
    setAsideUnsafeSettingsFile (options.getDefaultFile());
    applicationProperties.setStorageParameters (options);
}

void MainComponent::scheduleAutomaticUpdateCheck()
{
    juce::WeakReference<MainComponent> weakThis (this);
    juce::Timer::callAfterDelay (6000, [weakThis]
    {
        if (auto* self = weakThis.get())
            if (! self->showPlayer.isPlaying() && ! self->showPlayer.isPaused())
                self->checkForUpdates (false);
    });
}

juce::Array<juce::ThreadPool*> MainComponent::getJobPools() noexcept
{
    return { &updateCheckPool, &lightingOscPool, &waveformPool, &setlistFiles.getFileWritePool(), &setlistFiles.getPortableShowPool(), &intermissionAnalysisPool };
}

void MainComponent::checkForUpdates (bool userInitiated)
{
    juce::ignoreUnused (userInitiated);
}
