// Prints how the venue calibration hears very live halls clapped as the window asks: the tail as
// loud as the direct sound or louder, the claps' loudest samples a few dB under full scale, so
// that a tail may still stand above the clap threshold when the next clap is waited for. Per
// hall time, over direct sounds of -6, -3 and 0 dB against the tail's start, tails 0, 12 and 25 ms
// after the direct sound, claps 2.5, 3.0 and 3.5 s apart and two timer phases: how many runs heard
// a clap nobody made (a tail taken for a clap), how many heard all three claps made, and what was
// stored (within 5 % of the hall's time held to 4.5 s) or refused, with the reasons. --mixer
// hears the XR/MR meter and analyser; --rt=6,12 sets the hall times; --detail prints every run.
#include "BenchArguments.h"
#include "venue/GeneratedRoom.h"

#include <cstdio>
#include <cstring>
#include <map>

int main (int argc, char** argv)
{
    using namespace generatedroom;
    bool mixerPath = false, detail = false;
    std::vector<double> rts { 6.0, 7.0, 8.0, 9.0, 10.0, 11.0, 12.0 };
    for (int i = 1; i < argc; ++i)
    {
        mixerPath = mixerPath || std::strcmp (argv[i], "--mixer") == 0;
        detail = detail || std::strcmp (argv[i], "--detail") == 0;
        bencharguments::readNumberList (argv[i], "--rt=", rts);
    }

    std::printf ("%s path: loud claps in very live halls, 54 runs per hall time\n", mixerPath ? "XR/MR" : "device");
    std::printf ("%6s %6s %12s %10s %8s %8s  %s\n", "RT s", "runs", "tail taken", "all three", "stored", "off 5%", "failed or refused");
    for (const double rt : rts)
    {
        int runs = 0, tailTaken = 0, allThree = 0, stored = 0, off = 0;
        std::map<std::string, int> reasons;
        int seed = 0;
        for (const double directDb : { -6.0, -3.0, 0.0 })
            for (const double gapMs : { 0.0, 12.0, 25.0 })
                for (const double spacing : { 2.5, 3.0, 3.5 })
                    for (const int phase : { 1, 4 })
                    {
                        auto room = loudHall (rt, directDb, gapMs, spacing);
                        room.shiftClaps (timerPhaseMs (phase) / 6.0);
                        room.seed = (unsigned) (rt * 10.0) * 1000u + (unsigned) ++seed;
                        const auto r = mixerPath ? runMixerPath (room, timerPhaseMs (phase), 14.0)
                                                 : runDevicePath (room, timerPhaseMs (phase), 14.0);
                        ++runs;
                        const bool onlyMade = onlyClapsMadeWereHeard (r, room.clapsAt);
                        tailTaken += onlyMade ? 0 : 1;
                        allThree += onlyMade && r.clapsHeardAt.size() >= 3 ? 1 : 0;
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
                            std::printf ("  RT %4.1f direct %+3.0f dB gap %2.0f ms spacing %.1f s phase %d: heard at", rt, directDb,
                                         gapMs, spacing, phase);
                            for (const auto at : r.clapsHeardAt)
                                std::printf (" %.2f", at);
                            std::printf (" (made at %.2f %.2f %.2f) %s %.2f s\n", room.clapsAt[0], room.clapsAt[1], room.clapsAt[2],
                                         what.isNotEmpty() ? what.toRawUTF8() : "stored", r.measurement.venue.estimatedRt60Seconds);
                        }
                    }
        std::printf ("%6.1f %6d %12d %10d %8d %8d ", rt, runs, tailTaken, allThree, stored, off);
        for (const auto& [reason, count] : reasons)
            std::printf (" %dx \"%s...\"", count, reason.c_str());
        std::printf ("\n");
    }
    return 0;
}
