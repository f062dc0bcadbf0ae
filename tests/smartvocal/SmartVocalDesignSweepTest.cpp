/*
 * Sweeps randomly made song analyses and singer voices through the smart vocal design calls and
 * checks that every designed value stays in its range, then that the design is repeatable.
 * SongMaker draws each song from a Mersenne Twister with one fixed seed, so the same list comes
 * back on every run. design() runs the recipe, a rack of mapped XR/MR slots, both FLOW 8 slots and
 * sends, the three texts and the dynamics targets for one song. It gathers them in a Design so two
 * runs can be compared field by field. expectRanges holds the bounds, and the second test checks
 * repeated runs, and two threads at once, against a reference list.
 */
#include <gtest/gtest.h>

#include "smartvocal/AutoEffectChoice.h"
#include "smartvocal/Flow8FxDesign.h"
#include "smartvocal/SmartVocalDesignText.h"
#include "smartvocal/VocalDynamicsDesign.h"
#include "song/XAirFxCatalogue.h"
#include "smartvocal/XAirFxDesign.h"

#include <random>
#include <thread>
#include <vector>

// Named rather than anonymous: the tests are compiled in batches, and helpers of the
// same name in two files must not meet.
namespace designSweepTests
{
// One generated input: the whole-song analysis, and the global settings that carry the singer's
// voice bands and level profile.
struct Song
{
    DazodExternalMixerAnalysis analysis;
    DazodExternalMixerGlobalSettings voice;
};

// Analyses and voices over and beyond their valid ranges, with every flag at random.
class SongMaker
{
public:
    // The seed fixes the whole sequence of songs, so a failing song can be made again from songs()
    // alone.
    explicit SongMaker (unsigned seed) : rng (seed) {}

    // Fields are drawn in a fixed order, so adding, removing or reordering a draw changes this
    // song's later values and every song after it. Ranges run past what the design accepts: bpm
    // 20..260 against the 45..240 checked in expectRanges, and scores of -0.3..1.3 against 0..1.
    Song next()
    {
        Song s;
        auto& a = s.analysis;
        a.loudnessValid = flag();
        a.integratedLufs = uniform (-40.0f, 0.0f);
        a.peakValid = flag();
        a.peakDb = uniform (-30.0f, 3.0f);
        a.tempoValid = flag();
        a.bpm = uniform (20.0f, 260.0f);
        a.gridValid = flag();
        a.gridBpm = uniform (20.0f, 260.0f);
        a.tactusBpm = uniform (20.0f, 260.0f);
        a.tempoConfidence = wide();
        a.meterConfidence = wide();
        // The cast truncates toward zero, so numerator and denominator can come out as 0, which
        // the design must treat as no meter.
        a.meterNumerator = (int) uniform (0.0f, 8.0f);
        a.meterDenominator = (int) uniform (0.0f, 9.0f);
        a.programmeScoresValid = flag();
        a.transient = wide();
        a.movement = wide();
        a.stereoSpread = wide();
        a.sustain = wide();
        a.programmeBands = bands();
        a.bedValid = flag();
        a.bedVocalResistance = uniform (-0.1f, 1.2f);
        a.bedTransient = wide();
        a.bedMovement = wide();
        a.bedStereoSpread = wide();
        a.bedSustain = wide();
        a.bedBands = bands();
        a.sourceValid = flag();
        // Truncation toward zero turns any draw between -1 and 0 into layout 0, so layouts from 0
        // upward are covered.
        a.stereoLayout = (int) uniform (-1.0f, 8.0f);
        a.occupancy = wide();
        a.sourceTransient = wide();
        a.sourceMovement = wide();
        a.vocalBandMasking = wide();
        a.sideAsymmetry = wide();
        a.balance = uniform (-2.0f, 2.0f);
        a.activeStems = (int) uniform (0.0f, 12.0f);

        // Only the voice bands and the level profile are drawn; the other global settings keep
        // their defaults.
        auto& v = s.voice;
        v.voice = bands();
        v.voiceLow = bands();
        v.voiceHigh = bands();
        v.levelProfileValid = flag();
        v.performancePeakDb = uniform (-40.0f, 0.0f);
        v.performanceRmsDb = uniform (-60.0f, 0.0f);
        v.noiseFloorDb = uniform (-110.0f, -20.0f);
        return s;
    }

private:
    std::mt19937 rng;

    // A fresh distribution is built on each call, but every call advances the one shared rng,
    // which is what makes the order of draws matter.
    float uniform (float lo, float hi) { return std::uniform_real_distribution<float> (lo, hi) (rng); }
    float wide() { return uniform (-0.3f, 1.3f); }
    // About 60% of flags come out true, so the valid and the invalid branch of every flag are both
    // reached.
    bool flag() { return uniform (0.0f, 1.0f) < 0.6f; }

    // The five bands are made to sum to 1, while the valid flag is drawn on its own and can be
    // false for good values. The 0.001 floor keeps the division finite if all five draws are near
    // zero.
    DazodSpectralProfile bands()
    {
        DazodSpectralProfile p;
        p.valid = flag();
        float sum = 0.0f;
        for (auto& b : p.bands)
            sum += (b = uniform (0.0f, 1.0f));
        for (auto& b : p.bands)
            b /= juce::jmax (sum, 0.001f);
        return p;
    }
};

// Everything the design makes of one song.
struct Design
{
    DazodSmartVocalFxRecipe recipe;
    std::vector<DazodSmartVocalSpaceState> rack;
    DazodSmartVocalFxSlotState fx1, fx2;
    float fx1Send = 0.0f, fx2Send = 0.0f;
    juce::String source, xair, flow8;
    DazodSmartVocalDynamicsState dynamics;

    // Floats are compared exactly, so "the same design" here means bit-identical output, not
    // output within a tolerance.
    bool operator== (const Design& o) const
    {
        return recipe == o.recipe && rack == o.rack && fx1 == o.fx1 && fx2 == o.fx2 && fx1Send == o.fx1Send
               && fx2Send == o.fx2Send && source == o.source && xair == o.xair && flow8 == o.flow8 && dynamics == o.dynamics;
    }
};

// One slot object is reused, so flags pile up: the second slot keeps autoMayUseDelay, the third
// has both delay flags, and the fourteen fixed types keep both with autoChooseEffect off. That
// gives seventeen slots, and expectRanges relies on slot 1 choosing type 21 and slot 2 a delay of
// type 10..12.
std::vector<DazodSmartVocalSpaceState> rackSlots()
{
    std::vector<DazodSmartVocalSpaceState> slots;
    DazodSmartVocalSpaceState s;
    slots.push_back (s);                        // automatic reverb
    s.autoMayUseDelay = true;
    slots.push_back (s);                        // reverb + delay
    s.autoDelayOnly = true;
    slots.push_back (s);                        // automatic delay
    s.autoChooseEffect = false;
    for (int type : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 21 })
    {
        s.algorithm = type;
        slots.push_back (s);
    }
    return slots;
}

// Each call starts from default state and reads only the song, so two calls on equal songs must
// give equal Designs.
Design design (const Song& song)
{
    Design d;
    d.recipe = designSmartVocalFxRecipe (song.analysis, song.voice);
    for (const auto& slot : rackSlots())
        d.rack.push_back (mapRecipeToXAirFxParameters (slot, song.analysis, song.voice));
    designFlow8FxSlot (d.fx1, 1, d.recipe);
    designFlow8FxSlot (d.fx2, 2, d.recipe);
    d.fx1Send = designFlow8FxSendDb (d.fx1, 1, d.recipe);
    d.fx2Send = designFlow8FxSendDb (d.fx2, 2, d.recipe);
    d.source = describeSourceAnalysis (d.recipe, "Singer");
    d.xair = describeSmartVocalDesign (d.recipe, 1);
    d.flow8 = describeSmartVocalDesign (d.recipe, 2);
    // Gate and compressor are both switched on so that targets for both are designed and can be
    // range-checked.
    DazodSmartVocalDynamicsState in;
    in.gateEnabled = in.compressorEnabled = true;
    d.dynamics = computeVocalDynamicsTargets (in, song.analysis, song.voice);
    return d;
}

// Written as one inclusive test rather than two bounds, so a NaN fails it too, since every
// comparison with NaN is false.
void expectIn (float v, float lo, float hi, const char* what)
{
    EXPECT_TRUE (v >= lo && v <= hi) << what << " = " << v;
}

void expectRanges (const Design& d)
{
    const auto& r = d.recipe;
    for (float v : { r.tempoConfidence, r.meterConfidence, r.fullness, r.openness, r.programmeIntensity,
                     r.sourceBrightness, r.warmth, r.clarity, r.slowFeel, r.fastFeel, r.midFeel, r.sustain, r.occupancy,
                     r.transientActivity, r.dynamicMovement, r.vocalBandMasking, r.sideAsymmetry, r.bedVocalResistance,
                     r.liveRoom, r.lushTail, r.rhythmicStyle, r.echoCharacter })
        expectIn (v, 0.0f, 1.0f, "descriptor");
    expectIn (r.balance, -1.0f, 1.0f, "balance");
    // A recipe tempo is either 0, meaning none, or clamped into 45..240.
    EXPECT_TRUE (r.bpm == 0.0f || (r.bpm >= 45.0f && r.bpm <= 240.0f)) << r.bpm;
    EXPECT_TRUE (r.gridBpm == 0.0f || (r.gridBpm >= 45.0f && r.gridBpm <= 240.0f)) << r.gridBpm;
    expectIn (r.spaceAmount, 0.08f, 0.86f, "spaceAmount");
    expectIn (r.spaceSeconds, 0.65f, 4.6f, "spaceSeconds");
    expectIn (r.preDelayMs, 14.0f, 92.0f, "preDelayMs");
    expectIn (r.tailBrightness, 0.18f, 0.8f, "tailBrightness");
    expectIn (r.tailDiffusion, 0.3f, 0.94f, "tailDiffusion");
    expectIn (r.perceivedReverb, 0.12f, 0.6f, "perceivedReverb");
    expectIn (r.delayLevel, 0.07f, 0.54f, "delayLevel");
    expectIn (r.delayFeedback, 0.1f, 0.48f, "delayFeedback");
    expectIn (r.delayWidth, 0.3f, 0.88f, "delayWidth");
    expectIn (r.delayMs, 80.0f, 1200.0f, "delayMs");
    // delayBeats must equal the entry for its note type exactly; for example type 2 must give 0.75
    // beats. The ASSERT stops the test before an out-of-range type could index past the table.
    const float beats[] = { 1.0f / 3.0f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f };
    ASSERT_TRUE (r.delayNoteType >= 0 && r.delayNoteType <= 5);
    EXPECT_EQ (r.delayBeats, beats[r.delayNoteType]);

    const auto blend = computeSoftTreatmentBlend (r);
    EXPECT_NEAR (blend[0] + blend[1] + blend[2] + blend[3] + blend[4], 1.0f, 1e-5f);
    std::array<float, 10> reverbScores {};
    // Types 8 and 9 are scored -1000, so the automatic reverb choice can only land on 0..7.
    const int reverb = chooseAutoReverbType (r, &reverbScores);
    EXPECT_TRUE (reverb >= 0 && reverb <= 7);
    EXPECT_EQ (reverbScores[8], -1000.0f);
    EXPECT_EQ (reverbScores[9], -1000.0f);
    const int treatment = chooseTreatmentClass (r);
    EXPECT_TRUE (treatment >= 0 && treatment <= 4);

    for (const auto& slot : d.rack)
    {
        // Algorithms 10 and above are the delays, with a send range of -36..-12 dB; the reverbs
        // below them are held to -32..-9 dB.
        const bool delay = slot.algorithm >= 10;
        if (delay)
            expectIn (slot.sendDb, -36.0f, -12.0f, "delay send");
        else
            expectIn (slot.sendDb, -32.0f, -9.0f, "reverb send");
        EXPECT_TRUE (slot.designedForTrack);
        const auto catalogue = buildXAirFxParameterCatalogue (slot.algorithm);
        // Each effect parameter is checked against its own catalogue minimum and maximum, by
        // catalogue index.
        for (int i = 0; i < catalogue.size(); ++i)
            expectIn (slot.effectParam[(size_t) i], catalogue[i].min, catalogue[i].max, catalogue[i].name.toRawUTF8());
    }
    EXPECT_EQ (d.rack[1].algorithm, 21);
    EXPECT_TRUE (d.rack[2].algorithm >= 10 && d.rack[2].algorithm <= 12);

    for (const auto* slot : { &d.fx1, &d.fx2 })
    {
        EXPECT_TRUE (slot->flow8Preset >= 1 && slot->flow8Preset <= 16);
        expectIn (slot->flow8Parameter1Percent, 0.0f, 100.0f, "flow8 parameter 1");
        EXPECT_TRUE (slot->flow8TempoBpm == 0.0f || (slot->flow8TempoBpm >= 50.0f && slot->flow8TempoBpm <= 250.0f));
    }
    EXPECT_EQ (d.fx1.fxSlot, 1);
    EXPECT_EQ (d.fx2.fxSlot, 2);
    expectIn (d.fx1Send, -32.0f, -9.5f, "FLOW 8 FX1 send");
    expectIn (d.fx2Send, -36.0f, -12.0f, "FLOW 8 FX2 send");

    const auto& y = d.dynamics;
    expectIn (y.gateThresholdDb, -80.0f, 0.0f, "gate threshold");
    expectIn (y.gateRangeDb, 3.0f, 60.0f, "gate range");
    expectIn (y.gateAttackMs, 0.0f, 120.0f, "gate attack");
    expectIn (y.gateHoldMs, 0.02f, 2000.0f, "gate hold");
    expectIn (y.gateReleaseMs, 5.0f, 4000.0f, "gate release");
    expectIn (y.compressorThresholdDb, -60.0f, 0.0f, "compressor threshold");
    EXPECT_TRUE (y.compressorRatioIndex >= 0 && y.compressorRatioIndex <= 11);
    expectIn (y.compressorKnee, 0.0f, 5.0f, "knee");
    expectIn (y.compressorMakeupDb, 0.0f, 24.0f, "makeup");
    expectIn (y.compressorAttackMs, 0.0f, 120.0f, "compressor attack");
    expectIn (y.compressorHoldMs, 0.02f, 2000.0f, "compressor hold");
    expectIn (y.compressorReleaseMs, 4.0f, 4000.0f, "compressor release");

    EXPECT_TRUE (d.source.isNotEmpty());
    // The X AIR text must contain a newline after at least one character, so it has more than one
    // line.
    EXPECT_EQ (d.xair.indexOf ("\n") > 0, true);
    EXPECT_TRUE (d.flow8.startsWith ("treatment "));
}

std::vector<Song> songs (int count)
{
    SongMaker maker (20261214u);
    std::vector<Song> list;
    for (int i = 0; i < count; ++i)
        list.push_back (maker.next());
    return list;
}

TEST (SmartVocalDesignSweep, EveryDesignedValueStaysInItsRange)
{
    for (const auto& song : songs (400))
    {
        const auto d = design (song);
        expectRanges (d);
        // After the first song that fails, the loop stops so the output shows that one song rather
        // than hundreds of repeats.
        if (HasFailure())
            break;
    }
}

TEST (SmartVocalDesignSweep, TheSameSongGivesTheSameDesignAlsoOnTwoThreadsAtOnce)
{
    const auto list = songs (120);
    std::vector<Design> reference;
    for (const auto& song : list)
        reference.push_back (design (song));
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_TRUE (design (list[i]) == reference[i]) << i;

    std::vector<Design> first (list.size()), second (list.size());
    // Thread a walks the list forwards and thread b backwards, so mostly different songs are
    // designed at the same moment. Each thread writes only its own presized vector, and any state
    // the design calls share would show up as a mismatch with the reference.
    std::thread a ([&] { for (size_t i = 0; i < list.size(); ++i) first[i] = design (list[i]); });
    std::thread b ([&] { for (size_t i = list.size(); i-- > 0;) second[i] = design (list[i]); });
    a.join();
    b.join();
    for (size_t i = 0; i < list.size(); ++i)
    {
        EXPECT_TRUE (first[i] == reference[i]) << i;
        EXPECT_TRUE (second[i] == reference[i]) << i;
    }
}

} // namespace designSweepTests
