#pragma once

#include "mixerlink/FakeXrMixer.h"
#include "analysis/TrackTempoAnalysis.h"
#include "mixerui/MixerWindowHost.h"
#include "smartvocal/SmartVocalDesignFixtures.h"
#include "support/MediaFixtures.h"
#include "support/RecordingMidiBackend.h"

// The batch window's world without the main screen: a setlist of generated songs, the smart vocal
// host with its real analysis, the mixer controller and the host that makes the hidden windows.
// Every controller (the root's and each hidden window's) talks to the fake XR/MR peer and to a
// recording FLOW 8 output, so anything sent to a mixer shows up in one of the two logs.
namespace batchtest
{
struct BatchRig
{
    BatchRig()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "DazodBatchTest";
        options.filenameSuffix = ".settings";
        options.folderName = folder.getFile ("settings").getFullPathName();
        properties.setStorageParameters (options);
        host.showWarning = [this] (const juce::String& title, const juce::String&) { warnings.add (title); };
        midi.outputs.add ({ "FLOW 8 MIDI 1", "id-flow" });
    }

    ~BatchRig()
    {
        releaseAnalysis();
        smartVocal.shutdown();
    }

    // The analysis of the named media file waits (on its job's thread) until releaseAnalysis,
    // so the batch stands still on that song however long the test pumps messages.
    void holdAnalysisOf (const juce::String& fileName)
    {
        smartVocal.setTempoEstimator ([held = analysisHeld, fileName] (const juce::File& file, const TempoCancel& cancel)
        {
            if (file.getFileName() == fileName)
                while (! held->wait (20) && ! cancel()) {}
            return analyseTrackBpm (file, cancel);
        });
    }
    void releaseAnalysis() { analysisHeld->signal(); }

    juce::File makeWav (const juce::String& name, double seconds = 3.0, double hz = 220.0)
    {
        const auto file = folder.getFile (name + ".wav");
        if (! file.existsAsFile())
            EXPECT_TRUE (makeSineWav (file, seconds, hz, 44100.0, 2));
        return file;
    }

    void addSong (const juce::String& name, DazodExternalMixerKind kind, juce::File file = {})
    {
        PlaylistItem song;
        song.path = file == juce::File() ? makeWav (name) : file;
        song.displayName = name;
        song.mixerKind = kind;
        song.loudnessMeasured = true;
        song.measuredLufs = -16.0f;
        setlist.addSong (song);
    }

    // A default singer on channel 1 with a configured set-up on the global rack, and both mixers
    // reachable: the XR/MR peer (started here) and the FLOW 8 output.
    bool makeSingerReady()
    {
        if (! peer.start())
            return false;
        auto global = SmartVocalDesignFixtures::withReadyDefaultSinger (mixer.getGlobalSettings(), "Anna");
        global.xairHost = "127.0.0.1";
        global.xairPort = peer.getPort();
        global.flow8MidiName = "FLOW 8 MIDI 1";
        mixer.setGlobalSettings (global);
        return true;
    }

    // Value writes the peer received (its monitor's queries carry no arguments).
    int valueWrites() const
    {
        int writes = 0;
        for (const auto& m : peer.getLog())
            writes += m.typeTags.length() > 1 ? 1 : 0;
        return writes;
    }

    const PlaylistItem* songNamed (const juce::String& name) const
    {
        for (const auto& song : setlist.getItems())
            if (song.displayName == name)
                return &song;
        return nullptr;
    }

    int rowNamed (const juce::String& name) const
    {
        for (int row = 0; row < setlist.size(); ++row)
            if (setlist.getItems().getReference (row).displayName == name)
                return row;
        return -1;
    }

    FakeXrMixer peer { "XR18" };
    ScopedTempFolder folder;
    juce::ApplicationProperties properties;
    SetlistModel setlist;
    RecordingMidiBackend midi;
    DazodExternalMixerController mixer { MixerUdpSocketFactory(), nullptr, &midi };
    SmartVocalHost smartVocal { setlist, mixer, makeBasicAudioReaderFactory() };
    juce::AudioDeviceManager devices;
    MixerWindowHost host { setlist, smartVocal, mixer, properties, devices, MixerWindowServices { &midi, {}, nullptr } };
    juce::StringArray warnings;
    std::shared_ptr<juce::WaitableEvent> analysisHeld = std::make_shared<juce::WaitableEvent> (true);
};
} // namespace batchtest
