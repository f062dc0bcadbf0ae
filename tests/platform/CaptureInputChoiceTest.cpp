/*
 * Tests how capture-input entries are built from type and device lists (blank names dropped, order
 * kept), which entry is preselected, and how a device setup for capture keeps the current output
 * settings while opening only the chosen input channels.
 */
#include <gtest/gtest.h>

#include "platform/CaptureInputChoice.h"
#include "dsp/MeasurementCapture.h"

namespace
{
    // ALSA gives two entries and JACK two, because the blank names and the empty type add none.
    std::vector<CaptureInputEntry> sampleEntries()
    {
        return makeCaptureInputEntries ({
            { "ALSA", { "HDA Intel PCH", "   ", "FLOW 8 USB Audio", "" } },
            { "JACK", { "system", "FLOW8" } },
            { "Empty", {} },
        });
    }
}

TEST (CaptureInputChoice, EntriesSkipBlankNamesAndKeepTheOrder)
{
    const auto entries = sampleEntries();
    // Index 0 is HDA Intel PCH (ALSA), 1 is FLOW 8 USB Audio (ALSA), 2 is system (JACK) and 3 is
    // FLOW8 (JACK); the display text is "name  [type]".
    ASSERT_EQ (entries.size(), 4u);
    EXPECT_EQ (entries[0].displayText, "HDA Intel PCH  [ALSA]");
    EXPECT_EQ (entries[1].deviceName, "FLOW 8 USB Audio");
    EXPECT_EQ (entries[2].typeName, "JACK");
    EXPECT_EQ (entries[3].displayText, "FLOW8  [JACK]");
    EXPECT_TRUE (makeCaptureInputEntries ({ { "ALSA", { " " } } }).empty());
}

TEST (CaptureInputChoice, PreselectionFirstMatchWins)
{
    const auto entries = sampleEntries();
    // Precedence runs stored choice, then FLOW 8, then the current type and device, then entry 0.
    // For example, stored ALSA/system matches nothing because system is listed under JACK, so the
    // FLOW 8 rule picks index 1.
    const struct { const char* storedType; const char* storedDevice; bool flow8; const char* currentType; const char* currentDevice; int index; const char* what; } cases[] = {
        { "JACK", "system", true, "ALSA", "HDA Intel PCH", 2, "the stored choice beats everything" },
        { "ALSA", "system", true, "ALSA", "HDA Intel PCH", 1, "a stored name under another type does not match" },
        { "", "", true, "JACK", "system", 1, "FLOW 8: the first FLOW 8 device" },
        { "", "", false, "JACK", "system", 2, "not FLOW 8: the current type and input" },
        { "", "", false, "ALSA", "system", 0, "the current input under another type: the first entry" },
        { "", "", false, "", "", 0, "nothing: the first entry" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (preselectCaptureInput (entries, c.storedType, c.storedDevice, c.flow8, c.currentType, c.currentDevice), c.index) << c.what;

    // The FLOW 8 match is case-sensitive.
    const auto lower = makeCaptureInputEntries ({ { "ALSA", { "Mic", "flow 8" } } });
    // "flow 8" does not match, so the pick falls back to the first entry.
    EXPECT_EQ (preselectCaptureInput (lower, {}, {}, true, {}, {}), 0);
    // With no entries the result is -1.
    EXPECT_EQ (preselectCaptureInput ({}, {}, {}, true, {}, {}), -1);
}

TEST (CaptureInputChoice, TheSetupOpensOnlyTheChosenInputs)
{
    juce::AudioDeviceManager::AudioDeviceSetup current;
    current.outputDeviceName = "Main Out";
    current.inputDeviceName = "Other";
    current.sampleRate = 44100.0;
    current.bufferSize = 256;
    current.outputChannels.setRange (0, 2, true);
    current.inputChannels.setRange (0, 8, true);
    current.useDefaultInputChannels = true;

    // Channels are 0-based indices into the input device's channels.
    const auto setup = makeCaptureInputSetup (current, "FLOW 8 USB Audio", { 4, 5 });
    EXPECT_EQ (setup.inputDeviceName, "FLOW 8 USB Audio");
    EXPECT_FALSE (setup.useDefaultInputChannels);
    // Only the two chosen bits are set, replacing the 8 that were set before.
    EXPECT_EQ (setup.inputChannels.countNumberOfSetBits(), 2);
    EXPECT_EQ (setup.outputDeviceName, "Main Out");
    EXPECT_EQ (setup.outputChannels, current.outputChannels);
    EXPECT_EQ (setup.sampleRate, 44100.0);
    EXPECT_EQ (setup.bufferSize, 256);

    // The callback then gets the pair packed as its first and second input.
    EXPECT_EQ (packedInputIndex (setup.inputChannels, 4), 0);
    // The packed index is the channel's position among the set bits: 4 is the first set bit, so 0,
    // and 5 is 1.
    EXPECT_EQ (packedInputIndex (setup.inputChannels, 5), 1);

    // The measurement's single channel (input 3 -> channel 2); a negative channel is left out.
    const auto single = makeCaptureInputSetup (current, "Mic", { 2, -1 });
    // With { 2, -1 } the -1 is dropped, leaving the single bit 2.
    EXPECT_EQ (single.inputChannels.countNumberOfSetBits(), 1);
    EXPECT_TRUE (single.inputChannels[2]);
}
