// Prints how long the message thread is held while a FLOW 8 rack goes to the mixer: SEND SONG
// TO MIXER NOW pressed in the mixer setup window for a song whose two effect engines are in use
// (the window stores the song and the main controller sends it), the main controller's send on
// its own, a design's delivery of both engines through the window's controller, and a first
// live edit of an engine. The FLOW 8 is a recording MIDI backend, so only the program's own
// time counts. Each engine's preset is followed by a 20 ms pause before its controls. Goal:
// no press or edit holds the message thread for a pause.
#include "mixerui/MixerWindowHost.h"
#include "PrivateHome.h"
#include "support/RecordingMidiBackend.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
PlaylistItem flow8RackSong (const juce::File& folder)
{
    PlaylistItem item;
    item.path = folder.getChildFile ("Song.wav");
    item.displayName = "Flow song";
    item.mixerKind = DazodExternalMixerKind::flow8;
    item.mixerRecallOnPlay = true;
    auto& track = item.trackRecall.edit();
    track.enabled = track.recallLevel = track.recallMute = true;
    track.channelA = 2;
    auto& slots = item.fxSlots.edit();
    for (int s = 1; s <= 2; ++s)
    {
        auto& slot = slots[(size_t) s - 1];
        slot.configured = slot.enabled = slot.recallOnPlay = true;
        slot.fxSlot = s;
        slot.flow8Preset = s == 1 ? 3 : 5;
        slot.flow8Parameter1Percent = 40.0f;
        slot.flow8TempoBpm = 120.0f;   // slot 2 is a delay on the song's tempo
    }
    auto& lead = item.singers[0];
    lead.configured = true;
    lead.channel = 1;
    lead.fxSend = { -12.0f, -18.0f, -60.0f, -60.0f };
    return item;
}

struct Steps
{
    struct Step
    {
        const char* what;
        std::vector<double> ms;
    };
    std::vector<Step> steps;

    template <typename Fn>
    void time (const char* what, Fn&& fn)
    {
        auto it = std::find_if (steps.begin(), steps.end(), [what] (const Step& s) { return juce::String (s.what) == what; });
        if (it == steps.end())
            it = steps.insert (steps.end(), { what, {} });
        const auto start = juce::Time::getMillisecondCounterHiRes();
        fn();
        it->ms.push_back (juce::Time::getMillisecondCounterHiRes() - start);
        // What the step queued runs on the send thread meanwhile; its posted results land here.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (80);
    }
};
} // namespace

int main()
{
    const PrivateHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::ApplicationProperties properties;
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "DazodBench";
        options.filenameSuffix = ".settings";
        options.folderName = home.folder.getChildFile ("settings").getFullPathName();
        properties.setStorageParameters (options);
    }

    RecordingMidiBackend midi;
    midi.outputs.add ({ "FLOW 8", "flow-8" });
    SetlistModel setlist;
    DazodExternalMixerController mixer { {}, nullptr, &midi };
    {
        SmartVocalHost smartVocal { setlist, mixer, makeBasicAudioReaderFactory() };
        juce::AudioDeviceManager devices;
        MixerWindowHost host { setlist, smartVocal, mixer, properties, devices, { &midi, {}, nullptr } };
        host.showWarning = [] (const juce::String&, const juce::String&) {};

        const auto song = flow8RackSong (home.folder);
        setlist.addSong (song);
        setlist.selectRow (0);
        auto window = host.makeWindowForSelectedSong();
        auto& sendSong = *static_cast<juce::Button*> (window->getControl (MixerControl::sendSongButton));
        auto& own = window->getController();

        constexpr int repeats = 30;
        Steps steps;
        for (int i = 0; i < repeats; ++i)
        {
            steps.time ("SEND SONG TO MIXER NOW pressed", [&] { sendSong.onClick(); });
            steps.time ("the main controller's send of the song", [&] { mixer.recallSongNow (setlist.getItems().getReference (0)); });
            steps.time ("a design's delivery of both engines", [&]
            {
                for (int s = 0; s < 2; ++s)
                    own.applyFlow8FxSlot (song.fxSlots.get()[(size_t) s]);
            });
            steps.time ("a first live edit of engine 1", [&]
            {
                own.applyFlow8FxSlot (song.fxSlots.get()[0]);
                own.sendFlow8FxParameter1 (1, 55.0f);
            });
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);   // the last taps

        std::printf ("FLOW 8 rack to the mixer (two engines, 20 ms preset pause each), %d repeats; message-thread block per step:\n", repeats);
        double longest = 0.0;
        for (auto& s : steps.steps)
        {
            std::sort (s.ms.begin(), s.ms.end());
            longest = std::max (longest, s.ms.back());
            std::printf ("  %-42s median %7.3f ms, longest %7.3f ms\n", s.what, s.ms[s.ms.size() / 2], s.ms.back());
        }
        std::printf ("  longest message-thread block of all: %.3f ms; %d MIDI messages sent\n", longest, (int) midi.sentMessages().size());
        std::printf ("  window's line after the last press: %s\n",
                     static_cast<juce::Label*> (window->getControl (MixerControl::connectionStatusLabel))->getText().toRawUTF8());
        window.reset();
        smartVocal.shutdown();
    }
    return 0;
}
