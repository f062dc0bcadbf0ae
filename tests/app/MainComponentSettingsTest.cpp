/*
 * Checks that MainComponent, built with the user configuration folder pointed at a temporary
 * folder, creates the settings file on first start, reads it back unchanged on the next, clamps
 * seeded values, shows them in its controls and saves an edit at once. The fixture members build
 * in declaration order: the temporary folder, then the XDG override pointing at it, then the
 * settings path inside it. Each test seeds the file with storeBeforeStart before it builds any
 * MainComponent, because the component loads the file only while it is being built.
 */
#include <gtest/gtest.h>

#include "app/MainComponent.h"
#include "app/SettingsTestSupport.h"

namespace
{
// The main component loads the settings file from the user configuration folder when it
// is built and writes it back at once.
struct MainComponentSettings : public ::testing::Test
{
    // The environment is set here, before the test body builds a MainComponent, so the component's
    // audio setup finds no server and opens no device.
    MainComponentSettings()
    {
        // No audio device: JACK is pointed at a server that does not run.
        ::setenv ("JACK_DEFAULT_SERVER", "dazod-no-such-server", 1);
        ::setenv ("JACK_NO_START_SERVER", "1", 1);
    }

    // Creates the settings folder, since the file cannot be saved without it, then writes every
    // pair through the same properties file the component reads.
    void storeBeforeStart (std::initializer_list<std::pair<const char*, juce::var>> values)
    {
        ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory());
        auto file = openSettingsFile (settingsFile);
        for (auto& [key, value] : values)
            file->setValue (key, value);
        ASSERT_TRUE (file->save());
    }

    // The order of these three members matters: xdg reads temp.get(), and settingsFile is derived
    // from the same folder.
    ScopedSettingsFolder temp;
    const ScopedXdgConfigHome xdg{temp.get()};
    const juce::File settingsFile = temp.get().getChildFile ("Dazod/Dazod.settings");
};
} // namespace

// The route id is stored, not regenerated: the first start invents one output route, and the
// second start must load that same id.
TEST_F (MainComponentSettings, FirstStartCreatesTheSettingsFileAndTheSecondReadsItBack)
{
    juce::String firstRouteId;
    {
        MainComponent main;
        ASSERT_TRUE (settingsFile.existsAsFile());
        const auto& s = main.getServices().settingsStore.getSettings();
        EXPECT_EQ (s.midiSelectorSchemaVersion, 2);
        ASSERT_EQ (s.routes.outputs.size(), 1u);
        firstRouteId = s.routes.outputs[0].id;
    }

    const auto written = settingsFile.loadFileAsString();
    // Neither key was ever set by the test, so their presence shows that defaults are written out
    // on the first start.
    EXPECT_TRUE (written.contains ("name=\"peakSafeLimiterEnabled\""));
    EXPECT_TRUE (written.contains ("name=\"learnLiveExtendNumber\""));

    {
        MainComponent main;
        EXPECT_EQ (main.getServices().settingsStore.getSettings().routes.outputs[0].id, firstRouteId);
    }

    // The second start loads and writes back again; a byte-identical file shows the round trip
    // loses and reorders nothing.
    EXPECT_EQ (settingsFile.loadFileAsString(), written);
}

TEST_F (MainComponentSettings, ChangedValuesAreWrittenAndLoadedByTheNextStart)
{
    // Port 0 is out of range and must come back as 1; setlistLibraryPinnedV1 is not checked
    // through the settings struct, and the test looks only at whether the rewrite keeps it.
    storeBeforeStart ({{"playedSongBehaviour", 1}, {"peakSafeLimiterEnabled", false}, {"externalMixerXAirPort", 0}, {"setlistLibraryPinnedV1", "pinned"}});

    {
        MainComponent main;
        const auto& s = main.getServices().settingsStore.getSettings();
        EXPECT_EQ (s.playedSongBehaviour, PlayedSongBehaviour::greyOut);
        EXPECT_FALSE (s.peakSafeLimiterEnabled);
        EXPECT_EQ (s.mixer.xairPort, 1);
    }

    auto file = openSettingsFile (settingsFile);
    EXPECT_EQ (file->getIntValue ("playedSongBehaviour"), 1);
    // A false boolean is stored as the string "0".
    EXPECT_EQ (file->getValue ("peakSafeLimiterEnabled"), "0");
    EXPECT_EQ (file->getIntValue ("externalMixerXAirPort"), 1);
    EXPECT_EQ (file->getValue ("setlistLibraryPinnedV1"), "pinned");
}

TEST_F (MainComponentSettings, LoadedValuesAreShownInTheControlsAndAnEditIsSavedAtOnce)
{
    // Listen channel 40 lies above the 1 to 16 range and lighting type 2 is stored as a plain
    // number, so the checks below show clamping and the value-to-selector-id mapping.
    storeBeforeStart ({{"dazodMidiChannel", 7}, {"dazodRemoteListenChannel", 40}, {"lightingMessageType", 2}, {"peakSafeLimiterEnabled", false}});

    MainComponent main;

    // The seeded output route carries the program channel back to the field.
    EXPECT_EQ (main.getLegacyMidiPage().dazodMidiChannelField.getText(), "7");
    // 40 is clamped to the top channel, 16.
    EXPECT_EQ (main.getLegacyMidiPage().remoteListenChannelField.getText(), "16");
    // Selector ids are one-based, so stored type 2 shows as id 3.
    EXPECT_EQ (main.getLegacyMidiPage().lightingTypeSelector.getSelectedId(), 3);
    EXPECT_FALSE (main.getBottomPanel().track.peakSafeLimiterToggle.getToggleState());
    // The loaded flag reaches the audio engine's limiter as well as the toggle.
    EXPECT_FALSE (main.getServices().audioEngine.getLimiter().enabled.load());
    EXPECT_EQ (main.getLegacyMidiPage().midiInputSelector.getSelectedId(), 1);

    // The field reports the change through the message loop; the save follows at once.
    main.getLegacyMidiPage().dazodMidiChannelField.setText ("12", true);
    // Reopens the file on every call, so each poll sees what is on disk, not a cached copy.
    const auto stored = [&]
    { return openSettingsFile (settingsFile)->getIntValue ("dazodMidiChannel"); };
    // Polls up to 200 times with 10 ms of message loop each, about 2 s at most, and stops as soon
    // as the save has landed.
    for (int i = 0; i < 200 && stored() != 12; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    auto file = openSettingsFile (settingsFile);
    EXPECT_EQ (file->getIntValue ("dazodMidiChannel"), 12);
    // The untouched channel is written back as its clamped 16, not the seeded 40.
    EXPECT_EQ (file->getIntValue ("dazodRemoteListenChannel"), 16);
}
