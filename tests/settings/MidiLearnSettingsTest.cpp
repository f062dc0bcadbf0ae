/*
 * Checks that readMidiLearnAssignment, reading one assignment's fields stored under a key prefix
 * in a properties file, brings type, channel and number into range.
 */
#include <gtest/gtest.h>

#include "common/DazodFolders.h"
#include "settings/MidiLearnSettings.h"

// Learn assignments come from the settings file, which anyone may have edited: every field
// is clamped to its range, never rejected.
TEST (MidiLearnSettings, StoredValuesAreClampedToTheirRanges)
{
    struct Case
    {
        const char* type;
        const char* channel;
        const char* number;
        int wantType, wantChannel, wantNumber;
    };
    // Ranges seen here: type 0 to 3, channel 1 to 16, number 0 to 127; text that is not a number,
    // "junk" for type and an empty channel, comes back as the low end.
    const Case cases[] = {
        { "2", "10", "64", 2, 10, 64 },
        { "-4", "0", "-1", 0, 1, 0 },
        { "7", "99", "300", 3, 16, 127 },
        { "junk", "", "2147483647", 0, 1, 127 },
    };

    const auto folder = DazodFolders::createPrivateTemporaryFolder ("dazod-learn");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + "/" + c.channel + "/" + c.number);
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        juce::PropertiesFile file (folder.getChildFile ("settings.xml"), options);
        file.setValue ("learnPlayAssigned", true);
        file.setValue ("learnPlayType", c.type);
        file.setValue ("learnPlayChannel", c.channel);
        file.setValue ("learnPlayNumber", c.number);

        const auto a = readMidiLearnAssignment (file, "learnPlay");
        EXPECT_TRUE (a.assigned);
        EXPECT_EQ (a.type, c.wantType);
        EXPECT_EQ (a.channel, c.wantChannel);
        EXPECT_EQ (a.number, c.wantNumber);
    }
    folder.deleteRecursively();
}
