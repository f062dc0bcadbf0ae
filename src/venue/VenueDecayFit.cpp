#include "venue/VenueDecayFit.h"

#include "dsp/MeasurementCapture.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double levelWindowMs = 50.0;
    // The end of a decay is its last tailWindowMs, judged against the tailWindowMs before it.
    constexpr double tailWindowMs = 450.0;
    // A level that falls less than this from the tail's top to the end of the listening does
    // not fall at all.
    constexpr double minimumFallDb = 1.0;
    // A decay slower than this (3 dB a second) is no room, but a sound held on.
    constexpr double slowestDecayRt60 = 20.0;
    constexpr double longestDecayMs = 60000.0;
    // How far the curve of a smooth decay strays from the line through its span, dB.
    constexpr float roughDecayDb = 0.3f;
    // How far a decay that bends steadily (a coupled space) strays from a parabola through its
    // span, dB; a flutter echo's steps stray further from any smooth curve.
    constexpr double bendingDecayDb = 0.2;
    // The direct sound and the dip before a tail that starts a while after it are over this long
    // after the clap's loudest reading.
    constexpr double longestDipMs = 40.0;
    // A decay's flat end that the level before its clap stood within sameNoiseDb of, or rose
    // towards from up to spinUpDb under it (a fan spinning up), is the noise that stood there.
    constexpr double sameNoiseDb = 3.0, spinUpDb = 6.0;
    // A noise this many times the quiet room's (6 dB over it) rose since the quiet.
    constexpr double risenNoise = 4.0;
    // Such an end is the noise though its level strays (a rumble's does), when that noise rose
    // since the quiet and the decay fell fellToTheEndDb or more and came within tailReachedDb of
    // it long before its end.
    constexpr double fellToTheEndDb = 10.0, tailReachedDb = 1.5;
    // A decay that fell this far under where it ends, once it had reached that level, was over
    // before what it ends on came in.
    constexpr double endedUnderItDb = 6.0;
    // How far above a noise that rose since the quiet (a fan) a span must end: its stray is
    // the fan's, not the quiet room's.
    constexpr double risenNoiseSpanMarginDb = 5.0;

    double toPower (double db) { return std::pow (10.0, db / 10.0); }
    double toDb (double power) { return measurementPowerDb (power); }

    using LineFit = VenueLineFit;

    // Mean power of the frames whose time lies in [from, to); 0 and count 0 when none.
    double meanPower (const std::vector<double>& t, const std::vector<double>& e, double from, double to, int& count)
    {
        double sum = 0.0;
        count = 0;
        for (size_t i = 0; i < t.size(); ++i)
            if (t[i] >= from && t[i] < to)
            {
                sum += e[i];
                ++count;
            }
        return count > 0 ? sum / count : 0.0;
    }

    // First time the curve falls to level (dB), interpolated between readings; < 0 when never.
    double crossingTime (const std::vector<double>& t, const std::vector<double>& curveDb, size_t from, size_t to, double level)
    {
        for (size_t i = from + 1; i <= to && i < curveDb.size(); ++i)
            if (curveDb[i] <= level)
            {
                const double a = curveDb[i - 1], b = curveDb[i];
                const double f = a > b ? juce::jlimit (0.0, 1.0, (a - level) / (a - b)) : 1.0;
                return t[i - 1] + f * (t[i] - t[i - 1]);
            }
        return -1.0;
    }

    // Readings gathered into intervals of widthMs from the first one on: each interval's mean
    // power at the mean middle of its readings. A reading holds the time from its start to the
    // next one's, as the integration below counts it, so a line through the intervals says what
    // that integration misses beyond its end even when the readings are 50 ms apart.
    struct Interval
    {
        double timeMs = 0.0;
        double power = 0.0;
    };

    std::vector<Interval> intervalsFrom (const std::vector<double>& t, const std::vector<double>& dt,
                                         const std::vector<double>& e, size_t from, size_t to, double widthMs)
    {
        std::vector<Interval> result;
        const double origin = t[from];
        for (size_t i = from; i < to;)
        {
            const double binEnd = origin + (std::floor ((t[i] - origin) / widthMs) + 1.0) * widthMs;
            double sumT = 0.0, sumE = 0.0;
            int count = 0;
            do
            {
                sumT += t[i] + 0.5 * dt[i];
                sumE += e[i];
                ++count;
                ++i;
            } while (i < to && t[i] < binEnd);
            result.push_back ({ sumT / count, sumE / count });
        }
        return result;
    }

    // A line in dB through the decay's intervals after the first (which holds the clap): those
    // from 5 dB under the peak down to bottomDb, with the noise taken out, up to the first
    // interval under stopDb once the line has begun (a dip between the direct sound and the tail
    // does not end it) and, once it holds six, none after untilMs.
    LineFit decayLine (const std::vector<Interval>& intervals, double peakDb, double noise, double bottomDb, double stopDb,
                       double untilMs = 1.0e18)
    {
        LineFit line;
        for (size_t k = 1; k < intervals.size() && (intervals[k].timeMs <= untilMs || line.n < 6); ++k)
        {
            const double db = toDb (intervals[k].power);
            if (db < stopDb && line.n > 0)
                break;
            if (db > peakDb - 5.0 || db < bottomDb || intervals[k].power <= noise)
                continue;
            // A tail that starts a while after the direct sound is still rising through an
            // interval that holds part of the dip before it: the line begins with the louder next
            // one, or that dip would flatten it.
            if (line.n == 0 && k + 1 < intervals.size() && intervals[k + 1].power > intervals[k].power)
                continue;
            line.add (intervals[k].timeMs, toDb (intervals[k].power - noise));
        }
        return line;
    }

    // How far the room noise's level over 50 ms strays from its mean, relative to it: white noise
    // holds many independent fluctuations in 50 ms, a noise whose power lies low (pink-ish) few.
    double noiseFluctuationOver (const std::vector<double>& t, const std::vector<double>& e, double fromMs, double noise)
    {
        if (! (noise > 0.0))
            return 0.0;
        std::vector<double> means;
        for (size_t i = 0; i < t.size();)
        {
            if (t[i] < fromMs)
            {
                ++i;
                continue;
            }
            const double blockEnd = t[i] + levelWindowMs;
            double sum = e[i++];
            int count = 1;
            for (; i < t.size() && t[i] < blockEnd; ++i, ++count)
                sum += e[i];
            means.push_back (sum / count);
        }
        if (means.size() < 3)
            return 0.0;
        double spread = 0.0, mean = 0.0;
        for (const auto m : means)
            mean += m / (double) means.size();
        for (const auto m : means)
            spread += (m - mean) * (m - mean) / ((double) means.size() - 1.0);
        return std::sqrt (spread) / noise;
    }

    double medianStepMs (const std::vector<double>& t)
    {
        std::vector<double> steps;
        for (size_t i = 1; i < t.size(); ++i)
            steps.push_back (t[i] - t[i - 1]);
        if (steps.empty())
            return 10.0;
        std::sort (steps.begin(), steps.end());
        const auto n = steps.size();
        // In single precision, as the steps always were.
        return n % 2 == 1 ? (double) (float) steps[n / 2] : (double) (0.5f * ((float) steps[n / 2 - 1] + (float) steps[n / 2]));
    }

    bool usableLine (const LineFit& l) { return l.n >= 2 && l.valid() && l.slope() < -1.0e-4; }

    // A least-squares parabola y = a + b x + c x^2 through points, x taken from their mean.
    struct Parabola
    {
        double xMean = 0.0, a = 0.0, b = 0.0, c = 0.0;
        bool valid = false;
        double at (double x) const { const double u = x - xMean; return a + b * u + c * u * u; }
    };

    Parabola parabolaThrough (const std::vector<double>& x, const std::vector<double>& y)
    {
        Parabola q;
        const auto n = x.size();
        if (n < 4)
            return q;
        for (const auto v : x)
            q.xMean += v / (double) n;
        double s2 = 0.0, s3 = 0.0, s4 = 0.0, sy = 0.0, sxy = 0.0, sx2y = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            const double u = x[i] - q.xMean, u2 = u * u;
            s2 += u2;
            s3 += u2 * u;
            s4 += u2 * u2;
            sy += y[i];
            sxy += u * y[i];
            sx2y += u2 * y[i];
        }
        // Normal equations with sum(u) = 0: [n 0 s2; 0 s2 s3; s2 s3 s4] (a b c) = (sy sxy sx2y), by
        // Cramer's rule.
        const double m = (double) n;
        const double det = m * (s2 * s4 - s3 * s3) - s2 * s2 * s2;
        if (! (std::abs (det) > 1.0e-9 * std::max (1.0e-30, m * s2 * s4)))
            return q;
        q.a = (sy * (s2 * s4 - s3 * s3) + s2 * (sxy * s3 - s2 * sx2y)) / det;
        q.b = (m * (sxy * s4 - s3 * sx2y) + sy * s2 * s3 - s2 * s2 * sxy) / det;
        q.c = (m * (s2 * sx2y - s3 * sxy) - sy * s2 * s2) / det;
        q.valid = true;
        return q;
    }

    // One clap's decay as it is read, step by step: the readings as powers from the clap's
    // loudest reading on, the room noise and a line through the decay above it, the curve
    // integrated backwards from where they meet, the span of that curve that is timed, and its
    // slope. Each step leaves what it found in the members and a problem in fit when the decay
    // cannot be read.
    class ClapDecayReading
    {
    public:
        ClapDecayReading (const std::vector<double>& timesMs, const std::vector<float>& levelsDb, size_t count, double noisePower,
                          double noiseBeforePower, double noiseAfterPower)
            : n (count), quietNoise (std::max (noisePower, 0.0)), noisePower (noisePower),
              noiseBefore (std::max (noiseBeforePower, 0.0)), noiseAfter (std::max (noiseAfterPower, 0.0))
        {
            t.assign (timesMs.begin(), timesMs.begin() + (std::ptrdiff_t) n);
            e.resize (n);
            for (size_t i = 0; i < n; ++i)
                e[i] = std::isfinite (levelsDb[i]) ? toPower (levelsDb[i]) : 0.0;
        }

        // A decay too little of which stands above a noise that rose since the quiet (a fan) is
        // refused for the noise.
        VenueDecayFit read()
        {
            auto read = readTheDecay();
            if (read.problem == VenueDecayProblem::tooLittleRange && read.floorRose)
                read.problem = VenueDecayProblem::levelStays;
            return read;
        }

    private:
        VenueDecayFit readTheDecay()
        {
            findTheClap();
            cutAtASecondSound();
            if (n < 5)
                return fit;
            if (levelStaysUp())
                return fit;
            meetTheNoise();
            if (! integrateBackwards())
                return fit;
            if (! findWhereTheSpanStarts())
                return fit;
            if (! chooseTheSpan())
                return fit;
            if (fit.usable())   // a hall too slow for a span, timed by its line
                return fit;
            const double rt = -60.0 / slopeOverTheSpan() / 1000.0;
            if (cutOffOrHeldOn (rt))
                return fit;
            fit.rt60Seconds = (float) rt;
            fit.problem = VenueDecayProblem::none;
            return fit;
        }

        // The mean level of reading i and those within widthMs after it (ahead) or before it, back
        // to the reading after the clap's: a hall's tail may start 10-30 ms after the direct sound,
        // and what lies in that dip is no level of the decay.
        double windowDb (size_t i, double widthMs, bool ahead) const
        {
            double sum = e[i];
            int count = 1;
            if (ahead)
                for (size_t j = i + 1; j < n && t[j] - t[i] < widthMs; ++j, ++count)
                    sum += e[j];
            else
                for (size_t j = i; j-- > p + 1 && t[i] - t[j] < widthMs; ++count)
                    sum += e[j];
            return toDb (sum / count);
        }

        double windowMeanDb (size_t i) const { return windowDb (i, levelWindowMs, false); }

        // The clap: the first loudest reading in the first 420 ms.
        void findTheClap()
        {
            p = 0;
            for (size_t i = 0; i < n && t[i] <= 420.0; ++i)
                if (e[i] > e[p])
                    p = i;
            peakDb = toDb (e[p]);
        }

        // A second sound late in the decay (the next clap, a door) ends it where it starts: the
        // level 15 dB above its quietest since the clap, a second or more after it. Earlier than
        // that there is too little decay left to read, and the whole is judged as it is. A decay
        // that falls, however slowly and from whatever it started on, never rises like that.
        void cutAtASecondSound()
        {
            double quietestDb = peakDb;
            for (size_t i = p + 1; i < n; ++i)
            {
                if (t[i] - t[p] < levelWindowMs)
                    continue;   // the window still reaches back into the clap
                const double levelDb = windowMeanDb (i);
                if (i > p + 2 && levelDb > quietestDb + 15.0 && t[i] - t[p] >= 1000.0)
                {
                    // Cut where the window that rose starts.
                    size_t from = i;
                    while (from > p + 1 && t[i] - t[from - 1] < levelWindowMs)
                        --from;
                    n = std::max (from, p + 1);
                    t.resize (n);
                    e.resize (n);
                    break;
                }
                quietestDb = std::min (quietestDb, levelDb);
            }
        }

        // The end of the decay: the last 450 ms (from 1.5 s on), and the 450 ms before it. A level
        // that stays up (10 dB above the quiet room, or within 10 dB of the clap when the room was
        // not measured) and does not fall from the top of the tail (the loudest level over 50 ms
        // within 50-350 ms of the clap's reading, clear of the clap itself) to the end: flat or
        // rising, it is something that started with the clap and stays (a fan, music), and said so
        // when the room's noise is known. When all of that lies 25 dB under the clap, the decay (or
        // none) was all before it.
        bool levelStaysUp()
        {
            tLast = t[n - 1];
            tailFrom = std::max (tLast - tailWindowMs, std::min (1500.0, tLast - 1.0));
            int tailCount = 0, beforeCount = 0;
            tailPower = meanPower (t, e, tailFrom, tLast + 1.0, tailCount);
            const double beforePower = meanPower (t, e, tailFrom - tailWindowMs, tailFrom, beforeCount);
            tailFlat = tailCount > 0 && beforeCount > 0 && std::abs (toDb (tailPower) - toDb (beforePower)) < 1.5;

            double headDb = -150.0;
            for (size_t i = p + 1; i < n && t[i] - t[p] <= 350.0; ++i)
                if (t[i] - t[p] >= 2.0 * levelWindowMs)
                    headDb = std::max (headDb, windowMeanDb (i));
            aboveQuietRoom = noisePower > 0.0 && toDb (tailPower) > toDb (noisePower) + 10.0;
            const bool staysUp = noisePower > 0.0 ? aboveQuietRoom : toDb (tailPower) > peakDb - 10.0;
            if (tailCount == 0 || (staysUp && headDb > peakDb - 25.0 && headDb - toDb (tailPower) < minimumFallDb))
            {
                fit.problem = aboveQuietRoom ? VenueDecayProblem::levelStays : VenueDecayProblem::neverFalls;
                return true;
            }
            return false;
        }

        // A line through the decay's intervals above the floor. clearOfNoise: the second line only
        // as far as the first says the decay stands 5 dB above the noise (once it has six
        // intervals).
        LineFit decayLineAbove (double floor, bool clearOfNoise) const
        {
            const double floorDb = toDb (floor);
            const double stopDb = floor > 0.0 ? floorDb + 1.0 : -1.0e9;
            auto first = decayLine (firstIntervals, peakDb, floor, floor > 0.0 ? floorDb + 6.0 : peakDb - 60.0, stopDb);
            double widthMs = firstWidthMs, untilMs = 1.0e18;
            if (first.n >= 2 && first.valid() && first.slope() < 0.0)
            {
                widthMs = juce::jlimit (stepMs, std::max (stepMs, 40.0), -10.0 / first.slope() / 5.0);
                if (clearOfNoise && floor > 0.0)
                    untilMs = (floorDb + 5.0 - first.intercept()) / first.slope();
            }
            return decayLine (intervalsFrom (t, dt, e, p, n, widthMs), peakDb, floor, floor > 0.0 ? floorDb + 2.0 : peakDb - 60.0,
                              stopDb, untilMs);
        }

        // Where the decay meets the noise, Lundeby's way: a first line through the decay in
        // intervals of 10 ms (or the readings' own), which sets intervals of about a fifth of the
        // time the decay takes to fall 10 dB, and a second line through those, with the noise
        // taken out, down to 2 dB above the noise. The noise is then measured again at the end of
        // the decay, less what the line says the decay still adds there, until it settles: a room
        // whose noise changed since the quiet phase (a crowd arriving, a fan) is read against its
        // noise of the moment, which taking out the wrong noise would lengthen or shorten. The
        // floor to start from: the end of the decay when it sits flat (the decay is over and that
        // is the room's noise now), else the quiet room's noise. A flat end 10 dB above the quiet
        // room is a sound held on, not the noise, unless the level before the clap stood where it
        // ends: then it was there before the clap (a fan switched on since the quiet) and is the
        // noise of that moment. So is a level that stood before the next clap, where the decay
        // fell into it and stayed: a fan switched on during the decay.
        void meetTheNoise()
        {
            dt.assign (n, 0.0);
            for (size_t i = 0; i + 1 < n; ++i)
                dt[i] = std::max (t[i + 1] - t[i], 0.0);
            dt[n - 1] = n >= 2 ? dt[n - 2] : 0.0;

            const double rose = toDb (tailPower) - toDb (noiseBefore);
            const bool thereBefore = noiseBefore > 0.0 && rose >= -sameNoiseDb && rose <= spinUpDb;
            const bool risenBefore = quietNoise > 0.0 && noiseBefore > risenNoise * quietNoise;
            const double standsAfter = toDb (tailPower) - toDb (noiseAfter);
            const bool cameInDuring = noiseAfter > 0.0 && quietNoise > 0.0 && noiseAfter > risenNoise * quietNoise
                                   && std::abs (standsAfter) <= sameNoiseDb;
            const bool tailIsNoise = ((tailFlat || (thereBefore && risenBefore && fellToTheEndEarly()))
                                      && (! aboveQuietRoom || thereBefore))
                                  || (cameInDuring && fellToTheEndEarly() && stayedAtTheEnd());
            noiseOfTheMoment = tailIsNoise && aboveQuietRoom;
            noise = tailIsNoise ? tailPower : quietNoise;
            noiseKnown = noise > 0.0;

            stepMs = std::max (medianStepMs (t), 1.0e-3);
            firstWidthMs = std::max (10.0, stepMs);
            firstIntervals = intervalsFrom (t, dt, e, p, n, firstWidthMs);   // the same for every floor

            line = decayLineAbove (noise, false);
            double noiseFrom = -1.0;
            for (int pass = 0; pass < 8 && noiseKnown && usableLine (line); ++pass)
            {
                // The readings from 5 dB of decay under the noise on, and the last 200 ms at least;
                // what the line says the decay still adds there is taken out of them.
                const double crossing = (toDb (noise) - line.intercept()) / line.slope();
                const double from = std::max (std::min (crossing - 5.0 / line.slope(), tLast - 200.0), t[p] + dt[p]);
                double measured = 0.0, decay = 0.0;
                int count = 0;
                for (size_t i = p; i < n; ++i)
                    if (t[i] >= from)
                    {
                        measured += e[i];
                        decay += toPower (line.intercept() + line.slope() * (t[i] + 0.5 * dt[i]));
                        ++count;
                    }
                if (count == 0 || ! (measured > 0.0) || decay > 0.5 * measured)
                    break;
                const double again = (measured - decay) / count;
                const bool settled = std::abs (again / noise - 1.0) < 0.005;
                noise = again;
                noiseFrom = from;
                line = decayLineAbove (noise, false);
                if (settled)
                    break;
            }
            lineUsable = usableLine (line);
            noiseDb = toDb (noise);
            {
                // The noise alone: what the line says the decay still adds taken out.
                std::vector<double> alone (e);
                if (lineUsable)
                    for (size_t i = 0; i < n; ++i)
                        alone[i] -= toPower (line.intercept() + line.slope() * (t[i] + 0.5 * dt[i]));
                fit.noiseFluctuation = (float) noiseFluctuationOver (t, alone, noiseFrom >= 0.0 ? noiseFrom : tailFrom, noise);
            }
            fit.noiseDb = (float) noiseDb;
            fit.floorRose = quietNoise > 0.0 && noise > risenNoise * quietNoise;
        }

        // The decay fell to where it ends long before the end: its level over 50 ms came within
        // tailReachedDb of the end's by the start of the tailWindowMs before it. What follows is
        // the noise it fell into, however far a rumble's level strays there; a hall's tail still
        // falls then.
        bool fellToTheEndEarly() const
        {
            if (peakDb - toDb (tailPower) < fellToTheEndDb)
                return false;
            const auto reached = reachesTheEnd();
            return reached < n && t[reached] <= tailFrom - tailWindowMs;
        }

        // The first reading whose level over 50 ms comes within tailReachedDb of the end's; n when
        // none does.
        size_t reachesTheEnd() const
        {
            const double tailDb = toDb (tailPower);
            for (size_t i = p + 1; i < n; ++i)
                if (t[i] - t[p] >= levelWindowMs && windowMeanDb (i) <= tailDb + tailReachedDb)
                    return i;
            return n;
        }

        // Once the decay reached where it ends, it never fell endedUnderItDb under it: it fell into
        // what it ends on, rather than dying away before that came in.
        bool stayedAtTheEnd() const
        {
            const double tailDb = toDb (tailPower);
            for (auto i = reachesTheEnd(); i < n; ++i)
                if (windowMeanDb (i) < tailDb - endedUnderItDb)
                    return false;
            return true;
        }

        // Integrate (the noise taken out) back from where the line meets the noise, or from the
        // last reading, plus what the line says the decay holds beyond that point. False (no
        // tail) when nothing stands above the noise.
        bool integrateBackwards()
        {
            double tEnd = tLast + dt[n - 1];
            if (lineUsable && noiseKnown)
                tEnd = juce::jlimit (t[p] + dt[p], tEnd, (noiseDb - line.intercept()) / line.slope());
            else if (noiseKnown)
                for (size_t i = p + 1; i + 1 < n; ++i)
                    if ((e[i - 1] + e[i] + e[i + 1]) / 3.0 <= noise * toPower (3.0))
                    {
                        tEnd = t[i];
                        break;
                    }
            end = p;
            while (end + 1 < n && t[end + 1] < tEnd)
                ++end;

            double correction = 0.0;
            if (lineUsable)
            {
                // What a line says the decay holds beyond tEnd: e(t) ~ exp(-t / tau), tau in ms.
                const auto beyondEnd = [tEnd] (const LineFit& l)
                { return toPower (l.intercept() + l.slope() * tEnd) * 10.0 / (l.slope() * -std::log (10.0)); };
                correction = beyondEnd (line);
                // The energy beyond that point from a line that stops clear of the noise, where
                // that falls faster: down near the noise, the intervals that count are those the
                // noise happened to lift over the line's bottom (the ones it pulled under are left
                // out), which flattens the line and makes what it adds at the end of the curve too
                // much, reading a room heard 10-15 dB above its noise 5-10 % long. A flatter one is
                // the scatter of its shorter reach.
                const auto clear = decayLineAbove (noise, true);
                if (usableLine (clear) && clear.slope() < line.slope())
                    correction = beyondEnd (clear);
            }

            std::vector<double> curve (n, 0.0);
            double sum = correction;
            for (size_t i = end + 1; i-- > p;)
            {
                sum += (e[i] - noise) * std::min (dt[i], std::max (tEnd - t[i], 0.0));
                curve[i] = sum;
            }
            if (! (curve[p] > 0.0))
            {
                fit.problem = VenueDecayProblem::noTail;
                return false;
            }
            curveDb.assign (n, -150.0);
            for (size_t i = p; i <= end; ++i)
                curveDb[i] = curve[i] > 0.0 ? 10.0 * std::log10 (curve[i] / curve[p]) : -150.0;
            return true;
        }

        // The span starts at the first reading 5 dB down (not an interpolated -5 dB: the stretch
        // from the peak reading holds the clap's onset and is no part of the decay). Where the
        // direct sound stands over a tail that starts a while after it, the curve lies flat over
        // the dip between them: the span starts where the tail does, with no level within the next
        // 60 ms rising more than 6 dB over the lowest before it (what a decay, however it
        // fluctuates, never does). A direct sound that holds most of the energy takes the curve
        // 5 dB down before it ends: a span starting there would count the dip after it as decay.
        // Only the dip: a flutter echo rises as far over the tail between its reflections all
        // through the decay. False when not even 5 dB of it was read.
        bool findWhereTheSpanStarts()
        {
            first5 = p;
            while (first5 <= end && curveDb[first5] > -5.0)
                ++first5;
            // Still 10 dB above the noise when the listening ends: the decay was not heard out.
            stillAboveNoise = noiseKnown && toDb (tailPower) > noiseDb + 10.0;
            if (first5 > end)
            {
                // Not even 5 dB of it: a sound held on, or a decay lost in the noise.
                fit.problem = stillAboveNoise ? VenueDecayProblem::neverFalls : VenueDecayProblem::tooLittleRange;
                return false;
            }
            const auto levelAheadDb = [this] (size_t i) { return windowDb (i, 10.0, true); };
            while (first5 < end && t[first5] - t[p] < longestDipMs)
            {
                double lowest = levelAheadDb (first5);
                bool rises = false;
                for (size_t j = first5 + 1; j <= end && t[j] - t[first5] <= 60.0 && ! rises; ++j)
                {
                    const double level = levelAheadDb (j);
                    rises = level > lowest + 6.0;
                    lowest = std::min (lowest, level);
                }
                if (! rises)
                    break;
                ++first5;
            }
            top = curveDb[first5];
            t0 = t[first5];
            fit.rangeDb = (float) aboveNoiseDb (t0, peakDb - noiseDb);
            return true;
        }

        // How far the decay stands above the noise at a time: from the line; with no line, the
        // span's end counts as at the noise.
        double aboveNoiseDb (double ms, double withoutLine) const
        {
            if (! noiseKnown)
                return 60.0;
            return lineUsable ? std::min (line.intercept() + line.slope() * ms - noiseDb, 60.0) : withoutLine;
        }

        // The span runs 20 dB from its start (T20), or 10 (T10), interpolated between readings;
        // it must end where the decay still stands above the noise. A span that ends within 1 dB
        // of the noise reads long and scatters (the noise left in it is as large as the decay
        // there): it is no reading of the room, but its shape still tells a sound cut off from a
        // decay. With no span, a decay still far above the noise when the listening ends is timed
        // by its line (the fit then usable). False when the decay cannot be read.
        bool chooseTheSpan()
        {
            int span = 0;
            for (int tried = 20; tried >= 10 && (span == 0 || marginal); tried -= 10)
            {
                const double mid = crossingTime (t, curveDb, first5, end, top - tried / 2.0);
                const double bottom = crossingTime (t, curveDb, first5, end, top - tried);
                const double margin = aboveNoiseDb (bottom, 0.0);
                if (! (mid > t0 && bottom > mid && margin >= 0.0))
                    continue;
                // Against a noise that stood before the clap, far above the quiet room, a span
                // must end above it by the line through the decay.
                if (noiseOfTheMoment && (! lineUsable || fit.rangeDb < tried))
                    continue;
                // With no line through the decay its end counts as at the noise, as it always has.
                const bool closeToNoise = lineUsable && margin < (fit.floorRose ? risenNoiseSpanMarginDb : minimumSpanMarginDb);
                if (span == 0 || ! closeToNoise)
                {
                    span = tried;
                    tMid = mid;
                    tBottom = bottom;
                    fit.marginDb = (float) margin;
                    marginal = closeToNoise;
                }
            }
            if (span == 0)
                return timeAHallTooSlowForASpan();
            fit.spanDb = span;
            timedBottom = tBottom;
            return true;
        }

        // Everything after the clap's first readings lies 25 dB under it: no decay at all. A decay
        // still far above the noise when the listening ends, falling too slowly to span 10 dB: a
        // hall livelier than any span can read, timed by the line through its whole decay. One
        // slower than any room is a sound held on.
        bool timeAHallTooSlowForASpan()
        {
            if (top <= -25.0)
            {
                fit.problem = VenueDecayProblem::noTail;
                return false;
            }
            if (! stillAboveNoise)
            {
                fit.problem = VenueDecayProblem::tooLittleRange;
                return false;
            }
            const double lineRt = lineUsable ? -60.0 / line.slope() / 1000.0 : 0.0;
            if (! (lineRt > 0.0 && lineRt <= slowestDecayRt60))
            {
                fit.problem = VenueDecayProblem::neverFalls;
                return false;
            }
            const double fell = top - curveDb[end];
            const double half = crossingTime (t, curveDb, first5, end, top - fell / 2.0);
            const double halfBend = half > t0 ? std::abs ((half - t0) / std::max (t[end] - half, 1.0e-9) - 1.0) : 1.0;
            fit.spanDb = (int) std::floor (std::max (fell, 0.0));
            fit.marginDb = (float) aboveNoiseDb (t[end], 0.0);
            fit.straightness = (float) juce::jlimit (0.0, 1.0, 1.0 - std::max (halfBend - 0.05, 0.0) / 0.3);
            fit.rt60Seconds = (float) lineRt;
            fit.problem = VenueDecayProblem::none;
            return true;
        }

        // A line through the curve's readings from the span's start to bottomMs.
        LineFit curveLineTo (double bottomMs) const
        {
            LineFit l;
            for (size_t i = first5; i <= end && t[i] <= bottomMs; ++i)
                l.add (t[i], curveDb[i]);
            return l;
        }

        // The slope over the span (dB per ms): a line through the curve's readings, or the
        // crossings when the span holds too few readings. A decay that falls in steps is timed over
        // as many of them as lie clear of the noise.
        double slopeOverTheSpan()
        {
            const auto span = fit.spanDb;
            const auto slopeLine = curveLineTo (tBottom);
            spanReadings = (int) slopeLine.n;
            double slope = -(double) span / (tBottom - t0);
            if (! (slopeLine.n >= 4 && slopeLine.valid()))
                return slope;
            slope = slopeLine.slope();
            double sq = 0.0;
            for (size_t i = first5; i <= end && t[i] <= tBottom; ++i)
            {
                const double d = curveDb[i] - (slopeLine.intercept() + slope * t[i]);
                sq += d * d;
            }
            fit.roughnessDb = (float) std::sqrt (sq / slopeLine.n);
            // A curve that strays from its line may fall in steps, or bend: each stretch slower
            // (or faster) than the one before, as a coupled space's does. Only steps are timed
            // over the longer span; a bend would carry it into the later, slower decay while the
            // word still judged the T20.
            const auto bend = parabolaOverTheSpan();
            stepped = fit.roughnessDb > roughDecayDb && ! (bend.valid && bend.strayDb <= bendingDecayDb);
            if (span < 20)
                return slope;
            if (stepped)
                return slopeOverSteps (slope);
            if (bend.valid)
                fit.bendShare = (float) juce::jlimit (0.0, 1.0, std::abs (timeOverThirtyDb (bend.curve) / (-60.0 / slope) - 1.0));
            return slope;
        }

        struct SpanParabola
        {
            Parabola curve;
            double strayDb = 0.0;   // RMS of the curve about it
            bool valid = false;
        };

        SpanParabola parabolaOverTheSpan() const
        {
            std::vector<double> xs, ys;
            for (size_t i = first5; i <= end && t[i] <= tBottom; ++i)
            {
                xs.push_back (t[i]);
                ys.push_back (curveDb[i]);
            }
            SpanParabola result;
            result.curve = parabolaThrough (xs, ys);
            if (! result.curve.valid)
                return result;
            double sq = 0.0;
            for (size_t i = 0; i < xs.size(); ++i)
                sq += (ys[i] - result.curve.at (xs[i])) * (ys[i] - result.curve.at (xs[i]));
            result.strayDb = std::sqrt (sq / (double) xs.size());
            result.valid = true;
            return result;
        }

        // The decay's T30 in ms: over the curve itself where it is read that far above the noise,
        // else over the parabola through the span carried on to 30 dB down (one that turns back up
        // before it gets there bends beyond any reading).
        double timeOverThirtyDb (const Parabola& bend) const
        {
            const double bottom = crossingTime (t, curveDb, first5, end, top - 30.0);
            if (bottom > tBottom && aboveNoiseDb (bottom, 0.0) >= minimumSpanMarginDb)
            {
                const auto l = curveLineTo (bottom);
                if (l.n >= 4 && l.valid() && l.slope() < 0.0)
                    return -60.0 / l.slope();
            }
            const double stepMsOfParabola = std::max ((tBottom - t0) / 200.0, 0.1);
            double reached = -1.0;
            for (double x = t0 + stepMsOfParabola; x <= t0 + 10.0 * (tBottom - t0); x += stepMsOfParabola)
            {
                if (bend.at (x) <= top - 30.0)
                {
                    reached = x;
                    break;
                }
                if (bend.at (x) >= bend.at (x - stepMsOfParabola))
                    break;
            }
            if (reached < 0.0)
                return 1.0e9;
            LineFit l;
            for (int k = 0; k <= 60; ++k)
            {
                const double x = t0 + (reached - t0) * k / 60.0;
                l.add (x, bend.at (x));
            }
            return l.valid() && l.slope() < 0.0 ? -60.0 / l.slope() : 1.0e9;
        }

        // A decay that falls in steps (a flutter echo) is timed by where the span's ends fall among
        // them: the more steps the span holds, the less that moves it. Its slope over up to 20 dB
        // more, as far as ends 5 dB clear of the noise.
        double slopeOverSteps (double spanSlope)
        {
            for (double further = 20.0; further >= 5.0; further -= 5.0)
            {
                const double bottom = crossingTime (t, curveDb, first5, end, top - fit.spanDb - further);
                if (! (bottom > tBottom) || aboveNoiseDb (bottom, 0.0) < 5.0)
                    continue;
                const auto longer = curveLineTo (bottom);
                if (! (longer.n >= 4 && longer.valid()))
                    return spanSlope;
                timedBottom = bottom;
                return longer.slope();
            }
            return spanSlope;
        }

        // A gate or mute: partway down (where the line through the decay says it still stands
        // 10 dB above the noise), the level over 10 ms falls from 10 dB or more above the noise to
        // within 4 dB of it within 20 ms (or from one reading to the next) and stays there for
        // 300 ms. A decay in steps still rises above the noise with each reflection until it has
        // died away.
        bool dropsToTheNoiseAndStays() const
        {
            const auto level = [this] (size_t i) { return windowDb (i, 10.0, true); };
            for (size_t i = first5 + 1; i < n; ++i)
            {
                // Partway down: the line through the decay says it still stands 10 dB above the noise.
                if (level (i) > noiseDb + 4.0 || (lineUsable && aboveNoiseDb (t[i], 0.0) < 10.0))
                    continue;
                size_t before = i - 1;
                while (before > first5 && t[i] - t[before] < 20.0)
                    --before;
                if (level (before) < noiseDb + 10.0)
                    continue;
                size_t j = i;
                while (j < n && t[j] - t[i] < 300.0 && level (j) <= noiseDb + 4.0)
                    ++j;
                if (j < n && t[j] - t[i] >= 300.0)
                    return true;
            }
            return false;
        }

        // How long each half of the span takes against the other (first / second): from where
        // the curve crosses its middle, or, for a decay that falls in steps (where a crossing
        // lands among the steps says little), from lines through each half of the span it was
        // timed over. Over 1 the decay falls ever faster, under 1 it slows.
        double halvesOfTheSpan() const
        {
            if (stepped)
            {
                const double middle = 0.5 * (t0 + timedBottom);
                LineFit first, second;
                for (size_t i = first5; i <= end && t[i] <= timedBottom; ++i)
                    (t[i] <= middle ? first : second).add (t[i], curveDb[i]);
                if (first.n >= 4 && second.n >= 4 && first.valid() && second.valid() && first.slope() < 0.0 && second.slope() < 0.0)
                    return second.slope() / first.slope();
            }
            return (tMid - t0) / std::max (tBottom - tMid, 1.0e-9);
        }

        // 60 dB in less than 50 ms is no room however dry, but a sound cut off; so is one that
        // holds within 3 dB of its peak for 40 ms and then falls faster than any venue. A room's
        // decay falls as fast in both halves; a sound that is cut off falls ever faster. A span
        // ending within 1 dB of the noise is too little range. True (and the problem set) when the
        // decay is no room's; otherwise sets how straight it is.
        bool cutOffOrHeldOn (double rt)
        {
            if (! std::isfinite (rt) || rt < 0.05)
            {
                fit.problem = VenueDecayProblem::noTail;
                return true;
            }
            if (rt < minimumVenueRt60)
            {
                double heldMs = 0.0;
                for (size_t i = p + 1; i < n && e[i] >= 0.5 * e[p]; ++i)
                    heldMs += dt[i];
                if (heldMs >= 40.0)
                {
                    fit.problem = VenueDecayProblem::noTail;
                    return true;
                }
            }
            const double halves = halvesOfTheSpan();
            const double bend = std::abs (halves - 1.0);
            // Where a decay's steps, or a span of too few readings to show its shape, leave its
            // halves in doubt (lines through a slap echo's steps, or crossings among a few readings,
            // make one half up to three times the other), a sound still far above the noise whose
            // halves differ is held on as before, and only a drop to the noise that stays there, or
            // halves further apart than steps make them, tells a sound cut off.
            if (stepped || spanReadings < 4)
            {
                if (stillAboveNoise && bend > 0.6)
                {
                    fit.problem = VenueDecayProblem::neverFalls;
                    return true;
                }
                if (halves > 4.0 || dropsToTheNoiseAndStays())
                {
                    fit.problem = VenueDecayProblem::noTail;
                    return true;
                }
            }
            else if (halves > 1.6)
            {
                // A sound cut off ends in the noise; one still far above it when the listening ends
                // was held on.
                fit.problem = stillAboveNoise ? VenueDecayProblem::neverFalls : VenueDecayProblem::noTail;
                return true;
            }
            // A decay whose second half is the slower one was not cut off: a slap echo, a strong
            // reflection or a coupled space. Only one still far above the noise that has slowed to
            // less than any room is a sound held on.
            const double secondHalfRt = 60.0 / (fit.spanDb / 2.0) * (tBottom - tMid) / 1000.0;
            if (halves < 0.4 && stillAboveNoise && secondHalfRt > slowestDecayRt60)
            {
                fit.problem = VenueDecayProblem::neverFalls;
                return true;
            }
            if (marginal)
            {
                fit.problem = VenueDecayProblem::tooLittleRange;
                return true;
            }
            fit.straightness = (float) juce::jlimit (0.0, 1.0, 1.0 - std::max (bend - 0.05, 0.0) / 0.3);
            return false;
        }

        VenueDecayFit fit;
        std::vector<double> t, e, dt;
        size_t n = 0, p = 0;
        const double quietNoise, noisePower, noiseBefore, noiseAfter;
        double peakDb = 0.0;
        // The end of the listening.
        double tLast = 0.0, tailFrom = 0.0, tailPower = 0.0;
        bool tailFlat = false, aboveQuietRoom = false;
        // The noise and the line through the decay above it.
        double noise = 0.0, noiseDb = -150.0, stepMs = 10.0, firstWidthMs = 10.0;
        bool noiseKnown = false, lineUsable = false;
        bool noiseOfTheMoment = false;   // the noise taken out stood before the clap, far above the quiet room
        std::vector<Interval> firstIntervals;
        LineFit line;
        // The curve, read up to end.
        std::vector<double> curveDb;
        size_t end = 0;
        // The span.
        size_t first5 = 0;
        double top = 0.0, t0 = 0.0, tMid = -1.0, tBottom = -1.0;
        // A decay that falls in steps, and where the span it was timed over ends.
        bool stepped = false;
        int spanReadings = 0;
        double timedBottom = -1.0;
        bool stillAboveNoise = false, marginal = false;
    };
}

float VenueDecayFit::score() const noexcept
{
    if (! usable())
        return 0.0f;
    // A T20 whose end stands 10 dB or more above the noise counts fully; one that ends at the
    // noise, or a T10, counts less.
    const float margin = juce::jlimit (0.0f, 1.0f, marginDb / 10.0f);
    const float range = spanDb >= 20 ? 0.8f + 0.2f * margin : 0.5f + 0.1f * margin;
    // The noise taken out is its mean; what its level strays from that over 50 ms moves the
    // span's end by that part of the decay there, and the time by that over the span. A noise
    // whose power lies low strays far and slowly, so the claps' ends stray alike and their
    // agreement does not show it. A fit that could be 10 % off this way counts for nothing.
    const float strayDb = 10.0f * std::log10 (1.0f + noiseFluctuation * std::pow (10.0f, -marginDb / 10.0f));
    const float stray = strayDb / (float) std::max (spanDb, 1);
    // A decay that falls in steps (a flutter echo between parallel walls) is timed by where the
    // span's ends fall among them: its curve strays from the line through the span further than a
    // smooth decay's (up to roughDecayDb), and its ends by about four times that beyond it.
    const float steps = 4.0f * std::max (roughnessDb - roughDecayDb, 0.0f) / (float) std::max (spanDb, 1);
    return range * straightness * juce::jlimit (0.0f, 1.0f, 1.0f - stray / 0.1f) * juce::jlimit (0.0f, 1.0f, 1.0f - steps / 0.1f);
}

VenueDecayFit fitNoiseAwareDecay (const std::vector<double>& timesMs, const std::vector<float>& levelsDb, double noisePower,
                                  double noiseBeforePower, double noiseAfterPower)
{
    const size_t n = std::min (timesMs.size(), levelsDb.size());
    if (n < 5)
        return {};
    // A decay is read over seconds, in time order: times that are no number, lie beyond a minute
    // or run backwards cannot be read.
    for (size_t i = 0; i < n; ++i)
        if (! (std::abs (timesMs[i]) <= longestDecayMs) || (i > 0 && timesMs[i] < timesMs[i - 1]))
            return {};
    return ClapDecayReading (timesMs, levelsDb, n, noisePower, noiseBeforePower, noiseAfterPower).read();
}

juce::String venueDecayProblemText (VenueDecayProblem problem)
{
    switch (problem)
    {
        case VenueDecayProblem::clipped:
            return "The claps overloaded the measurement input, so their decay cannot be read. Turn the input gain down "
                   "or clap further from the mic, and try again.";
        case VenueDecayProblem::levelStays:
            return "The level rose and stayed up after the clap instead of dying away (a fan, air conditioning or music "
                   "may have started). Stop the steady noise and try again.";
        case VenueDecayProblem::neverFalls:
            return "The sound did not die away after the claps, so no decay could be measured. Make one short, sharp clap "
                   "at a time in a quiet room, and try again.";
        case VenueDecayProblem::noTail:
            return "The sound stopped dead with no decay at all after it, so no reverberation time could be measured. "
                   "A noise gate, expander or mute on the measurement input cuts sounds off like this: switch it off and "
                   "try again. In the open air with nothing near to reflect the sound, choose the built-in Outdoor Open "
                   "Stage venue instead.";
        case VenueDecayProblem::tooLittleRange:
            return "The claps did not stand far enough above the room noise to measure their decay. Clap louder or "
                   "closer to the mic, or make the room quieter, and try again.";
        case VenueDecayProblem::none:
        case VenueDecayProblem::noReadings:
            break;
    }
    return "Venue calibration needs at least two clean clap decays. Keep the mic at audience-ear height, "
           "make one sharp clap at a time, and try again.";
}
