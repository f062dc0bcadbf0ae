#pragma once

#include "app/AudioDeviceService.h"
#include "common/JuceHeaders.h"
#include "common/MillisecondClock.h"
#include "app/SettingsStore.h"
#include "app/UpdateChecker.h"
#include "intermission/IntermissionController.h"
#include "lighting/LightingController.h"
#include "lyrics/PresentationController.h"
#include "platform/MidiBackend.h"
#include "midi/MidiManager.h"
#include "mixerlink/DazodExternalMixerController.h"
#include "show/ShowAudioEngine.h"
#include "show/ShowController.h"
#include "show/ShowPlayer.h"
#include "show/SongAnalysis.h"
#include "setlist/SetlistFiles.h"
#include "setlist/SetlistModel.h"
#include "setlist/SavedSetlists.h"
#include "setlist/SongLibrary.h"
#include "setlist/TrackInfoModel.h"
#include "smartvocal/PerformanceEqHost.h"
#include "smartvocal/SmartVocalHost.h"
#include "timeline/StartEndEditor.h"
#include "timeline/TimelineService.h"

#include <functional>
#include <memory>

// The owners of the running system that are no views, built in the order construction
// needs: each after what it takes. The audio callback can run from the device's opening
// on, which the root does after building them, so everything it reads exists by then.
// The root wires them together and shuts them down in its own destructor, in the
// shut-down order; what is left goes in reverse.
class AppServices
{
public:
    AppServices (juce::AudioDeviceManager& deviceManager, std::shared_ptr<MillisecondClock> clock);

    std::shared_ptr<MillisecondClock> clock;

    // MIDI: routes, device choices, outputs, channels, learn and recordings
    SystemMidiBackend midiBackend;
    MidiManager midi { midiBackend };

    // The audio callback sends the playing song's due MIDI events through this.
    struct MidiSongEvents final : ShowAudioEngine::SongEvents
    {
        explicit MidiSongEvents (MidiManager& m) : midi (m) {}
        void sendDueEvents (double mediaSeconds) noexcept override { midi.sendDueSongEvents (mediaSeconds); }
        MidiManager& midi;
    } midiSongEvents { midi };

    // Intermission music: its player is rendered by the show's audio path.
    IntermissionController intermission;

    // The show's audio path and the song's engines: the audio callback reads them.
    ShowAudioEngine audioEngine;
    ShowPlayer showPlayer;

    // The settings file and every stored setting
    SettingsStore settingsStore;

    // External mixer
    DazodExternalMixerController mixerController;

    UpdateChecker updateChecker;

    // The setlist, in row order, with its selection and tracked rows
    SetlistModel setlistModel;

    // Lighting messages, output, cues, OSC sends and recording; after the setlist it edits,
    // MIDI and the datagram sender it sends through
    SocketUdpSender lightingUdp;
    LightingController lighting { setlistModel, midi, lightingUdp };

    // The show as the performer runs it (after the setlist: it tracks its rows there)
    ShowController show;

    // Start / End editing and marker moves
    StartEndEditor startEndEditor;

    // Autosave, setlist files and media import
    SetlistFiles setlistFiles;

    // The song library (its file work shares the setlist's write pool) and the saved-setlists index
    SongLibrary songLibrary { setlistFiles.getFileWritePool() };
    SavedSetlists savedSetlists { setlistFiles, [this] { return settingsStore.getSettingsFile(); } };

    // The TRACK INFO texts and their format probe
    TrackInfoModel trackInfo;

    // Video and lyrics presentation
    PresentationController presentation;

    // Device lists, status and the output mask; after what it hands to the audio thread
    AudioDeviceService audioDevices;

    // Loudness analysis and the duration scan
    SongAnalysis songAnalysis;

    // The song timeline's waveforms: thumbnails and their cache, the decoding pool
    TimelineService timeline;

    // The smart vocal host: whole-song analyses for the mixer features, the mixer window's
    // commits and test play; after the setlist, the mixer and the analysis readers it takes
    SmartVocalHost smartVocal;

    // The playlist Performance EQ run; after the setlist, the mixer and the analysis readers it takes
    PerformanceEqHost performanceEq;

private:
    JUCE_DECLARE_NON_COPYABLE (AppServices)
};
