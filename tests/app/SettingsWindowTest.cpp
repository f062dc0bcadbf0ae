/*
 * Tests the settings window that MainComponent opens: its nine tabs and the page type behind each,
 * reuse of an already open window, and the General, Displays and Legal pages. Each test runs with
 * XDG_CONFIG_HOME pointed at a fresh temporary folder, so the app's settings file lands at
 * Dazod/Dazod.settings inside it and can be reread with openSettingsFile to check what was
 * written. Clicks and other effects that go through the message loop are awaited with
 * pumpMessagesUntil. Every test is skipped when no X display can be prepared, including the ones
 * that never open a window.
 */
#include <gtest/gtest.h>
#include "app/MidiLearnSettingsPage.h"

#include "app/DisplaySettingsPage.h"
#include "app/GeneralSettingsPage.h"
#include "app/LegalDocuments.h"
#include "app/NamedMidiRoutesPage.h"
#include "app/SettingsTestSupport.h"
#include "app/SettingsWindow.h"
#include "support/BareXServer.h"
#include "support/MessagePump.h"

namespace
{
struct SettingsWindowTest : public ::testing::Test
{
    // Names a JACK server that does not exist and forbids auto-starting one, so audio code reached
    // through MainComponent cannot connect to or launch a real server.
    SettingsWindowTest()
    {
        ::setenv ("JACK_DEFAULT_SERVER", "dazod-no-such-server", 1);
        ::setenv ("JACK_NO_START_SERVER", "1", 1);
    }

    void SetUp() override
    {
        if (! prepareBareXServer())
            GTEST_SKIP() << "needs an X display";
    }

    // Returns nullptr when no window exists after opening or its content is not a SettingsPanel,
    // so callers assert on the result before using it.
    static MainComponent::SettingsPanel* openPanel (MainComponent& main)
    {
        main.getWindows().openSettingsWindow();
        auto* window = main.getWindows().getSettingsWindow();
        return window != nullptr ? dynamic_cast<MainComponent::SettingsPanel*> (window->getContentComponent()) : nullptr;
    }

    // A null result means the tab is missing or holds another type, so one EXPECT_NE checks both
    // presence and page type.
    template <typename Page>
    static Page* page (MainComponent::SettingsPanel& panel, int tab)
    {
        return dynamic_cast<Page*> (panel.getTabs().getTabContentComponent (tab));
    }

    // Members are built in declaration order and destroyed in reverse: the folder exists before
    // XDG_CONFIG_HOME points at it, and the old value is restored before the folder is deleted.
    ScopedSettingsFolder temp;
    const ScopedXdgConfigHome xdg { temp.get() };
    const juce::File settingsFile = temp.get().getChildFile ("Dazod/Dazod.settings");
};

// The second rectangle is the first moved down 30 and made 30 shorter, e.g. (0, 0, 1920, 1080)
// gives (0, 30, 1920, 1050).
DisplayInfo displayUnderTopBar (int x, int y, int w, int h, bool main)
{
    return { { x, y, w, h }, { x, y + 30, w, h - 30 }, main };
}
} // namespace

TEST_F (SettingsWindowTest, NineTabsInOrderEachShowingItsPageAndASecondOpenKeepsThem)
{
    MainComponent main;
    auto* panel = openPanel (main);
    ASSERT_NE (panel, nullptr);
    auto& tabs = panel->getTabs();

    const juce::StringArray names { "General", "Displays", "MIDI Learn", "MIDI I/O", "Network MIDI",
                                    "Note Outputs", "Lighting", "Audio", "Legal" };
    EXPECT_EQ (tabs.getTabNames(), names);
    EXPECT_FALSE (main.getWindows().getSettingsWindow()->isResizable());
    EXPECT_EQ (main.getWindows().getSettingsWindow()->getName(), "Dazod Settings");

    for (int i = 0; i < tabs.getNumTabs(); ++i)
    {
        // A tab's content is only showing, and laid out at full size, once its tab is the current
        // one.
        tabs.setCurrentTabIndex (i);
        auto* content = tabs.getTabContentComponent (i);
        ASSERT_NE (content, nullptr) << names[i];
        EXPECT_TRUE (content->isShowing()) << names[i];
        EXPECT_GT (content->getWidth(), 800) << names[i];
        EXPECT_GT (content->getHeight(), 500) << names[i];
    }

    EXPECT_NE (page<GeneralSettingsPage> (*panel, 0), nullptr);
    EXPECT_NE (page<DisplaySettingsPage> (*panel, 1), nullptr);
    EXPECT_NE (page<LegalSettingsPage> (*panel, 8), nullptr);

    EXPECT_NE (page<MidiLearnSettingsPage> (*panel, 2), nullptr);

    // The route tabs: one route page each, the MIDI I/O and Network MIDI tabs two inner pages.
    auto* notes = page<NamedMidiRoutesPage> (*panel, 5);
    ASSERT_NE (notes, nullptr);
    EXPECT_EQ (notes->getKind(), NamedMidiRouteKind::Notes);
    auto* lightingPage = page<NamedMidiRoutesPage> (*panel, 6);
    ASSERT_NE (lightingPage, nullptr);
    EXPECT_TRUE (lightingPage->isLightingPage());
    // Tabs 3 and 4 hold a nested TabbedComponent as their first child, with the input routes on
    // inner tab 0 and the output routes on inner tab 1.
    for (int tab : { 3, 4 })
    {
        auto* inner = tabs.getTabContentComponent (tab)->getChildComponent (0);
        auto* innerTabs = dynamic_cast<juce::TabbedComponent*> (inner);
        ASSERT_NE (innerTabs, nullptr) << names[tab];
        ASSERT_EQ (innerTabs->getNumTabs(), 2) << names[tab];
        for (int i = 0; i < 2; ++i)
        {
            auto* routes = dynamic_cast<NamedMidiRoutesPage*> (innerTabs->getTabContentComponent (i));
            ASSERT_NE (routes, nullptr) << names[tab] << " " << i;
            EXPECT_EQ (routes->getKind(), i == 0 ? NamedMidiRouteKind::Input : NamedMidiRouteKind::Output);
        }
    }

    // Tab 5 is selected before reopening, so the later checks show that a second open neither
    // rebuilds the pages nor resets the selected tab.
    tabs.setCurrentTabIndex (5);
    auto* first = tabs.getTabContentComponent (1);
    main.getWindows().openSettingsWindow();
    EXPECT_EQ (openPanel (main), panel) << "the open window is reused";
    EXPECT_EQ (tabs.getTabContentComponent (1), first);
    EXPECT_EQ (tabs.getCurrentTabIndex(), 5);
}

TEST_F (SettingsWindowTest, TheGeneralPageSaysWhetherAServerIsSetAndItsButtonsLayOutOnAShortPage)
{
    UpdateChecker checker;
    std::vector<UpdateNotice> notices;
    checker.showNotice = [&notices] (const UpdateNotice& n) { notices.push_back (n); };

    GeneralSettingsPage general (checker);
    // The label says "never checks" while the click's notice says "does not check"; both strings
    // are pinned.
    EXPECT_EQ (general.serverLabel.getText(), "No update server is set, so Dazod never checks for updates.");
    general.checkButton.triggerClick();
    // The notice reaches showNotice through the message loop, so the test pumps until one is
    // recorded.
    ASSERT_TRUE (pumpMessagesUntil ([&notices] { return ! notices.empty(); }));
    EXPECT_EQ (notices[0].text, "No update server is set, so Dazod does not check for updates.");

    // A 39-pixel height is too short for the buttons, so both collapse to zero height; at 400 x
    // 300 they sit inside 20-pixel margins (width 360), the second 12 pixels below the first (20 +
    // 32 + 12 = 64).
    general.setSize (400, 39);
    EXPECT_EQ (general.aboutButton.getHeight(), 0);
    EXPECT_EQ (general.checkButton.getHeight(), 0);
    general.setSize (400, 300);
    EXPECT_EQ (general.aboutButton.getBounds(), juce::Rectangle<int> (20, 20, 360, 32));
    EXPECT_EQ (general.checkButton.getBounds(), juce::Rectangle<int> (20, 64, 360, 36));
}

TEST_F (SettingsWindowTest, DisplaysAreNamedAndTheDetectionLineFollowsTheChoice)
{
    MainComponent main;
    auto& presentation = main.getServices().presentation;
    presentation.setDisplayList (std::make_unique<FixedDisplayList> (
        juce::Array<DisplayInfo> { displayUnderTopBar (0, 0, 1920, 1080, true), displayUnderTopBar (1920, 0, 1280, 720, false) }));
    presentation.setVideoOutputDisplayIndex (1);
    // Index 5 is out of range for two displays; the combo shows it as the last display while the
    // stored index stays 5.
    presentation.setLyricsOutputDisplayIndex (5);   // a display that was unplugged
    const auto before = settingsFile.loadFileAsString();

    auto* panel = openPanel (main);
    ASSERT_NE (panel, nullptr);
    auto* displays = page<DisplaySettingsPage> (*panel, 1);
    ASSERT_NE (displays, nullptr);
    // Comparing the raw file text shows that building the page saved nothing.
    EXPECT_EQ (settingsFile.loadFileAsString(), before) << "opening the page writes nothing";

    EXPECT_EQ (displays->videoDisplayCombo.getItemText (0), "Display 1 (Primary) - 1920 x 1080 @ 0,0");
    EXPECT_EQ (displays->videoDisplayCombo.getItemText (1), "Display 2 - 1280 x 720 @ 1920,0");
    // Combo ids are display index plus one, so id 2 is index 1, the same screen as video; that is
    // why the line below reports the SAME screen.
    EXPECT_EQ (displays->lyricsDisplayCombo.getSelectedId(), 2) << "shown as the last display";
    EXPECT_EQ (presentation.getLyricsOutputDisplayIndex(), 5) << "and kept until the user picks another";
    EXPECT_EQ (displays->detectionLabel.getText(), "Detected 2 displays.  Video and lyrics currently point to the SAME screen.");
    EXPECT_EQ (displays->detectionLabel.findColour (juce::Label::textColourId), juce::Colour (0xffffc857));

    // Picking id 1 stores index 0, moving lyrics off the video screen, so the line text and its
    // colour change at once.
    displays->lyricsDisplayCombo.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (presentation.getLyricsOutputDisplayIndex(), 0);
    EXPECT_EQ (displays->detectionLabel.getText(), "Detected 2 displays.  Video and lyrics are routed independently.");
    EXPECT_NE (displays->detectionLabel.findColour (juce::Label::textColourId), juce::Colour (0xffffc857));

    displays->videoModeCombo.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (presentation.getVideoPresentationMode(), PresentationMode::disabled);
    // A fresh PropertiesFile rereads the file, proving the choices were saved immediately rather
    // than held in memory.
    auto stored = openSettingsFile (settingsFile);
    EXPECT_EQ (stored->getValue ("videoPresentationMode"), "0");
    EXPECT_EQ (stored->getValue ("autoFullscreenVideoOutput"), "0");
    EXPECT_EQ (stored->getValue ("lyricsOutputDisplayIndex"), "0");

    // Combo id 3 maps to tick, stored as "2": the stored value is the combo id minus one here.
    displays->afterSongCombo.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (main.getServices().show.getPlayedSongBehaviour(), PlayedSongBehaviour::tick);
    EXPECT_EQ (openSettingsFile (settingsFile)->getValue ("playedSongBehaviour"), "2");
}

TEST_F (SettingsWindowTest, WithOneDisplayOrNoneTheLineSaysSo)
{
    MainComponent main;
    auto& presentation = main.getServices().presentation;

    // With one display both outputs can only point to it, so the line reports the SAME screen.
    presentation.setDisplayList (std::make_unique<FixedDisplayList> (juce::Array<DisplayInfo> { displayUnderTopBar (0, 0, 1366, 768, true) }));
    DisplaySettingsPage one (presentation, main.getServices().show, main.getServices().setlistModel);
    EXPECT_EQ (one.videoDisplayCombo.getText(), "Display 1 (Primary) - 1366 x 768 @ 0,0");
    EXPECT_EQ (one.lyricsDisplayCombo.getText(), "Display 1 (Primary) - 1366 x 768 @ 0,0");
    EXPECT_EQ (one.detectionLabel.getText(), "Detected 1 display.  Video and lyrics currently point to the SAME screen.");

    // With no displays the combos are empty with no selection, and the line falls back to the
    // independent wording.
    presentation.setDisplayList (std::make_unique<FixedDisplayList> (juce::Array<DisplayInfo>()));
    DisplaySettingsPage none (presentation, main.getServices().show, main.getServices().setlistModel);
    EXPECT_EQ (none.videoDisplayCombo.getNumItems(), 0);
    EXPECT_EQ (none.videoDisplayCombo.getSelectedId(), 0);
    EXPECT_EQ (none.detectionLabel.getText(), "Detected 0 displays.  Video and lyrics are routed independently.");
}

TEST_F (SettingsWindowTest, ResetPlayedMarksClearsThemWithoutTouchingTheSetlistFiles)
{
    MainComponent main;
    const auto& songs = main.getPlaylist();
    for (int i = 0; i < 3; ++i)
    {
        MainComponent::PlaylistItem item;
        item.displayName = "Song " + juce::String (i);
        item.path = juce::File ("/nonexistent/song" + juce::String (i) + ".wav");
        item.durationSeconds = 180.0;
        // Songs 0 and 2 start played and song 1 unplayed.
        item.played = i != 1;
        main.getServices().setlistModel.addSong (item);
    }
    // The added songs are written first, so that a change the reset would mark shows.
    main.getServices().setlistFiles.startPlaylistFilesWrite();
    ASSERT_TRUE (pumpMessagesUntil ([&main] { return ! main.getServices().setlistFiles.isPlaylistFilesWriteInProgress(); }));
    // Asserting that no autosave is pending after the write gives a clean baseline, so any
    // autosave the reset requested would show in the final check.
    const bool pendingBefore = main.getServices().setlistFiles.isPlaylistAutosavePending();
    ASSERT_FALSE (pendingBefore);

    DisplaySettingsPage displays (main.getServices().presentation, main.getServices().show, main.getServices().setlistModel);
    int repaints = 0;
    displays.onSetlistLookChanged = [&repaints] { ++repaints; };
    displays.resetPlayedButton.triggerClick();
    // The repaint callback fires through the message loop; exactly one call is awaited.
    ASSERT_TRUE (pumpMessagesUntil ([&repaints] { return repaints == 1; }));
    for (auto& song : songs)
        EXPECT_FALSE (song.played) << song.displayName;
    // An unchanged pending flag shows the reset did not schedule a write of the setlist files.
    EXPECT_EQ (main.getServices().setlistFiles.isPlaylistAutosavePending(), pendingBefore);
}

TEST_F (SettingsWindowTest, TheConsentIsStoredAtOnceAndShownWhenTheWindowIsOpenedAgain)
{
    MainComponent main;
    auto* panel = openPanel (main);
    ASSERT_NE (panel, nullptr);
    auto* legal = page<LegalSettingsPage> (*panel, 8);
    ASSERT_NE (legal, nullptr);
    EXPECT_FALSE (legal->consentToggle.getToggleState());

    // The toggle change is awaited through the message loop, then the file is reread to show the
    // consent was written at once.
    legal->consentToggle.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&legal] { return legal->consentToggle.getToggleState(); }));
    EXPECT_EQ (openSettingsFile (settingsFile)->getValue ("betaDiagnosticsConsent"), "1");

    // Closing and reopening builds a new Legal page, which must read the stored consent to show
    // the toggle on.
    main.getWindows().closeSettingsWindow();
    panel = openPanel (main);
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (page<LegalSettingsPage> (*panel, 8)->consentToggle.getToggleState());

    // Without a settings file the toggle shows false and stores nothing.
    LegalSettingsPage withoutFile (nullptr, {});
    EXPECT_FALSE (withoutFile.consentToggle.getToggleState());
    withoutFile.consentToggle.triggerClick();
}
