// Prints what the venue calibration says when a fan (or air conditioning, or music) comes on and
// stays, with no clap made after it: per room noise (--noise=-44,-54,-64 dBFS) and fan level over it
// (--fan=20,25,30 dB), over switch-ons at once or ramped (--ramp=0,0.1,0.5,1,2,3 s), before any
// clap or after one (--after=0 for none, else the fan that many s after a clap) and timer phases
// (--phases=1,3,5 of six): how many runs ended with the steady-noise text, what the others said,
// the latest time from switch-on to the end among the runs that gave the text, and how many
// runs took the running fan (from 0.3 s after its ramp) for a clap. --mixer hears
// the XR/MR meter and analyser, with --peak the meter reading the loudest sample of its 50 ms;
// --pink makes the room noise and the fan pink-ish, --rumble a low rumble (its power between
// --rumble-from=20 Hz and 100 Hz); --clap=30 sets how far the clap's loudest 10 ms
// stand over the room noise; --detail prints every run.
#include "BenchArguments.h"
#include "venue/GeneratedRoom.h"

#include <cstdio>
#include <cstring>
#include <map>

int main (int argc, char** argv)
{
    using namespace generatedroom;
    bool mixerPath = false, peak = false, detail = false, pink = false, rumble = false;
    double clapDb = 30.0, rumbleFromHz = 20.0;
    std::vector<double> noises { -44.0, -54.0, -64.0 }, fans { 20.0, 25.0, 30.0 }, ramps { 0.0, 0.1, 0.5, 1.0, 2.0, 3.0 };
    std::vector<double> afters { 0.0, 2.9 }, phases { 1.0, 3.0, 5.0 };
    for (int i = 1; i < argc; ++i)
    {
        mixerPath = mixerPath || std::strcmp (argv[i], "--mixer") == 0;
        peak = peak || std::strcmp (argv[i], "--peak") == 0;
        detail = detail || std::strcmp (argv[i], "--detail") == 0;
        pink = pink || std::strcmp (argv[i], "--pink") == 0;
        rumble = rumble || std::strcmp (argv[i], "--rumble") == 0;
        using namespace bencharguments;
        readNumber (argv[i], "--clap=", clapDb);
        readNumber (argv[i], "--rumble-from=", rumbleFromHz);
        readNumberList (argv[i], "--noise=", noises);
        readNumberList (argv[i], "--fan=", fans);
        readNumberList (argv[i], "--ramp=", ramps);
        readNumberList (argv[i], "--after=", afters);
        readNumberList (argv[i], "--phases=", phases);
    }
    mixerPath = mixerPath || peak;
    const auto how = ! mixerPath ? Listening::device : (peak ? Listening::meterLoudestSample : Listening::meterMeanSquare);
    const auto fanText = venueDecayProblemText (VenueDecayProblem::levelStays);

    std::printf ("%s path: a %s fan switched on and left on, %zu runs per row\n",
                 mixerPath ? (peak ? "XR/MR (peak meter)" : "XR/MR (mean-square meter)") : "device",
                 rumble ? "rumbling" : (pink ? "pink-ish" : "white"), ramps.size() * afters.size() * phases.size());
    std::printf ("%8s %6s %6s %10s %12s %14s  %s\n", "noise", "fan", "runs", "fan text", "latest s", "clap on fan", "otherwise");
    for (const double noiseDb : noises)
        for (const double fanDb : fans)
        {
            int runs = 0, said = 0, clappedOnFan = 0;
            double latest = 0.0;
            std::map<std::string, int> others;
            for (const double ramp : ramps)
                for (const double after : afters)
                    for (const double phase : phases)
                    {
                        Room room;
                        room.rtSeconds = 0.9;
                        // A clap, the fan after it; or the fan alone.
                        room.setPeakAboveNoise (clapDb);
                        room.pinkNoise = pink && ! rumble;
                        room.rumbleNoise = rumble;
                        room.rumbleFromHz = rumbleFromHz;
                        room.tailDb = noiseDb + room.noiseBelowDb;
                        room.clapsAt = after > 0.0 ? std::vector<double> { 2.7 } : std::vector<double> {};
                        room.noiseChangeAt = 2.7 + after;
                        room.noiseChangeDb = fanDb;
                        room.noiseChangeSeconds = ramp;
                        room.shiftClaps (timerPhaseMs ((int) phase) / 6.0);
                        room.noiseChangeAt += timerPhaseMs ((int) phase) / 6000.0;
                        room.seed = (unsigned) (fanDb * 10.0 + ramp * 100.0) + (unsigned) phase * 7u + (unsigned) (after * 10.0);
                        const auto r = runListening (room, how, timerPhaseMs ((int) phase), 24.0);
                        ++runs;
                        const auto text = r.outcome == VenueCalibration::Outcome::succeeded
                                              ? (r.measurement.refused ? r.measurement.message : juce::String ("stored"))
                                              : r.status;
                        const double took = r.endedAt - room.noiseChangeAt;
                        const double running = room.noiseChangeAt + ramp + 0.3;
                        clappedOnFan += std::any_of (r.clapsHeardAt.begin(), r.clapsHeardAt.end(),
                                                     [running] (double at) { return at >= running; }) ? 1 : 0;
                        if (text == fanText)
                        {
                            ++said;
                            latest = std::max (latest, took);
                        }
                        else
                        {
                            ++others[text.substring (0, 50).toStdString()];
                        }
                        if (detail)
                            std::printf ("  noise %.0f fan +%.0f ramp %.1f s after %.1f s phase %.0f: %.2f s after switch-on, %s\n",
                                         noiseDb, fanDb, ramp, after, phase, took, text.substring (0, 60).toRawUTF8());
                    }
            std::printf ("%8.0f %6.0f %6d %10d %12.2f %14d ", noiseDb, fanDb, runs, said, latest, clappedOnFan);
            for (const auto& [text, count] : others)
                std::printf (" %dx \"%s...\"", count, text.c_str());
            std::printf ("\n");
        }
    return 0;
}
