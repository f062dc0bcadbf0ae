/*
 * Checks the window manager's Smart Mixer popup menu. Both items, with fixed ids and texts, are
 * disabled until openExternalMixerWindow and openSmartVocalSetlistWindow are assigned. Showing the
 * menu at a button and dismissing it calls neither callback, and smartMixerMenuChosen maps ids 1
 * and 2 to those callbacks and ignores 0. The open menu is found as any showing desktop component
 * other than the button, and it can be saved as a screenshot. The test needs an X display.
 */
#include <gtest/gtest.h>

#include "app/WindowManager.h"
#include "support/BareXServer.h"
#include "support/MessagePump.h"
#include "support/Screenshots.h"

namespace
{
// A menu item reduced to the fields the test compares; operator== lets whole item lists be
// compared with EXPECT_EQ.
struct Item
{
    int id;
    juce::String text;
    bool enabled, ticked;
    bool operator== (const Item& o) const { return id == o.id && text == o.text && enabled == o.enabled && ticked == o.ticked; }
};

// Walks the menu's top-level items in order with MenuItemIterator, copying id, text, enabled and
// ticked from each one.
std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back ({ it.getItem().itemID, it.getItem().text, it.getItem().isEnabled, it.getItem().isTicked });
    return items;
}

// Returns the first showing desktop component that is not the target, or nullptr. With only the
// button put on the desktop, any other showing window is taken to be the menu.
juce::Component* desktopWindowBesides (const juce::Component& target)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != &target && c->isShowing())
            return c;
    return nullptr;
}

// Only ever 0 or 1, because the search stops at the first other window.
int desktopWindowsBesides (const juce::Component& target) { return desktopWindowBesides (target) != nullptr ? 1 : 0; }
} // namespace

TEST (SmartMixerMenu, ItsTwoItemsAreDisabledUntilTheirWindowsExistAndADismissedMenuDoesNothing)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs an X display";

    WindowManager windows;
    juce::TextButton target ("Smart Mixer");
    target.setBounds (100, 100, 160, 40);
    target.addToDesktop (0);
    target.setVisible (true);

    // Shown at the button, and dismissed without a choice.
    const auto showAndDismiss = [&windows, &target] (const juce::String& screenshotName)
    {
        windows.showSmartMixerMenu (&target);
        // The menu window appears asynchronously, so the message loop is pumped until another
        // window shows.
        EXPECT_TRUE (pumpMessagesUntil ([&target] { return desktopWindowsBesides (target) > 0; })) << "the menu is on screen";
        if (auto* menuWindow = desktopWindowBesides (target))
            saveScreenshotIfAsked (menuWindow->createComponentSnapshot (menuWindow->getLocalBounds()), screenshotName);
        juce::PopupMenu::dismissAllActiveMenus();
        // The loop is pumped until the menu window is gone and then run for another 100 ms, so any
        // late callback from the dismissal would reach the counters checked below.
        EXPECT_TRUE (pumpMessagesUntil ([&target] { return desktopWindowsBesides (target) == 0; }));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    };

    // Before the callbacks are assigned, both items are disabled and unticked. Ids 1 and 2 are the
    // values passed to smartMixerMenuChosen below.
    const std::vector<Item> notBuilt { { 1, "OPEN SMART MIXER / EDIT SELECTED SONG...", false, false },
                                       { 2, "BATCH PROCESS SMART FX...", false, false } };
    EXPECT_EQ (itemsOf (windows.buildSmartMixerMenu()), notBuilt);
    showAndDismiss ("smart-mixer-menu-windows-not-built");

    int mixerOpens = 0, batchOpens = 0;
    // Assigning the two openers is the only change before the items are expected to be enabled.
    windows.openExternalMixerWindow = [&mixerOpens] { ++mixerOpens; };
    windows.openSmartVocalSetlistWindow = [&batchOpens] { ++batchOpens; };
    const std::vector<Item> built { { 1, "OPEN SMART MIXER / EDIT SELECTED SONG...", true, false },
                                    { 2, "BATCH PROCESS SMART FX...", true, false } };
    EXPECT_EQ (itemsOf (windows.buildSmartMixerMenu()), built);

    showAndDismiss ("smart-mixer-menu");
    EXPECT_EQ (mixerOpens, 0);
    EXPECT_EQ (batchOpens, 0);

    windows.smartMixerMenuChosen (1);
    EXPECT_EQ (mixerOpens, 1);
    windows.smartMixerMenuChosen (2);
    EXPECT_EQ (batchOpens, 1);
    // Id 0, which a JUCE popup reports when dismissed, opens nothing, so the total stays 2.
    windows.smartMixerMenuChosen (0);
    EXPECT_EQ (mixerOpens + batchOpens, 2);
}
