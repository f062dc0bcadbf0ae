/*
 * Opens each settings tab, the Third-Party Notices document and the help guide through the same
 * buttons a user clicks, checks that every picture shows more than one flat colour, and saves it
 * when asked. triggerClick posts its click asynchronously, so each step pumps messages until the
 * window or tab it expects has appeared. The test skips without an X display and points JACK at a
 * server that does not exist, with automatic start turned off.
 */
#include <gtest/gtest.h>

#include "app/HelpContent.h"
#include "app/LegalDocuments.h"
#include "app/SettingsTestSupport.h"
#include "app/SettingsWindow.h"
#include "support/BareXServer.h"
#include "support/MessagePump.h"
#include "support/Screenshots.h"
#include "support/ScreenDriving.h"

// Renders every tab of the settings window, the help window and a legal document as a person
// sees them, reached through the program's own controls. With DAZOD_SCREENSHOT_DIR set the
// pictures are saved there.

namespace
{

// Fails when the picture is one flat colour: the page drew nothing of its own.
void expectDrawn (const juce::Image& image, const juce::String& what)
{
    // Only every seventh pixel each way is compared with the centre pixel; a 1100 by 750 picture
    // gives 158 × 108 = 17064 samples, of which more than 100 must differ.
    const auto first = image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
    int differing = 0;
    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            differing += image.getPixelAt (x, y) != first ? 1 : 0;
    EXPECT_GT (differing, 100) << what;
}
} // namespace

TEST (SettingsScreenshot, EveryTabTheHelpWindowAndALegalDocument)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs an X display";
    ::setenv ("JACK_DEFAULT_SERVER", "dazod-no-such-server", 1);
    ::setenv ("JACK_NO_START_SERVER", "1", 1);
    ScopedSettingsFolder temp;
    // Keeps the settings read and written during the test inside the temporary folder.
    const ScopedXdgConfigHome xdg { temp.get() };

    MainComponent main;
    main.setSize (1100, 750);
    juce::Array<DisplayInfo> twoDisplays;
    // Two fixed displays: the first with a work area 30 pixels shorter at the top, the second to
    // its right at x 1920 with its full area as work area.
    twoDisplays.add ({ { 0, 0, 1920, 1080 }, { 0, 30, 1920, 1050 }, true });
    twoDisplays.add ({ { 1920, 0, 1920, 1080 }, { 1920, 0, 1920, 1080 }, false });
    main.getServices().presentation.setDisplayList (std::make_unique<FixedDisplayList> (twoDisplays));
    main.getHeaderBar().settingsButton.triggerClick();
    // The click is posted, so the window exists only after messages are pumped.
    ASSERT_TRUE (pumpMessagesUntil ([&main] { return main.getWindows().getSettingsWindow() != nullptr; }));
    auto* panel = dynamic_cast<MainComponent::SettingsPanel*> (main.getWindows().getSettingsWindow()->getContentComponent());
    ASSERT_NE (panel, nullptr);

    auto& tabs = panel->getTabs();
    const juce::StringArray files { "general", "displays", "midi-learn", "midi-io", "network-midi",
                                    "note-outputs", "lighting", "audio", "legal" };
    // The names list must match the tab count one for one, so a new tab without a name fails here
    // instead of saving under a wrong name.
    ASSERT_EQ (tabs.getNumTabs(), files.size());
    for (int i = 0; i < tabs.getNumTabs(); ++i)
    {
        // As a click on the tab does.
        tabs.getTabbedButtonBar().getTabButton (i)->triggerClick();
        ASSERT_TRUE (pumpMessagesUntil ([&tabs, i] { return tabs.getCurrentTabIndex() == i; })) << files[i];
        const auto image = panel->createComponentSnapshot (panel->getLocalBounds(), true, 1.0f);
        expectDrawn (image, files[i]);
        saveScreenshotIfAsked (image, "settings-" + files[i]);
    }

    // The Legal tab's Third-Party Notices button opens its document.
    auto* notices = findButton (*tabs.getTabContentComponent (8), "Third-Party Notices");
    ASSERT_NE (notices, nullptr);
    notices->triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&main] { return main.getWindows().getLegalDocumentWindow() != nullptr; }));
    auto* document = main.getWindows().getLegalDocumentWindow()->getContentComponent();
    const auto legalImage = document->createComponentSnapshot (document->getLocalBounds(), true, 1.0f);
    expectDrawn (legalImage, "legal document");
    saveScreenshotIfAsked (legalImage, "legal-third-party-notices");

    // The header's Help button opens the guide; a search narrows it.
    main.getWindows().closeSettingsWindow();
    main.getHeaderBar().helpButton.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&main] { return main.getWindows().getHelpWindow() != nullptr; }));
    auto* help = dynamic_cast<DazodHelpContent*> (main.getWindows().getHelpWindow()->getContentComponent());
    ASSERT_NE (help, nullptr);
    auto helpImage = help->createComponentSnapshot (help->getLocalBounds(), true, 1.0f);
    expectDrawn (helpImage, "help");
    saveScreenshotIfAsked (helpImage, "help-quick-start");

    help->getSearchEditor().setText ("lighting", true);
    // The search counts as applied once the topic combo shows this topic or holds fewer than 52
    // items.
    ASSERT_TRUE (pumpMessagesUntil ([help] { return help->getTopicCombo().getText() == "Performance Controls and Displays"
                                                 || help->getTopicCombo().getNumItems() < 52; }));
    helpImage = help->createComponentSnapshot (help->getLocalBounds(), true, 1.0f);
    saveScreenshotIfAsked (helpImage, "help-search-lighting");

    help->getCloseButton().triggerClick();
    // Closing is asynchronous too, so the test waits for the window pointer to become null.
    EXPECT_TRUE (pumpMessagesUntil ([&main] { return main.getWindows().getHelpWindow() == nullptr; }));
}
