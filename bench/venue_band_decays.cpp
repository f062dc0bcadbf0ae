// Prints what the venue calibration stores of each band's decay, and what that does to the
// Performance EQ, for generated rooms of known band decays heard through the capture in
// 512-sample blocks at six timer phases: rooms whose decay is the same in every band (white
// claps over white noise, and claps and noise with a real room's colour: little low end in the
// clap, most of the noise down there), dry rooms stored at the floor, and rooms with one band
// ringing longer or dying sooner than the rest. Per room: the RT60 error (worst over the
// phases), the lowest stored band drop, and per band the lowest and highest tweak of the EQ;
// where one band differs, how many phases cut it (or a neighbour; where it dies sooner, any other
// band) by 0.5 dB or more, the weakest such cut, and the furthest any band was tweaked the wrong
// way.
// --detail prints every phase; --only=flat picks the rooms whose name holds the text, --rt=0.5,0.9
// and --snr=45 the reverberation times and clap levels, --drr=3 the direct sound's energy against
// the tail's (dB).
#include "BenchArguments.h"
#include "venue/GeneratedRoom.h"
#include "venue/VenueCurve.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
    using namespace generatedroom;

    struct Scenario
    {
        const char* what;
        bool coloured;                        // a real room's colour rather than white
        std::array<double, 5> rtOverRoom;     // each band's RT60 over the room's
    };

    // The band that differs from the room, or -1.
    int differingBand (const Scenario& s)
    {
        for (size_t k = 0; k < 5; ++k)
            if (s.rtOverRoom[k] != 1.0)
                return (int) k;
        return -1;
    }

    bool cutsTheDifference (int differing, bool ringsLonger, int k)
    {
        return ringsLonger ? std::abs (k - differing) <= 1 : k != differing;
    }

    // The strongest cut the differing band's way (the band that rings longer or a neighbour of
    // it; every band but one that dies sooner), and the furthest any band goes the other way.
    std::pair<double, double> cutAndWrongWay (const Scenario& s, int differing, const std::array<double, 5>& t)
    {
        const bool ringsLonger = s.rtOverRoom[(size_t) differing] > 1.0;
        double cut = 0.0, wrong = 0.0;
        for (int k = 0; k < 5; ++k)
        {
            const double v = t[(size_t) k];
            if (cutsTheDifference (differing, ringsLonger, k))
                cut = std::max (cut, -v);
            if (k == differing)
                wrong = std::max (wrong, ringsLonger ? v : -v);
            else if (! (ringsLonger && std::abs (k - differing) == 1))
                wrong = std::max (wrong, ringsLonger ? -v : v);
        }
        return { cut, wrong };
    }
}

int main (int argc, char** argv)
{
    bool detail = false, hasDrr = false;
    double drr = 0.0;
    juce::String only;
    std::vector<double> rts { 0.10, 0.12, 0.13, 0.35, 0.45, 0.5, 0.7, 0.9, 1.2, 1.6, 2.0, 2.8 };
    std::vector<double> snrs { 45.0, 30.0 };
    for (int i = 1; i < argc; ++i)
    {
        detail = detail || std::strcmp (argv[i], "--detail") == 0;
        if (std::strncmp (argv[i], "--only=", 7) == 0)
            only = argv[i] + 7;
        using namespace bencharguments;
        readNumberList (argv[i], "--rt=", rts);
        hasDrr = readNumber (argv[i], "--drr=", drr) || hasDrr;
        readNumberList (argv[i], "--snr=", snrs);
    }

    const Scenario scenarios[] = {
        { "flat, white", false, { 1, 1, 1, 1, 1 } },
        { "flat, coloured", true, { 1, 1, 1, 1, 1 } },
        { "bass rings 1.8x", true, { 1.8, 1, 1, 1, 1 } },
        { "bass rings 1.8x, white", false, { 1.8, 1, 1, 1, 1 } },
        { "low-mid boom 1.55x, white", false, { 1, 1.55, 1, 1, 1 } },
        { "highs absorbed 0.6x, white", false, { 1, 1, 1, 1, 0.6 } },
        { "low-mid boom 1.55x", true, { 1, 1.55, 1, 1, 1 } },
        { "mids ring 1.4x", false, { 1, 1, 1.4, 1, 1 } },
        { "highs absorbed 0.6x", true, { 1, 1, 1, 1, 0.6 } },
    };

    std::printf ("cell per band: lowest..highest EQ tweak over %d timer phases, dB (low, low-mid, mid, presence, air)\n", numTimerPhases);
    for (const auto& s : scenarios)
    {
        if (only.isNotEmpty() && ! juce::String (s.what).contains (only))
            continue;
        std::printf ("\n%s\n", s.what);
        for (const double snr : snrs)
            for (const double rt : rts)
            {
                std::array<double, 5> lo, hi;
                lo.fill (1.0e9);
                hi.fill (-1.0e9);
                double worstRt = 0.0, lowestDrop = 0.0, weakestCut = 1.0e9, worstWrong = 0.0;
                int refused = 0, phasesCut = 0;
                const int differing = differingBand (s);
                for (int phase = 0; phase < numTimerPhases; ++phase)
                {
                    const double phaseMs = timerPhaseMs (phase);
                    BandRoom room = s.coloured ? colouredRoom() : BandRoom();
                    for (size_t k = 0; k < 5; ++k)
                        room.rtSeconds[k] = rt * s.rtOverRoom[k];
                    if (hasDrr)
                        room.setDirectToReverberantDb (drr);
                    room.setPeakAboveNoise (snr);
                    room.shiftClaps (phaseMs / 6.0);
                    room.seed = (unsigned) (rt * 1000.0) + (unsigned) phase * 31u + (unsigned) snr;
                    const auto r = runDevicePath (room, phaseMs, 13.0);
                    if (r.outcome != VenueCalibration::Outcome::succeeded || r.measurement.refused)
                    {
                        ++refused;
                        continue;
                    }
                    const auto& venue = r.measurement.venue;
                    const auto t = measuredVenueBandTweaksDb (venue);
                    const double expected = juce::jlimit (0.15, 4.5, rt);
                    worstRt = std::max (worstRt, std::abs (venue.estimatedRt60Seconds - expected) / expected);
                    for (size_t k = 0; k < 5; ++k)
                    {
                        lo[k] = std::min (lo[k], t[k]);
                        hi[k] = std::max (hi[k], t[k]);
                        lowestDrop = std::min (lowestDrop, (double) venue.bandDecay[k]);
                    }
                    lowestDrop = std::min (lowestDrop, (double) venue.tailDropDb);
                    if (differing >= 0)
                    {
                        const auto [cut, wrong] = cutAndWrongWay (s, differing, t);
                        weakestCut = std::min (weakestCut, cut);
                        worstWrong = std::max (worstWrong, wrong);
                        phasesCut += cut >= 0.5 ? 1 : 0;
                    }
                    if (detail)
                        std::fprintf (stderr, "%s %.0f dB RT %.2f phase %d: %.3f s conf %.2f tail %.1f bands %.1f %.1f %.1f %.1f %.1f\n",
                                      s.what, snr, rt, phase, venue.estimatedRt60Seconds, venue.confidence, venue.tailDropDb,
                                      venue.bandDecay[0], venue.bandDecay[1], venue.bandDecay[2], venue.bandDecay[3],
                                      venue.bandDecay[4]);
                }
                std::printf ("  %2.0f dB RT %.2f s: RT error %4.1f %% R%d, lowest drop %6.1f dB |", snr, rt, 100.0 * worstRt,
                             refused, lowestDrop);
                for (size_t k = 0; k < 5; ++k)
                    if (lo[k] <= hi[k])
                        std::printf (" %+5.2f..%+5.2f", lo[k], hi[k]);
                if (differing >= 0 && refused < numTimerPhases)
                    std::printf (" | cut %d/%d, weakest %.2f, wrong way %.2f", phasesCut, numTimerPhases - refused, weakestCut,
                                 worstWrong);
                std::printf ("\n");
            }
    }
    return 0;
}
