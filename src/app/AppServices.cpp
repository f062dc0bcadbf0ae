/*
 * Builds the non-view services and links them. Members are constructed in the header's declaration
 * order, not in this list's order, and the body then installs the callbacks and hooks that join
 * them.
 */
#include "app/AppServices.h"
#include "media/AudioReaderFactory.h"

AppServices::AppServices (juce::AudioDeviceManager& deviceManager, std::shared_ptr<MillisecondClock> clockToUse)
    : clock (std::move (clockToUse)),
      midiBackend (deviceManager),
      audioEngine (deviceManager, intermission.getPlayer()),
      showPlayer (audioEngine, deviceManager, clock),
      mixerController (MixerUdpSocketFactory(), nullptr, &midiBackend),
      show (showPlayer, audioEngine, intermission.getPlayer(), setlistModel),
      startEndEditor (setlistModel, [this] { return show.isShowMode(); }),
      setlistFiles (setlistModel, *clock, [this] { return midi.getSongMidiRoutes(); }),
      trackInfo (setlistModel, makeDazodAudioFormatManager()),
      audioDevices (deviceManager, audioEngine.getOutputSelection(), audioEngine.getTestToneRequest()),
      songAnalysis (setlistModel),
      smartVocal (setlistModel, mixerController, songAnalysis.getAnalysisReaders()),
      performanceEq (setlistModel, mixerController, songAnalysis.getAnalysisReaders())
{
    // midiSongEvents is declared before the engine, so it outlives the pointer held there.
    audioEngine.setSongEvents (&midiSongEvents);
    // Settings are read at each call, so later edits are seen.
    audioEngine.loadLiveSpaceSettings = [this] { return ::loadLiveSpaceSettings (settingsStore.getProperties()); };
    // Edits come in bursts (typing, slider drags): the library file is written once they pause.
    songLibrary.setWriteDelay (clock, 650);
    songLibrary.followSetlist (&setlistModel);

    // The hooks capture this, so they hold only while AppServices lives.
    smartVocal.hooks.saveSettings = [this] { settingsStore.save(); };
    smartVocal.hooks.reloadPlayingSongFilter = [this] (int row) { show.reloadPerformanceEqIfPlaying (row); };
    smartVocal.hooks.startTestPlay = [this] (int row) { show.startTestPlay (row); };
    smartVocal.hooks.stopTestPlay = [this] { show.stopTestPlay(); };

    performanceEq.hooks.loadLiveSpaceSettings = [this] { return ::loadLiveSpaceSettings (settingsStore.getProperties()); };
    performanceEq.hooks.reloadPlayingSongFilter = [this] (int row) { show.reloadPerformanceEqIfPlaying (row); };
}
