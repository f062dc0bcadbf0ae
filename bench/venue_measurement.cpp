// Prints how the venue calibration measures generated rooms of known reverberation time, fed
// through the capture object in 512-sample blocks and stepped by the window's 66.7 ms timer at
// eight phases (the claps moved against the blocks as well), or with --mixer as the XR/MR
// analyser's 50 ms frames of the same rooms: per RT60 and per how far the claps' loudest 10 ms
// stand above the room noise, the worst error over the phases, how many phases were refused and
// the lowest and highest confidence word. --sharp makes the claps' direct sound short and loud
// over a quieter tail, as a clap close to the mic is; --noise-rises and --noise-falls change the
// room noise by 2 dB after the quiet phase; --drr=3 sets the direct sound's energy against the
// tail's (dB); --snr=30,20 sets the columns and --rt=0.6,0.9 the rows; --gap=20 starts the tail
// that many ms after the direct sound; --spacing=2.8 sets the seconds between the claps;
// --flutter=50 adds a flutter echo (a reflection that many ms apart, carrying --flutter-share=0.5 of
// the tail's energy); --late=2 adds a coupled space, a second decay that many times slower starting
// --late-below=15 dB under the tail's start; --reflection=50 adds one reflection of the direct sound
// that many ms after it, --reflection-below=3 dB under it (with either, each row gives the noiseless
// curve's T20 and T30, and a reading is judged against the nearest time between them); --sample-peak takes the columns as the clap's loudest sample against three times the noise's
// RMS; --coloured hears the device path in a coloured room (little low end in the clap, most of
// the room noise down there) of the same decay, claps and level; --detail prints every phase. A
// room is expected at its RT60 held to 0.15-4.5 s; a reading beyond what its confidence word
// allows is one called High more than 5 % off, Good more than 10 % or Basic more than 15 %.
#include "BenchArguments.h"
#include "venue/GeneratedRoom.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
    char word (float confidence)
    {
        return confidence >= 0.82f ? 'H' : (confidence >= 0.58f ? 'G' : (confidence >= 0.35f ? 'B' : 'L'));
    }
}

int main (int argc, char** argv)
{
    using namespace generatedroom;
    std::vector<double> snrs { 45.0, 35.0, 30.0, 25.0, 20.0, 15.0, 10.0 };
    bool mixerPath = false, detail = false, sharp = false, samplePeak = false, coloured = false, pink = false;
    double noiseChangeDb = 0.0, directToReverberantDb = 0.0, gapMs = 0.0, spacing = 0.0, seeds = 1.0;
    double flutterMs = 0.0, flutterShare = 0.5;
    double lateTimes = 0.0, lateBelowDb = 15.0, reflectionMs = 0.0, reflectionBelowDb = 0.0;
    bool hasDrr = false;
    std::vector<double> rtList { 0.10, 0.12, 0.14, 0.2, 0.3, 0.35, 0.5, 0.7, 0.9, 1.2, 1.6, 2.0, 2.5, 2.8, 3.0 };
    for (int i = 1; i < argc; ++i)
    {
        mixerPath = mixerPath || std::strcmp (argv[i], "--mixer") == 0;
        detail = detail || std::strcmp (argv[i], "--detail") == 0;
        sharp = sharp || std::strcmp (argv[i], "--sharp") == 0;
        samplePeak = samplePeak || std::strcmp (argv[i], "--sample-peak") == 0;
        coloured = coloured || std::strcmp (argv[i], "--coloured") == 0;
        pink = pink || std::strcmp (argv[i], "--pink") == 0;
        using namespace bencharguments;
        readNumber (argv[i], "--seeds=", seeds);
        readNumber (argv[i], "--gap=", gapMs);
        readNumber (argv[i], "--flutter=", flutterMs);
        readNumber (argv[i], "--flutter-share=", flutterShare);
        readNumber (argv[i], "--late=", lateTimes);
        readNumber (argv[i], "--late-below=", lateBelowDb);
        readNumber (argv[i], "--reflection=", reflectionMs);
        readNumber (argv[i], "--reflection-below=", reflectionBelowDb);
        readNumber (argv[i], "--spacing=", spacing);
        readNumberList (argv[i], "--snr=", snrs);
        readNumberList (argv[i], "--rt=", rtList);
        hasDrr = readNumber (argv[i], "--drr=", directToReverberantDb) || hasDrr;
        if (std::strcmp (argv[i], "--noise-rises") == 0)
            noiseChangeDb = 2.0;
        if (std::strcmp (argv[i], "--noise-falls") == 0)
            noiseChangeDb = -2.0;
    }
    const auto& rts = rtList;
    constexpr int numPhases = 8;
    const int roomsPerPhase = std::max (1, (int) seeds);

    std::printf ("%s path, %s claps%s: RT60 x clap peak (loudest 10 ms) above the noise, %d timer phases each\n",
                 mixerPath ? "XR/MR analyser" : "device", sharp ? "sharp (1 ms direct sound 20 dB over the tail)"
                                                                 : "soft (4 ms direct sound 6 dB over the tail)",
                 noiseChangeDb > 0.0 ? ", the noise 2 dB up after the quiet phase"
                                     : (noiseChangeDb < 0.0 ? ", the noise 2 dB down after the quiet phase" : ""), numPhases);
    if (flutterMs > 0.0)
        std::printf ("a flutter echo every %.0f ms carrying %.0f %% of the tail's energy\n", flutterMs, 100.0 * flutterShare);
    const bool shaped = lateTimes > 0.0 || reflectionMs > 0.0;
    if (lateTimes > 0.0)
        std::printf ("a coupled space: a decay %.1f times slower from %.0f dB under the tail's start\n", lateTimes, lateBelowDb);
    if (reflectionMs > 0.0)
        std::printf ("one reflection %.0f ms after the direct sound, %.0f dB under it\n", reflectionMs, reflectionBelowDb);
    if (shaped)
        std::printf ("each row: RT60 of the early decay, then the noiseless curve's T20 / T30 in s\n");
    std::printf ("columns: %s; tail %.0f ms after the direct sound; claps %s; %s room noise; %d room%s a phase\n",
                 samplePeak ? "loudest sample over 3 x noise RMS" : "loudest 10 ms over the noise", gapMs,
                 spacing > 0.0 ? (juce::String (spacing, 2) + " s apart").toRawUTF8() : "3.2 s apart",
                 coloured ? "coloured" : (pink ? "pink-ish" : "white"), roomsPerPhase, roomsPerPhase > 1 ? "s" : "");
    std::printf ("cell: worst error over the measured phases / phases refused / lowest-highest confidence (H G B L)"
                 " / * when a reading is beyond what its word allows\n");
    std::printf (shaped ? "%-16s" : "%-6s", "RT s");
    for (const double snr : snrs)
        std::printf ("  %-17s", (juce::String (snr, snr == std::round (snr) ? 0 : 1) + " dB").toRawUTF8());
    std::printf ("\n");

    struct Totals { int within10 = 0, refused = 0, total = 0, wrongGood = 0, beyondWord = 0; double worst = 0.0; };
    std::vector<Totals> totals (snrs.size());
    for (const double rt : rts)
    {
        std::printf ("%-6.2f", rt);
        DecayTimes truth;
        if (shaped)
        {
            Room model;
            model.rtSeconds = rt;
            model.lateRtSeconds = lateTimes > 0.0 ? lateTimes * rt : 0.0;
            model.lateBelowDb = lateBelowDb;
            model.reflectionMs = reflectionMs;
            model.reflectionBelowDb = reflectionBelowDb;
            if (sharp)
            {
                model.directMs = 1.0;
                model.directDb = 20.0;
            }
            if (hasDrr)
                model.setDirectToReverberantDb (directToReverberantDb);
            model.tailGapMs = gapMs;
            model.flutterMs = flutterMs;
            model.flutterShare = flutterShare;
            truth = noiselessDecayTimes (model);
            std::printf (" %4.2f/%4.2f", truth.t20, truth.t30);
        }
        for (size_t s = 0; s < snrs.size(); ++s)
        {
            double worst = 0.0;
            int refused = 0, beyond = 0;
            float lo = 1.0f, hi = 0.0f;
            for (int run = 0; run < numPhases * roomsPerPhase; ++run)
            {
                const int ph = run % numPhases;
                const double phase = ph * (1000.0 / 15.0) / numPhases;
                Room room;
                room.rtSeconds = rt;
                if (sharp)
                {
                    room.directMs = 1.0;
                    room.directDb = 20.0;
                    room.tailDb = -40.0;   // the direct sound well clear of full scale
                }
                if (hasDrr)
                {
                    room.setDirectToReverberantDb (directToReverberantDb);
                    room.tailDb = -14.0 - room.directDb;   // the direct sound loud and clear of full scale
                }
                room.tailGapMs = gapMs;
                room.flutterMs = flutterMs;
                room.flutterShare = flutterShare;
                room.lateRtSeconds = lateTimes > 0.0 ? lateTimes * rt : 0.0;
                room.lateBelowDb = lateBelowDb;
                room.reflectionMs = reflectionMs;
                room.reflectionBelowDb = reflectionBelowDb;
                if (spacing > 0.0)
                    room.spaceClaps (spacing);
                if (samplePeak)
                    room.setSamplePeakAboveNoise (snrs[s]);
                else
                    room.setPeakAboveNoise (snrs[s]);
                if (noiseChangeDb != 0.0)
                {
                    room.noiseChangeAt = 2.3;   // from just after the quiet phase on
                    room.noiseChangeDb = noiseChangeDb;
                }
                room.shiftClaps (phase / 6.0);
                room.seed = (unsigned) (rt * 1000.0 + snrs[s] * 7.0 + ph) + (unsigned) (run / numPhases) * 7919u;
                room.pinkNoise = pink;
                const auto r = coloured ? runDevicePath (generatedroom::colouredRoomLike (room), phase)
                                        : (mixerPath ? runMixerPath (room, phase) : runDevicePath (room, phase));
                auto& t = totals[s];
                ++t.total;
                if (r.outcome != VenueCalibration::Outcome::succeeded || r.measurement.refused)
                {
                    ++refused;
                    ++t.refused;
                    if (detail)
                    {
                        std::fprintf (stderr, "RT %.2f SNR %.0f phase %d seed %u: refused: %s\n", rt, snrs[s], ph, room.seed,
                                      (r.outcome != VenueCalibration::Outcome::succeeded ? r.status : r.measurement.message).toRawUTF8());
                        for (const auto& clap : r.measurement.claps)
                            std::fprintf (stderr, "    clap: problem %d\n", (int) clap.problem);
                    }
                    continue;
                }
                // A room drier than 0.15 s is stored at that floor, one livelier than 4.5 s at that ceiling.
                double expected = juce::jlimit (0.15, 4.5, rt);
                if (shaped)
                {
                    // The nearest time between the noiseless T20 and T30, each held to the limits.
                    const double lo = juce::jlimit (0.15, 4.5, std::min (truth.t20, truth.t30));
                    const double hi = juce::jlimit (0.15, 4.5, std::max (truth.t20, truth.t30));
                    expected = juce::jlimit (lo, hi, (double) r.measurement.venue.estimatedRt60Seconds);
                }
                const double error = (r.measurement.venue.estimatedRt60Seconds - expected) / expected;
                const float confidence = r.measurement.venue.confidence;
                worst = std::max (worst, std::abs (error));
                t.worst = std::max (t.worst, std::abs (error));
                t.within10 += std::abs (error) <= 0.10 ? 1 : 0;
                t.wrongGood += std::abs (error) > 0.10 && confidence >= 0.58f ? 1 : 0;
                if (std::abs (error) > generatedroom::errorAllowedFor (confidence))
                {
                    ++beyond;
                    ++t.beyondWord;
                }
                lo = std::min (lo, confidence);
                hi = std::max (hi, confidence);
                if (detail)
                {
                    std::fprintf (stderr, "RT %.2f SNR %.0f phase %d seed %u: %.3f s (%+.1f %%) confidence %.2f%s%s\n", rt, snrs[s], ph, room.seed,
                                  r.measurement.venue.estimatedRt60Seconds, 100.0 * error, confidence,
                                  r.measurement.note.isEmpty() ? "" : " note: ", r.measurement.note.toRawUTF8());
                    for (const auto& clap : r.measurement.claps)
                        std::fprintf (stderr, "    clap: problem %d rt %.3f range %.1f margin %.1f span %d straight %.2f noise %.1f fluct %.2f rough %.2f\n",
                                      (int) clap.problem, clap.rt60Seconds, clap.rangeDb, clap.marginDb, clap.spanDb, clap.straightness, clap.noiseDb, clap.noiseFluctuation, clap.roughnessDb);
                }
            }
            char cell[40];
            if (refused == numPhases * roomsPerPhase)
                std::snprintf (cell, sizeof (cell), "refused");
            else
                std::snprintf (cell, sizeof (cell), "%5.1f%% R%d %c-%c%s", 100.0 * worst, refused, word (lo), word (hi),
                               beyond > 0 ? "*" : "");
            std::printf ("  %-17s", cell);
        }
        std::printf ("\n");
    }
    std::printf ("\n");
    for (size_t s = 0; s < snrs.size(); ++s)
        std::printf ("%2.0f dB: %d of %d within 10 %%, %d refused, worst %.1f %%, more than 10 %% off yet Good or High: %d, "
                     "beyond what the word allows: %d\n",
                     snrs[s], totals[s].within10, totals[s].total, totals[s].refused, 100.0 * totals[s].worst, totals[s].wrongGood,
                     totals[s].beyondWord);
    return 0;
}
