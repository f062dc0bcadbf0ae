// Prints the audio callback's cost per 512-sample block at 48 kHz for a playing song with 2,000
// timed MIDI events on four routes, next to the same song without events; the heap allocations
// the callback made while sending; and how often the callback found the MIDI output lock taken
// (and so carried its events to the next block) while the message thread kept rebuilding the
// song's event plan.
#include "midi/MidiManager.h"
#include "intermission/IntermissionPlayer.h"
#include "show/ShowAudioEngine.h"
#include "song/PlaylistItem.h"

#include <thread>

#include "AllocationCounter.h"

namespace
{
// A 60 s song at 48 kHz in 512-sample blocks is 5,625 blocks, each with a 10.67 ms budget.
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr double songSeconds = 60.0;

// Outputs that count what they are given and keep nothing.
struct CountingBackend final : MidiBackend
{
    // Every port adds to the backend's `sent` through a reference, so the backend must outlive the
    // ports it opens.
    struct Port final : MidiOutputPort
    {
        explicit Port (juce::MidiDeviceInfo i, std::atomic<long>& c) : info (std::move (i)), count (c) {}
        void sendMessageNow (const juce::MidiMessage&) override { count.fetch_add (1, std::memory_order_relaxed); }
        juce::MidiDeviceInfo getDeviceInfo() const override { return info; }
        juce::MidiDeviceInfo info;
        std::atomic<long>& count;
    };

    juce::Array<juce::MidiDeviceInfo> outputs;
    // Atomic because in contention() the message thread and the loop that stands in for the
    // callback send through the same port at once.
    std::atomic<long> sent { 0 };

    juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override { return outputs; }
    juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override { return {}; }
    // Returns an empty pointer for an identifier not in `outputs`.
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& id) override
    {
        for (auto& o : outputs)
            if (o.identifier == id)
                return std::make_unique<Port> (o, sent);
        return {};
    }
    void setInputEnabled (const juce::String&, bool) override {}
};

// Always playing, it fills every channel with 0.25 and moves its position forward by one block:
// 512 / 48000 ≈ 10.67 ms.
struct PlayingSong final : ShowAudioEngine::Song
{
    double position = 0.0;
    bool isSongLoading() const noexcept override { return false; }
    bool isSongPlaying() const noexcept override { return true; }
    void prepareSong (int, double) override {}
    void releaseSong() override {}
    void renderSong (const juce::AudioSourceChannelInfo& info, const OutputChannelSelection::Snapshot&,
                     juce::AudioBuffer<float>&) noexcept override
    {
        for (int ch = 0; ch < info.buffer->getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (info.buffer->getWritePointer (ch, info.startSample), 0.25f, info.numSamples);
        position += info.numSamples / rate;
    }
    double getEventMediaSeconds() const noexcept override { return position; }
};

struct MidiEvents final : ShowAudioEngine::SongEvents
{
    explicit MidiEvents (MidiManager& m) : midi (m) {}
    // Passes the song position straight to the manager, which sends the events that are due by
    // then.
    void sendDueEvents (double s) noexcept override { midi.sendDueSongEvents (s); }
    MidiManager& midi;
};

// Splits `total` evenly over r1 to r4, with r1 and r2 as outputs and r3 and r4 as note routes.
// Integer division drops any remainder, and 0 gives no events.
PlaylistItem songWithEvents (int total)
{
    PlaylistItem item;
    const char* ids[] = { "r1", "r2", "r3", "r4" };
    for (int r = 0; r < 4; ++r)
    {
        MidiRouteEvents g;
        g.routeId = ids[r];
        g.type = r < 2 ? NamedMidiRouteKind::Output : NamedMidiRouteKind::Notes;
        const int perRoute = total / 4;
        for (int i = 0; i < perRoute; ++i)
        {
            // With 2,000 events a route gets 500, spaced 60 / 500 = 0.12 s apart.
            const double t = songSeconds * i / perRoute;
            // Events cycle through program change, CC 7 and note; on note events, even indices set
            // the on flag.
            if (i % 3 == 0)
                g.pcEvents.add ({ t, i % 128, false });
            else if (i % 3 == 1)
                g.ccEvents.add ({ t, 7, i % 128, false });
            else
                g.noteEvents.add ({ t, i % 2 == 0, 1, 60, 100, false });
        }
        item.routeEvents.push_back (g);
    }
    return item;
}

struct Result { double percent; long allocations; long sent; };

Result run (int numEvents)
{
    CountingBackend backend;
    NamedMidiRouteLists routes;
    for (int r = 0; r < 4; ++r)
    {
        // Routes r1 to r4 go to devices dev-0 to dev-3 on channels 1 to 4, and their kinds match
        // the ones songWithEvents gives each id.
        const juce::String id ("r" + juce::String (r + 1)), device ("dev-" + juce::String (r));
        backend.outputs.add (juce::MidiDeviceInfo ("Device " + juce::String (r), device));
        NamedMidiRoute route;
        route.id = id;
        route.deviceIdentifier = device;
        route.channel = r + 1;
        route.enabled = true;
        routes.forKind (r < 2 ? NamedMidiRouteKind::Output : NamedMidiRouteKind::Notes).push_back (route);
    }

    MidiManager midi { backend };
    midi.setRoutes (routes);
    auto item = songWithEvents (numEvents);
    midi.startSong (item);

    juce::AudioDeviceManager devices;
    IntermissionPlayer intermission;
    ShowAudioEngine engine { devices, intermission };
    PlayingSong song;
    MidiEvents events { midi };
    engine.setSong (&song);
    engine.setSongEvents (&events);
    engine.prepareToPlay (block, rate);
    engine.publishOutputs (2, juce::BigInteger (0b11));

    juce::AudioBuffer<float> out (2, block);
    juce::AudioSourceChannelInfo info (&out, 0, block);
    engine.getNextAudioBlock (info);   // the first block takes the plan over
    // The first block moved the position on by one block; resetting it lets the timed blocks cover
    // the song from its start.
    song.position = 0.0;

    const int blocks = (int) (songSeconds * rate / block);
    long allocations = 0;
    const auto t0 = juce::Time::getHighResolutionTicks();
    for (int i = 0; i < blocks; ++i)
    {
        // Zeroed before each block, so a block counts only what the callback itself allocates
        // inside the Scope.
        allocation_counter::count = 0;
        {
            allocation_counter::Scope scope;
            engine.getNextAudioBlock (info);
        }
        allocations += allocation_counter::count;
    }
    const auto t1 = juce::Time::getHighResolutionTicks();
    engine.releaseResources();
    midi.releaseRouteOutputs (false);

    const double secondsPerBlock = juce::Time::highResolutionTicksToSeconds (t1 - t0) / blocks;
    // Share of real time per block; for example, 0.1 ms a block against 10.67 ms is about 0.94 %.
    return { 100.0 * secondsPerBlock / (block / rate), allocations, backend.sent.load() };
}

// The callback alone (no audio), one block about every millisecond, while the message thread
// does what takes the MIDI output lock during a show: a song start's program changes on 16
// routes every 2 ms, and a rebuild of the song's event plan (which takes no lock) in between.
void contention()
{
    CountingBackend backend;
    backend.outputs.add (juce::MidiDeviceInfo ("Device", "dev-0"));
    NamedMidiRouteLists routes;
    NamedMidiRoute route;
    route.id = "r1";
    route.deviceIdentifier = "dev-0";
    route.enabled = true;
    routes.outputs.push_back (route);

    MidiManager midi { backend };
    midi.setRoutes (routes);
    auto item = songWithEvents (2000);
    // All four groups are moved to the one output route r1, so all 2,000 events go through a
    // single port.
    for (auto& g : item.routeEvents)
        g.routeId = "r1", g.type = NamedMidiRouteKind::Output;
    midi.startSong (item);

    std::atomic<bool> done { false };
    long lockedSends = 0, rebuilds = 0;
    double longestHoldMs = 0.0;
    std::thread message ([&]
    {
        // The route's port is looked up once; its sends below go through it while the message
        // thread holds the output lock.
        auto output = midi.findMidiOutputForRoute (NamedMidiRouteKind::Output, "r1");
        while (! done)
        {
            const auto t0 = juce::Time::getHighResolutionTicks();
            {
                const juce::ScopedLock sl (midi.getOutputLock());
                // Program i on channels 1 to 16, as a song start would send them.
                for (int i = 0; i < 16; ++i)
                    output->sendMessageNow (juce::MidiMessage::programChange (1 + i, i));
            }
            // Measures only the time inside the lock, the longest stretch a block could find it
            // taken.
            longestHoldMs = std::max (longestHoldMs, 1000.0 * juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - t0));
            ++lockedSends;
            // The rebuild then collecting of retired plans happens outside the lock, between the
            // locked sends.
            midi.songEventsChanged (item);
            midi.collectRetiredPlans();
            ++rebuilds;
            juce::Thread::sleep (2);
        }
    });

    const int blocks = 3000;
    for (int i = 0; i < blocks; ++i)
    {
        // Each step advances 20 ms of song but sleeps about 1 ms, so the 60 s song is covered in
        // 3,000 steps.
        midi.sendDueSongEvents (songSeconds * i / blocks);
        juce::Thread::sleep (1);
    }
    // The counters that the message thread writes are read only after the join.
    done = true;
    message.join();

    std::printf ("try-lock carry-over: %u of %d blocks found the MIDI output lock taken and sent their events one block later "
                 "(%ld locked sends of 16 program changes, longest hold %.3f ms; %ld plan rebuilds without the lock)\n",
                 midi.getCarriedOverBlocks(), blocks, lockedSends, longestHoldMs, rebuilds);
    midi.releaseRouteOutputs (false);
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juceInit;

    // The run with no events is the baseline for the run with 2,000 events on the same four
    // routes.
    const auto without = run (0);
    const auto with = run (2000);

    std::printf ("audio callback, 512 samples at 48 kHz, 60 s song:\n");
    std::printf ("  without events:                 %.3f %% of real time per block, %ld allocations\n", without.percent, without.allocations);
    std::printf ("  2,000 events on four routes:    %.3f %% of real time per block, %ld allocations, %ld messages sent\n",
                 with.percent, with.allocations, with.sent);
    contention();
    return 0;
}
