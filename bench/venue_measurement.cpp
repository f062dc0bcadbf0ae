// Prints how the venue calibration measures generated rooms of known reverberation time, fed
// through the capture object in 512-sample blocks and stepped by the window's 66.7 ms timer at
// several phases (and, for the XR/MR path, as 50 ms analyser frames of the same rooms): the
// error, whether it was refused, and the confidence, over RT60 x decay above the noise x tick
// phase.
#include "venue/GeneratedRoom.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

int main (int argc, char** argv)
{
    using namespace generatedroom;
    const bool mixerPath = argc > 1 && std::strcmp (argv[1], "--mixer") == 0;
    const double rts[] = { 0.3, 0.35, 0.5, 0.7, 0.9, 1.2, 1.6, 2.0, 2.5, 2.8, 3.0 };
    const double ranges[] = { 45.0, 35.0, 19.0 };
    const double phases[] = { 0.0, 11.0, 22.0, 33.0, 44.0, 55.0 };

    std::printf ("%s path: RT60 x decay above the noise x tick phase (0-55 ms)\n", mixerPath ? "XR/MR analyser" : "device");
    std::printf ("%-6s %-6s  %-58s %s\n", "RT s", "range", "error % per phase (R = refused)", "confidence / spread");
    for (const double range : ranges)
    {
        int within5 = 0, within10 = 0, refused = 0, total = 0, wrongHigh = 0;
        double worst = 0.0;
        for (const double rt : rts)
        {
            char line[256] = {};
            double lo = 1.0e9, hi = -1.0e9, confidenceSum = 0.0;
            int measured = 0;
            for (const double phase : phases)
            {
                Room room;
                room.rtSeconds = rt;
                room.noiseBelowDb = range;
                room.seed = (unsigned) (rt * 1000.0 + range);   // the same room at every phase
                const auto r = mixerPath ? runMixerPath (room, phase) : runDevicePath (room, phase);
                ++total;
                char cell[32];
                if (r.outcome != VenueCalibration::Outcome::succeeded || r.measurement.refused)
                {
                    ++refused;
                    std::snprintf (cell, sizeof (cell), "%7s", "R");
                }
                else
                {
                    const double error = (r.measurement.venue.estimatedRt60Seconds - rt) / rt;
                    within5 += std::abs (error) <= 0.05 ? 1 : 0;
                    within10 += std::abs (error) <= 0.10 ? 1 : 0;
                    wrongHigh += std::abs (error) > 0.10 && r.measurement.venue.confidence >= 0.82f ? 1 : 0;
                    worst = std::max (worst, std::abs (error));
                    lo = std::min (lo, error);
                    hi = std::max (hi, error);
                    confidenceSum += r.measurement.venue.confidence;
                    ++measured;
                    std::snprintf (cell, sizeof (cell), "%+7.1f", 100.0 * error);
                }
                std::strncat (line, cell, sizeof (line) - std::strlen (line) - 1);
            }
            if (measured > 0)
                std::printf ("%-6.2f %-4.0fdB %s   %.2f / %.1f %%\n", rt, range, line, confidenceSum / measured, 100.0 * (hi - lo));
            else
                std::printf ("%-6.2f %-4.0fdB %s   refused\n", rt, range, line);
        }
        std::printf ("  %.0f dB: %d of %d within 5 %%, %d within 10 %%, %d refused, worst %.1f %%, wrong by more than 10 %% with High: %d\n\n",
                     range, within5, total, within10, refused, 100.0 * worst, wrongHigh);
    }
    return 0;
}
