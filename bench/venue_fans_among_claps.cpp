// Prints what the venue calibration makes of a fan (or air conditioning) switched on before or
// among three claps 3.5 s apart, the first at 7.5 s: per colour (--colours=0,1,2: white, pink-ish,
// a rumble), room noise (--noise=-55,-45 dBFS) and fan level over it (--fan=10,15,20,25,30 dB),
// over switch-ons at once or over 1 s (--ramp=0,1), that many s from the first clap (--on=-5,-3.5,
// -2,1,2.5,4.5,6: before it, in a decay or between claps) and rooms (--rt=0.5,1,2,3 s), each at
// a timer phase of its own: how many runs ended with the steady-noise text and the latest of them
// after switch-on, how many stored the room within its word and within 25 %, how many stored it
// more than 25 % off or beyond what its word allows, how many said the sound did not die away,
// and what the others said. A fan at or over the clap threshold is marked *. --mixer hears the
// XR/MR meter and analyser, with --peak the meter reading the loudest sample of its 50 ms;
// --detail prints every run; --from-run=N numbers the first run N (its timer phase and seed), so
// that one run of the whole table can be heard again with the lists narrowed to it.
#include "BenchArguments.h"
#include "venue/GeneratedRoom.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

int main (int argc, char** argv)
{
    using namespace generatedroom;
    bool mixerPath = false, peak = false, detail = false;
    std::vector<double> colours { 0.0, 1.0, 2.0 }, noises { -55.0, -45.0 }, fans { 10.0, 15.0, 20.0, 25.0, 30.0 };
    std::vector<double> ramps { 0.0, 1.0 }, ons { -5.0, -3.5, -2.0, 1.0, 2.5, 4.5, 6.0 }, rts { 0.5, 1.0, 2.0, 3.0 };
    double firstRun = 0.0;
    for (int i = 1; i < argc; ++i)
    {
        mixerPath = mixerPath || std::strcmp (argv[i], "--mixer") == 0;
        peak = peak || std::strcmp (argv[i], "--peak") == 0;
        detail = detail || std::strcmp (argv[i], "--detail") == 0;
        using namespace bencharguments;
        readNumberList (argv[i], "--colours=", colours);
        readNumberList (argv[i], "--noise=", noises);
        readNumberList (argv[i], "--fan=", fans);
        readNumberList (argv[i], "--ramp=", ramps);
        readNumberList (argv[i], "--on=", ons);
        readNumberList (argv[i], "--rt=", rts);
        readNumber (argv[i], "--from-run=", firstRun);
    }
    mixerPath = mixerPath || peak;
    const auto how = ! mixerPath ? Listening::device : (peak ? Listening::meterLoudestSample : Listening::meterMeanSquare);
    const auto fanText = venueDecayProblemText (VenueDecayProblem::levelStays);
    const auto heldText = venueDecayProblemText (VenueDecayProblem::neverFalls);
    const char* colourNames[] = { "white", "pink", "rumble" };

    std::printf ("%s path: a fan before or among three claps, %zu runs per row\n",
                 mixerPath ? (peak ? "XR/MR (peak meter)" : "XR/MR (mean-square meter)") : "device",
                 ramps.size() * ons.size() * rts.size());
    std::printf ("%7s %6s %5s %5s %9s %9s %8s %9s %9s %9s  %s\n", "colour", "noise", "fan", "runs", "fan text", "latest s",
                 "stored", "off 25%", "beyond", "held", "otherwise");
    int run = std::max (0, (int) firstRun);
    for (const double colour : colours)
        for (const double noiseDb : noises)
            for (const double fanDb : fans)
            {
                int runs = 0, said = 0, stored = 0, off = 0, beyond = 0, held = 0;
                double latest = 0.0;
                std::map<std::string, int> others;
                const bool overThreshold = noiseDb + fanDb >= venuecalibration::clapThresholdDb ((float) noiseDb);
                for (const double ramp : ramps)
                    for (const double on : ons)
                        for (const double rt : rts)
                        {
                            const int phase = run++ % numTimerPhases;
                            const auto room = roomWithAFanAmongClaps (rt, noiseDb, fanDb, on, (int) colour, phase,
                                                                      7000u + (unsigned) run * 13u, ramp);
                            const auto r = runListening (room, how, timerPhaseMs (phase), 24.0);
                            ++runs;
                            juce::String text = r.status;
                            if (r.outcome == VenueCalibration::Outcome::succeeded)
                            {
                                if (r.measurement.refused)
                                    text = r.measurement.message;
                                else
                                {
                                    const double expected = juce::jlimit (0.15, (double) maximumVenueRt60, rt);
                                    const double error = std::abs (r.measurement.venue.estimatedRt60Seconds - expected) / expected;
                                    text = "stored";
                                    off += error > 0.25 ? 1 : 0;
                                    beyond += error > errorAllowedFor (r.measurement.venue.confidence) ? 1 : 0;
                                    stored += error <= 0.25 && error <= errorAllowedFor (r.measurement.venue.confidence) ? 1 : 0;
                                }
                            }
                            const double took = r.endedAt - room.noiseChangeAt;
                            if (text == fanText)
                            {
                                ++said;
                                latest = std::max (latest, took);
                            }
                            else if (text == heldText)
                                ++held;
                            else if (text != "stored")
                                ++others[text.substring (0, 40).toStdString()];
                            if (detail)
                                std::printf ("  %s noise %.0f fan +%.0f ramp %.0f s on %+.1f s rt %.1f s phase %d: claps heard %zu, "
                                             "%.2f s after switch-on, %s %.2f s\n",
                                             colourNames[(int) colour], noiseDb, fanDb, ramp, on, rt, phase, r.clapsHeardAt.size(), took,
                                             text.substring (0, 50).toRawUTF8(), r.measurement.venue.estimatedRt60Seconds);
                        }
                std::printf ("%7s %6.0f %4.0f%s %5d %9d %9.2f %8d %9d %9d %9d ", colourNames[(int) colour], noiseDb, fanDb,
                             overThreshold ? "*" : " ", runs, said, latest, stored, off, beyond, held);
                for (const auto& [text, count] : others)
                    std::printf (" %dx \"%s...\"", count, text.c_str());
                std::printf ("\n");
            }
    return 0;
}
