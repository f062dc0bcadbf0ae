// Prints the cost of the mixer window's live effect work: one sync tick (15 times a second) and
// the three delivery lines (after every change of sends, rack or venue), with four rack slots in
// use and a measured venue among a dozen saved ones.
#include "BestTime.h"
#include "mixersession/LiveFxDelivery.h"
#include "smartvocal/LiveSpaceTranslation.h"
#include "smartvocal/SmartVocalDesignFixtures.h"

#include <chrono>
#include <cstdio>
#include <map>

namespace
{
// Each timed figure is the best of five runs of 20,000 calls, and the printout divides it by
// `calls` to give microseconds per call.
constexpr int repetitions = 5;
constexpr int calls = 20000;


DazodLiveSpaceSettings measuredVenue (bool enabled)
{
    DazodLiveSpaceSettings s;
    s.enabled = enabled;
    SmartVocalDesignFixtures::addMeasuredVenues (s, 12);
    s.activeCustomName = "Venue 9";
    s.audienceLoadId = 3;
    s.manualTrimDb = 1.5f;
    return s;
}

// The mixer reports a new revision of slot 1 at every tick: every parameter is looked at.
struct BusyMixer final : LiveFxReadout
{
    // Reports a running monitor, every send at -18 dB and type 10, the same type as
    // `song.space.algorithm`.
    bool isMonitorRunning() const override { return true; }
    bool getChannelSendLevel (int, int, float& db) const override { db = -18.0f; return true; }
    bool getFxType (int, int& type) const override { type = 10; return true; }
    // Every parameter reads back as 0.03 times its index (parameter 10 gives 0.3), and none is
    // integer.
    bool getFxParameter (int, int parameter, float& value, bool& isInteger) const override
    {
        value = 0.03f * (float) parameter;
        isInteger = false;
        return true;
    }
    // Each call returns one more than the last, so every tick sees a revision it has not seen
    // before; `revision` is mutable because the override is const.
    juce::int64 getFxRevision (int) const override { return ++revision; }
    mutable juce::int64 revision = 0;
};

// Same sends and type as BusyMixer, but the revision stays at 7 and every parameter read fails, so
// only the first tick can see a new report.
struct QuietMixer final : LiveFxReadout
{
    bool isMonitorRunning() const override { return true; }
    bool getChannelSendLevel (int, int, float& db) const override { db = -18.0f; return true; }
    bool getFxType (int, int& type) const override { type = 10; return true; }
    bool getFxParameter (int, int, float&, bool&) const override { return false; }
    juce::int64 getFxRevision (int) const override { return 7; }
};

// Time never moves, so anything the sync paces by the clock sees the same moment on every tick.
struct StandingClock final : MillisecondClock
{
    juce::uint32 now() const override { return 100000; }
};
} // namespace

int main()
{
    DazodExternalMixerSongState song;
    song.kind = DazodExternalMixerKind::xair;
    // Slots 1 to 4 get algorithms 10, 0, 5 and 3 and their default parameters.
    const int types[] = { 10, 0, 5, 3 };
    for (int n = 1; n <= 4; ++n)
    {
        auto& slot = song.fxSlots[(size_t) n - 1];
        slot.configured = slot.enabled = true;
        slot.fxSlot = n;
        slot.algorithm = types[n - 1];
        slot.effectParam = xairFxDefaultParameters (slot.algorithm);
    }
    song.space.enabled = true;
    song.space.algorithm = 10;
    // The space copies slot 1's algorithm and parameters.
    song.space.effectParam = song.fxSlots[0].effectParam;
    song.singers[0].configured = true;
    // Singer 1's four sends, one per slot: -12, -18, -24 and -9 dB.
    song.singers[0].fxSend = { -12.0f, -18.0f, -24.0f, -9.0f };

    LiveFxControls controls;
    controls.kindIsXAir = true;
    controls.rackSlotAppliedLive = true;
    controls.feedChannel = 1;
    controls.effectBoxId = 110;

    StandingClock clock;
    // Volatile so the compiler keeps every sync result and text length that is added to it.
    volatile size_t sink = 0;
    for (const bool liveSpaceOn : { false, true })
    {
        const auto liveSpace = measuredVenue (liveSpaceOn);
        BusyMixer busy;
        QuietMixer quiet;
        LiveFxSync sync (clock);
        // Each case syncs its own copy, so changes from the off case do not carry into the on
        // case, and `song` stays unchanged for the delivery lines.
        auto syncState = song;

        const double busySeconds = bestSeconds (repetitions, [&]
        {
            for (int i = 0; i < calls; ++i)
                sink += sync.sync (busy, controls, liveSpace, syncState).songChanged ? 1 : 0;
        });
        const double quietSeconds = bestSeconds (repetitions, [&]
        {
            for (int i = 0; i < calls; ++i)
                sink += sync.sync (quiet, controls, liveSpace, syncState).songChanged ? 1 : 0;
        });
        const double textSeconds = bestSeconds (repetitions, [&]
        {
            for (int i = 0; i < calls; ++i)
            {
                sink += (size_t) buildSendDeliveryLine (song.kind, 1, "Anna", song.singers[0], song.fxSlots, liveSpace).text.length();
                sink += (size_t) buildFxDeliveryLine (song.kind, song.fxSlots, liveSpace).length();
                sink += (size_t) buildVenueEstimateLine (liveSpace).line.text.length();
            }
        });
        // "tick + lines" adds the busy tick to the three lines, the cost after a change reported
        // by the mixer.
        std::printf ("Live Space %s: sync tick with a new mixer report %.2f us, without one %.2f us; "
                     "the three delivery lines %.2f us; tick + lines %.2f us (%d calls, best of %d)\n",
                     liveSpaceOn ? "on " : "off", 1.0e6 * busySeconds / calls, 1.0e6 * quietSeconds / calls,
                     1.0e6 * textSeconds / calls, 1.0e6 * (busySeconds + textSeconds) / calls, calls, repetitions);
    }
    return 0;
}
