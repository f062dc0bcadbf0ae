// Prints how the venue calibration hears very live halls clapped as the window asks: the tail as
// loud as the direct sound or louder, the claps' loudest samples a few dB under full scale, so
// that a tail may still stand above the clap threshold when the next clap is waited for. Per
// hall time, over direct sounds against the tail's start (--direct=-6,-3,0 dB), tails that long
// after the direct sound (--gap=0,12,25 ms), claps that far apart (--spacing=2.5,3.0,3.5 s) and
// timer phases (--phases=1,4 of six): how many runs heard a clap nobody made (a tail taken for a
// clap), how many missed a clap made after the gap while the calibration still asked for one,
// how many heard every clap owed, and what was stored (within 5 % of the hall's time held to
// 4.5 s) or refused, with the reasons. --second=2.25 makes the second clap that long after the
// first (inside the gap, so it may be ignored) and the rest --spacing apart, four claps in all.
// --mixer hears the XR/MR meter and analyser, with --peak the meter reading the loudest sample of
// its 50 ms rather than their mean square; --rt=6,12 sets the hall times; --detail prints every run.
#include "BenchArguments.h"
#include "venue/GeneratedRoom.h"

#include <cstdio>
#include <cstring>
#include <map>

int main (int argc, char** argv)
{
    using namespace generatedroom;
    bool mixerPath = false, peak = false, detail = false;
    std::vector<double> rts { 6.0, 7.0, 8.0, 9.0, 10.0, 11.0, 12.0 };
    std::vector<double> directs { -6.0, -3.0, 0.0 }, gaps { 0.0, 12.0, 25.0 }, spacings { 2.5, 3.0, 3.5 }, phases { 1.0, 4.0 };
    std::vector<double> seconds;
    for (int i = 1; i < argc; ++i)
    {
        mixerPath = mixerPath || std::strcmp (argv[i], "--mixer") == 0;
        peak = peak || std::strcmp (argv[i], "--peak") == 0;
        detail = detail || std::strcmp (argv[i], "--detail") == 0;
        using namespace bencharguments;
        readNumberList (argv[i], "--rt=", rts);
        readNumberList (argv[i], "--direct=", directs);
        readNumberList (argv[i], "--gap=", gaps);
        readNumberList (argv[i], "--spacing=", spacings);
        readNumberList (argv[i], "--phases=", phases);
        readNumberList (argv[i], "--second=", seconds);
    }
    mixerPath = mixerPath || peak;
    const auto how = ! mixerPath ? Listening::device : (peak ? Listening::meterLoudestSample : Listening::meterMeanSquare);
    if (seconds.empty())
        seconds.push_back (0.0);

    std::printf ("%s path: loud claps in very live halls, %zu runs per hall time%s\n",
                 mixerPath ? (peak ? "XR/MR (peak meter)" : "XR/MR (mean-square meter)") : "device",
                 directs.size() * gaps.size() * spacings.size() * phases.size() * seconds.size(),
                 seconds.front() > 0.0 ? ", the second clap inside the gap" : "");
    std::printf ("%6s %6s %12s %8s %10s %8s %8s  %s\n", "RT s", "runs", "tail taken", "missed", "all owed", "stored", "off 5%",
                 "failed or refused");
    for (const double rt : rts)
    {
        int runs = 0, tailTaken = 0, missed = 0, allOwed = 0, stored = 0, off = 0;
        std::map<std::string, int> reasons;
        int seed = 0;
        for (const double directDb : directs)
            for (const double gapMs : gaps)
                for (const double spacing : spacings)
                    for (const double second : seconds)
                        for (const double phase : phases)
                        {
                            auto room = loudHall (rt, directDb, gapMs, spacing);
                            if (second > 0.0)
                                room.clapsAt = { 2.7, 2.7 + second, 2.7 + second + spacing, 2.7 + second + 2.0 * spacing };
                            room.shiftClaps (timerPhaseMs ((int) phase) / 6.0);
                            room.seed = (unsigned) (rt * 10.0) * 1000u + (unsigned) ++seed;
                            const auto r = runListening (room, how, timerPhaseMs ((int) phase), 18.0);
                            ++runs;
                            const bool onlyMade = onlyClapsMadeWereHeard (r, room.clapsAt);
                            tailTaken += onlyMade ? 0 : 1;
                            const auto owed = clapsOwed (r, room.clapsAt);
                            const bool missedOne = ! everyClapOwedWasHeard (r, owed);
                            missed += missedOne ? 1 : 0;
                            allOwed += onlyMade && ! missedOne ? 1 : 0;
                            juce::String what;
                            if (r.outcome != VenueCalibration::Outcome::succeeded)
                                what = "failed: " + r.status.substring (0, 40);
                            else if (r.measurement.refused)
                                what = "refused: " + r.measurement.message.substring (0, 40);
                            if (what.isNotEmpty())
                                ++reasons[what.toStdString()];
                            else
                            {
                                ++stored;
                                const double expected = std::min (rt, (double) maximumVenueRt60);
                                off += std::abs (r.measurement.venue.estimatedRt60Seconds - expected) > 0.05 * expected ? 1 : 0;
                            }
                            if (detail)
                            {
                                std::printf ("  RT %4.1f direct %+3.0f dB gap %2.0f ms spacing %.2f s phase %.0f: heard at", rt,
                                             directDb, gapMs, spacing, phase);
                                for (const auto at : r.clapsHeardAt)
                                    std::printf (" %.2f", at);
                                std::printf (" (made at");
                                for (const auto at : room.clapsAt)
                                    std::printf (" %.2f", at);
                                std::printf (") %s %.2f s\n", what.isNotEmpty() ? what.toRawUTF8() : "stored",
                                             r.measurement.venue.estimatedRt60Seconds);
                            }
                        }
        std::printf ("%6.1f %6d %12d %8d %10d %8d %8d ", rt, runs, tailTaken, missed, allOwed, stored, off);
        for (const auto& [reason, count] : reasons)
            std::printf (" %dx \"%s...\"", count, reason.c_str());
        std::printf ("\n");
    }
    return 0;
}
