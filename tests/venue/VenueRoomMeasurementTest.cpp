#include <gtest/gtest.h>

#include "venue/GeneratedRoom.h"

#include <algorithm>
#include <cstdio>

// Generated rooms of known reverberation time through the program's own capture and the
// calibration, as the window runs them: every block counts, the room noise is taken out, and
// the confidence follows what was measured.
using namespace generatedroom;

namespace
{
    const double generatedRoomRts[] = { 0.3, 0.5, 0.9, 1.6, 2.8 };
    const double tickPhasesMs[] = { 0.0, 23.0, 47.0 };

    double relativeError (const Result& r, double rt)
    {
        return (r.measurement.venue.estimatedRt60Seconds - rt) / rt;
    }

    // A clap close to the mic in a dry room: a 1 ms direct sound 20 dB over its tail, which
    // leaves the tail 10 dB under what the level meter shows of the clap.
    void makeSharp (Room& room)
    {
        room.directMs = 1.0;
        room.directDb = 20.0;
        room.tailDb = -40.0;   // the direct sound clear of full scale
    }

    // The claps moved against the capture's blocks as the timer phase moves.
    Room roomAtPhase (Room room, int phase)
    {
        room.shiftClaps (timerPhaseMs (phase) / 6.0);
        return room;
    }
}

// How far the claps stand above the room noise is what the level meter shows of them (their
// loudest 10 ms) against the room noise, as the clap threshold judges them; their sample peaks
// stand some 12 dB higher still (17 dB for sharp claps). Claps whose tail starts within 10 dB
// of the noise (sharp claps 20 dB above it) cannot be read and may be refused; every other room
// must be read.
struct RoomTableCase
{
    const char* what;
    bool sharp;
    double peakAboveNoiseDb;
    double noiseChangeDb;   // after the quiet phase
    bool mustBeRead;
    bool mixerPath = false;   // the XR/MR analyser's 50 ms frames
    double mustBeReadFromRt = 0.0;   // drier rooms may be refused
};

class VenueRoomTable : public testing::TestWithParam<RoomTableCase> {};

TEST_P (VenueRoomTable, EveryRoomAtEveryTimerPhaseIsReadWithinTenPercentOrRefusedAndNeverGoodWhenWrong)
{
    const auto& c = GetParam();
    for (const double rt : { 0.3, 0.5, 0.9, 1.6, 3.0 })
        for (int phase = 0; phase < numTimerPhases; ++phase)
        {
            Room room;
            room.rtSeconds = rt;
            if (c.sharp)
                makeSharp (room);
            room.setPeakAboveNoise (c.peakAboveNoiseDb);
            if (c.noiseChangeDb != 0.0)
            {
                room.noiseChangeAt = 2.3;
                room.noiseChangeDb = c.noiseChangeDb;
            }
            room.seed = (unsigned) (rt * 1000.0) + (unsigned) phase * 17u + (unsigned) c.peakAboveNoiseDb;
            // Three heard claps are done by 12 s; a room that may lose a clap under the threshold
            // runs on until the calibration gives up waiting for it.
            const bool mustBeRead = c.mustBeRead && rt >= c.mustBeReadFromRt;
            const double seconds = mustBeRead ? 13.0 : 24.0;
            const auto r = c.mixerPath ? runMixerPath (roomAtPhase (room, phase), timerPhaseMs (phase), seconds)
                                       : runDevicePath (roomAtPhase (room, phase), timerPhaseMs (phase), seconds);
            SCOPED_TRACE (testing::Message() << c.what << ", RT " << rt << " s, timer phase " << timerPhaseMs (phase) << " ms");
            ASSERT_EQ (r.outcome, VenueCalibration::Outcome::succeeded) << r.status;
            if (r.measurement.refused)
            {
                EXPECT_FALSE (mustBeRead) << r.measurement.message;
                EXPECT_EQ (r.measurement.message, venueDecayProblemText (VenueDecayProblem::tooLittleRange));
                continue;
            }
            const auto error = relativeError (r, rt);
            EXPECT_LE (std::abs (error), 0.10) << r.measurement.venue.estimatedRt60Seconds << " s";
            if (std::abs (error) > 0.10)
                EXPECT_LT (r.measurement.venue.confidence, 0.58f) << "a wrong value labelled Good or High";
        }
}

INSTANTIATE_TEST_SUITE_P (ClapsAboveTheNoise, VenueRoomTable,
    testing::Values (RoomTableCase { "claps 30 dB above the noise", false, 30.0, 0.0, true },
                     RoomTableCase { "sharp claps 30 dB above the noise", true, 30.0, 0.0, true },
                     RoomTableCase { "claps 20 dB above the noise (a bar, a crowd arriving)", false, 20.0, 0.0, true },
                     RoomTableCase { "sharp claps 20 dB above the noise", true, 20.0, 0.0, false },
                     RoomTableCase { "claps 30 dB above a noise that rises 2 dB after the quiet phase", false, 30.0, 2.0, true },
                     RoomTableCase { "claps 30 dB above a noise that falls 2 dB after the quiet phase", false, 30.0, -2.0, true },
                     // Three 50 ms frames span the first 30 dB of a 0.3 s decay.
                     RoomTableCase { "the XR/MR analyser, claps 30 dB above the noise", false, 30.0, 0.0, true, true, 0.5 }),
    [] (const testing::TestParamInfo<RoomTableCase>& info)
    {
        const auto& c = info.param;
        return std::string (c.mixerPath ? "Analyser" : "") + (c.sharp ? "Sharp" : "Soft") + std::to_string ((int) c.peakAboveNoiseDb)
             + "dB" + (c.noiseChangeDb > 0.0 ? "NoiseRises" : (c.noiseChangeDb < 0.0 ? "NoiseFalls" : ""));
    });

TEST (VenueRoomMeasurement, ADryRoomIsStoredAtTheFloorWithWhatWasMeasuredAndNotHigh)
{
    for (const bool sharp : { false, true })
        for (const double rt : { 0.10, 0.12, 0.14 })
            for (int phase = 0; phase < numTimerPhases; phase += 2)
            {
                Room room;
                room.rtSeconds = rt;
                if (sharp)
                    makeSharp (room);
                room.setPeakAboveNoise (35.0);
                room.seed = (unsigned) (rt * 1000.0) + (unsigned) phase;
                const auto r = runDevicePath (roomAtPhase (room, phase), timerPhaseMs (phase));
                SCOPED_TRACE (testing::Message() << (sharp ? "sharp" : "soft") << " claps, RT " << rt << " s, phase " << phase);
                ASSERT_EQ (r.outcome, VenueCalibration::Outcome::succeeded) << r.status;
                ASSERT_FALSE (r.measurement.refused) << r.measurement.message;
                const auto& venue = r.measurement.venue;
                EXPECT_FLOAT_EQ (venue.estimatedRt60Seconds, minimumVenueRt60);
                // Each clap was read as the room it is.
                for (const auto& clap : r.measurement.claps)
                    EXPECT_NEAR (clap.rt60Seconds, rt, 0.1 * rt);
                EXPECT_GE (venue.confidence, 0.35f) << "three clean claps of a dry room";
                EXPECT_LT (venue.confidence, 0.82f) << "the floor is not the room's own time";
                // The note where the floor moved what the claps measured by more than 5 %.
                std::vector<float> measured;
                for (const auto& clap : r.measurement.claps)
                    if (clap.usable())
                        measured.push_back (clap.rt60Seconds);
                std::sort (measured.begin(), measured.end());
                const float median = measured[measured.size() / 2];
                if (minimumVenueRt60 - median > 0.05f * median)
                {
                    EXPECT_TRUE (r.measurement.note.startsWith ("The room dies away in ")) << r.measurement.note;
                    EXPECT_NEAR (r.measurement.note.fromFirstOccurrenceOf (" in ", false, false).getDoubleValue(), rt, 0.1 * rt);
                    EXPECT_TRUE (r.measurement.note.endsWith ("it is stored as 0.15 s.")) << r.measurement.note;
                }
                else
                {
                    EXPECT_TRUE (r.measurement.note.isEmpty()) << "within 5 % of the floor: " << r.measurement.note;
                }
            }
}

TEST (VenueRoomMeasurement, ASoundWithNoDecayAfterItIsRefusedWithoutBlamingTheClaps)
{
    // A clap cut off by a gate, a held sound switched off: no room decay, however short.
    for (const double burstMs : { 3.0, 10.0, 40.0, 150.0 })
        for (const bool mixerPath : { false, true })
        {
            if (mixerPath && burstMs < 150.0)
                continue;   // shorter than the analyser's frames
            Room room;
            room.burstMs = burstMs;
            SCOPED_TRACE (testing::Message() << burstMs << " ms" << (mixerPath ? " (XR/MR)" : " (device)"));
            const auto r = mixerPath ? runMixerPath (room, 11.0) : runDevicePath (room, 11.0);
            ASSERT_EQ (r.outcome, VenueCalibration::Outcome::succeeded) << r.status;
            EXPECT_TRUE (r.measurement.refused) << r.measurement.venue.estimatedRt60Seconds << " s stored";
            EXPECT_EQ (r.measurement.message, venueDecayProblemText (VenueDecayProblem::noTail));
        }
    const auto text = venueDecayProblemText (VenueDecayProblem::noTail);
    EXPECT_FALSE (text.containsIgnoreCase ("clap")) << text;
    EXPECT_TRUE (text.contains ("gate"));
}

TEST (VenueRoomMeasurement, ClapsThatNeverReachTheThresholdAreSaidToBeUnheardWithTheLevels)
{
    // Claps whose loudest 10 ms stand 12 dB above the room noise: under the 16 dB a clap needs.
    Room room;
    room.rtSeconds = 0.9;
    room.setPeakAboveNoise (12.0);
    const double peakDb = room.noiseDb() + 12.0;
    for (const bool mixerPath : { false, true })
    {
        SCOPED_TRACE (mixerPath ? "XR/MR" : "device");
        const auto r = mixerPath ? runMixerPath (room, 5.0) : runDevicePath (room, 5.0);
        ASSERT_EQ (r.outcome, VenueCalibration::Outcome::failed);
        EXPECT_EQ (r.claps, 0);
        EXPECT_NEAR (r.noiseFloorDb, room.noiseDb(), 0.5);
        // The meter's block or tick never holds exactly the clap's loudest 10 ms.
        EXPECT_NEAR (r.loudestWaitingDb, peakDb, mixerPath ? 4.0 : 1.5);
        EXPECT_EQ (r.status, venuecalibration::clapsNotHeardText (r.loudestWaitingDb, r.noiseFloorDb));
        EXPECT_TRUE (r.status.startsWith ("Venue calibration heard no clap above the room noise: the loudest sound was "
                                          + juce::String (r.loudestWaitingDb, 1) + " dB against room noise of "
                                          + juce::String (r.noiseFloorDb, 1) + " dB, and a clap has to reach "
                                          + juce::String (r.noiseFloorDb + 16.0f, 1) + " dB."))
            << r.status;
    }

    // A quiet room where nobody claps is not told its claps were too quiet.
    Room empty;
    empty.clapsAt.clear();
    EXPECT_EQ (runDevicePath (empty, 0.0).status, venuecalibration::failureText);
}

TEST (VenueRoomMeasurement, RoomsWellAboveTheNoiseAreMeasuredWithinFivePercentAtEveryTickPhase)
{
    for (const bool mixerPath : { false, true })
        for (const double rt : generatedRoomRts)
        {
            double lo = 1.0e9, hi = -1.0e9;
            for (const double phase : tickPhasesMs)
            {
                Room room;
                room.rtSeconds = rt;
                room.noiseBelowDb = 45.0;
                room.seed = (unsigned) (rt * 100.0);   // the same room at every phase
                const auto r = mixerPath ? runMixerPath (room, phase) : runDevicePath (room, phase);
                SCOPED_TRACE (testing::Message() << (mixerPath ? "XR/MR" : "device") << " RT " << rt << " phase " << phase);
                ASSERT_EQ (r.outcome, VenueCalibration::Outcome::succeeded) << r.status;
                ASSERT_FALSE (r.measurement.refused) << r.measurement.message;
                const auto error = relativeError (r, rt);
                // The analyser's 50 ms frames cannot follow the shortest room as closely.
                EXPECT_LT (std::abs (error), mixerPath && rt < 0.4 ? 0.1 : 0.05);
                if (! mixerPath)
                    EXPECT_GE (r.measurement.venue.confidence, 0.82f) << "High";
                lo = std::min (lo, error);
                hi = std::max (hi, error);
                std::printf ("%s RT %.2f s phase %2.0f ms: %.3f s (%+.1f %%), confidence %.2f\n", mixerPath ? "XR/MR " : "device",
                             rt, phase, r.measurement.venue.estimatedRt60Seconds, 100.0 * error, r.measurement.venue.confidence);
            }
            if (! mixerPath)
                EXPECT_LT (hi - lo, 0.02) << "spread over the tick phases, RT " << rt;
        }
}

TEST (VenueRoomMeasurement, RoomsNearTheNoiseAreWithinTenPercentOrRefusedAndNeverHighWhenWrong)
{
    for (const double rt : generatedRoomRts)
        for (const double phase : tickPhasesMs)
        {
            Room room;
            room.rtSeconds = rt;
            room.noiseBelowDb = 19.0;
            room.seed = (unsigned) (rt * 100.0 + phase) + 7u;
            const auto r = runDevicePath (room, phase);
            SCOPED_TRACE (testing::Message() << "RT " << rt << " phase " << phase);
            ASSERT_EQ (r.outcome, VenueCalibration::Outcome::succeeded) << r.status;
            if (r.measurement.refused)
            {
                EXPECT_EQ (r.measurement.message, venueDecayProblemText (VenueDecayProblem::tooLittleRange));
                continue;
            }
            EXPECT_LT (std::abs (relativeError (r, rt)), 0.10);
            EXPECT_LT (r.measurement.venue.confidence, 0.82f) << "a decay of 19 dB is not High";
        }
}

TEST (VenueRoomMeasurement, OddInputsAreRefusedWithTheirReason)
{
    // A level that stays up reads as either of the two "did not die away" reasons.
    struct Case { const char* what; Room room; VenueDecayProblem problem, or_ = VenueDecayProblem::none; };
    Room clipped;
    clipped.rtSeconds = 0.9;
    clipped.gain = 20.0;   // the clap's samples reach full scale
    Room step;
    step.clapsAt.clear();
    step.stepAt = 2.7;     // a fan switched on
    Room bursts;
    bursts.burstMs = 150.0;
    Room flat;
    flat.rtSeconds = 60.0;   // a sound that does not die away
    flat.noiseBelowDb = 35.0;
    const Case cases[] = {
        { "a clipped clap", clipped, VenueDecayProblem::clipped },
        { "a level that steps up and stays", step, VenueDecayProblem::levelStays, VenueDecayProblem::neverFalls },
        { "square bursts with no tail", bursts, VenueDecayProblem::noTail },
        { "a decay that never falls", flat, VenueDecayProblem::neverFalls, VenueDecayProblem::levelStays },
    };
    for (const auto& c : cases)
        for (const bool mixerPath : { false, true })
        {
            if (mixerPath && c.problem == VenueDecayProblem::clipped)
                continue;   // the analyser reports no sample peaks
            SCOPED_TRACE (testing::Message() << c.what << (mixerPath ? " (XR/MR)" : " (device)"));
            const auto r = mixerPath ? runMixerPath (c.room, 11.0) : runDevicePath (c.room, 11.0);
            const auto named = [&c] (const juce::String& text)
            {
                return text == venueDecayProblemText (c.problem)
                    || (c.or_ != VenueDecayProblem::none && text == venueDecayProblemText (c.or_));
            };
            if (r.outcome == VenueCalibration::Outcome::failed)
            {
                // Not even two claps were heard (a level that stays is heard once): nothing is
                // stored, and the failure says why.
                EXPECT_TRUE (named (r.status)) << r.status;
                continue;
            }
            ASSERT_EQ (r.outcome, VenueCalibration::Outcome::succeeded);
            EXPECT_TRUE (r.measurement.refused) << r.measurement.venue.estimatedRt60Seconds << " s stored";
            EXPECT_TRUE (named (r.measurement.message)) << r.measurement.message;
            EXPECT_TRUE (r.measurement.message.endsWith (".")) << "a full sentence";
        }
}

TEST (VenueRoomMeasurement, OneClippedClapOfThreeKeepsTheRoomButNotHighConfidence)
{
    // The first clap's first 50 ms overload the input; the other two are clean.
    Room room;
    room.rtSeconds = 0.9;
    constexpr double fs = 48000.0;
    auto audio = room.render (25.0, fs);
    for (size_t i = (size_t) (2.7 * fs); i < (size_t) (2.75 * fs); ++i)
        audio[i] = juce::jlimit (-1.0f, 1.0f, audio[i] * 40.0f);

    MeasurementCapture capture;
    capture.deviceAboutToStart (fs);
    capture.beginMeasurement();
    DeviceVenueLevelSource source (capture);
    ManualClock clock (1000);
    VenueCalibration calibration (clock);
    calibration.start();
    size_t rendered = 0;
    auto outcome = VenueCalibration::Outcome::running;
    for (int tick = 1; tick <= 24 * 15 && outcome == VenueCalibration::Outcome::running; ++tick)
    {
        const double ms = tick * 1000.0 / 15.0;
        while ((double) (rendered + 512) / fs * 1000.0 <= ms)
        {
            const float* inputs[] = { audio.data() + rendered };
            capture.processBlock (inputs, 1, nullptr, 0, 512);
            rendered += 512;
        }
        clock.set (1000 + (juce::uint32) std::llround (ms));
        outcome = calibration.step (source);
    }
    ASSERT_EQ (outcome, VenueCalibration::Outcome::succeeded);
    EXPECT_TRUE (calibration.wasClapClipped (0));
    EXPECT_FALSE (calibration.wasClapClipped (1));
    EXPECT_FALSE (calibration.wasClapClipped (2));
    const auto m = calibration.measureVenue (DazodLiveSpaceSettings(), 0);
    ASSERT_FALSE (m.refused) << m.message;
    EXPECT_NEAR (m.venue.estimatedRt60Seconds, 0.9f, 0.045f);
    EXPECT_LT (m.venue.confidence, 0.82f) << "not High with a clipped clap";
    EXPECT_GE (m.venue.confidence, 0.58f) << "two clean claps are still Good";
}

TEST (VenueRoomMeasurement, AClapDuringQuietIsNoticedAndTheNoiseMeasuredAgain)
{
    Room room;
    room.rtSeconds = 0.9;
    room.clapsAt = { 0.8, 5.0, 8.2, 11.4 };   // the first one as the button is pressed
    for (const bool mixerPath : { false, true })
    {
        SCOPED_TRACE (mixerPath ? "XR/MR" : "device");
        const auto r = mixerPath ? runMixerPath (room, 0.0) : runDevicePath (room, 0.0);
        ASSERT_EQ (r.outcome, VenueCalibration::Outcome::succeeded) << r.status;
        EXPECT_NE (std::find (r.statuses.begin(), r.statuses.end(), venuecalibration::quietAgainText (0)), r.statuses.end());
        ASSERT_FALSE (r.measurement.refused) << r.measurement.message;
        EXPECT_NEAR (r.measurement.venue.estimatedRt60Seconds, 0.9f, 0.09f);
    }

    // Clapping on through every quiet phase stops with the reason, not the generic failure.
    Room restless;
    restless.clapsAt = { 0.8, 3.3, 5.8, 8.3, 10.8 };
    const auto r = runDevicePath (restless, 0.0);
    EXPECT_EQ (r.outcome, VenueCalibration::Outcome::failed);
    EXPECT_EQ (r.status, venuecalibration::noisyQuietText);
}

TEST (VenueRoomMeasurement, TheCaptureHandsOverEveryBlockInOrder)
{
    MeasurementCapture capture;
    capture.deviceAboutToStart (48000.0);
    capture.beginMeasurement();
    std::vector<float> block (256, 0.5f);
    const float* inputs[] = { block.data() };
    for (int i = 0; i < 10; ++i)
        capture.processBlock (inputs, 1, nullptr, 0, i == 9 ? 100 : 256);
    std::vector<MeasurementCapture::MeasuredBlock> got;
    EXPECT_EQ (capture.drainMeasuredBlocks ([&] (const MeasurementCapture::MeasuredBlock& b) { got.push_back (b); }), 10);
    ASSERT_EQ (got.size(), 10u);
    for (size_t i = 0; i < got.size(); ++i)
    {
        EXPECT_EQ (got[i].startSample, (juce::int64) i * 256);
        EXPECT_NEAR (got[i].levelDb, 10.0f * std::log10 (0.25f), 1.0e-3f);
        EXPECT_FLOAT_EQ (got[i].peak, 0.5f);
    }
    EXPECT_EQ (got[9].numSamples, 100);
    EXPECT_DOUBLE_EQ (got[1].startMs(), 256.0 / 48.0);
    EXPECT_EQ (capture.drainMeasuredBlocks ([] (const MeasurementCapture::MeasuredBlock&) {}), 0);

    // Undrained, the queue keeps the oldest blocks and counts what it could not take.
    for (int i = 0; i < MeasurementCapture::blockQueueSize + 5; ++i)
        capture.processBlock (inputs, 1, nullptr, 0, 256);
    EXPECT_EQ (capture.getDroppedBlockCount(), 5);
    got.clear();
    capture.drainMeasuredBlocks ([&] (const MeasurementCapture::MeasuredBlock& b) { got.push_back (b); });
    ASSERT_EQ ((int) got.size(), MeasurementCapture::blockQueueSize);
    EXPECT_EQ (got.front().startSample, 9 * 256 + 100);
    // A new measurement starts an empty queue.
    capture.beginMeasurement();
    EXPECT_EQ (capture.drainMeasuredBlocks ([] (const MeasurementCapture::MeasuredBlock&) {}), 0);
    EXPECT_EQ (capture.getDroppedBlockCount(), 0);
}
