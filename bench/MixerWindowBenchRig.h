#pragma once

// What a benchmark of the mixer setup window stands on: a private home with its settings file,
// a setlist, the mixer controller, the smart vocal host and the window's owner, as the
// application builds them, without a display or a device.
#include "mixerui/MixerWindowHost.h"
#include "PrivateHome.h"

struct MixerWindowBenchRig
{
    MixerWindowBenchRig()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "DazodBench";
        options.filenameSuffix = ".settings";
        options.folderName = home.folder.getChildFile ("settings").getFullPathName();
        properties.setStorageParameters (options);
        host.showWarning = [] (const juce::String&, const juce::String&) {};
    }

    ~MixerWindowBenchRig() { smartVocal.shutdown(); }

    // The window for a song of the kind with the given number of stems (0: a single file).
    std::unique_ptr<ExternalMixerSetupWindow> openWindow (DazodExternalMixerKind kind, int stems)
    {
        PlaylistItem song;
        song.path = home.folder.getChildFile ("Song.wav");
        song.mixerKind = kind;
        for (int s = 1; s <= stems; ++s)
            song.stemFiles.add (home.folder.getChildFile ("Stem " + juce::String (s) + ".wav"));
        setlist.clear();
        setlist.addSong (song);
        setlist.selectRow (0);
        return host.makeWindowForSelectedSong();
    }

    struct Kind
    {
        DazodExternalMixerKind kind;
        const char* name;
    };
    static constexpr Kind kinds[] { { DazodExternalMixerKind::none, "Off" }, { DazodExternalMixerKind::xair, "XR/MR" },
                                    { DazodExternalMixerKind::flow8, "FLOW 8" } };

    const PrivateHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::ApplicationProperties properties;
    SetlistModel setlist;
    DazodExternalMixerController mixer;
    SmartVocalHost smartVocal { setlist, mixer, makeBasicAudioReaderFactory() };
    juce::AudioDeviceManager devices;
    MixerWindowHost host { setlist, smartVocal, mixer, properties, devices, {} };
};
