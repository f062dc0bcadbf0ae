#include <gtest/gtest.h>

#include "mixerui/MixerWindowTestRig.h"

// The SMART FX page sits in the window as its controls did: the same place in the children's
// order (which is what draws over what), the whole window's bounds, and the mouse only on its
// own controls, so the window's controls it covers are still reached.

TEST (SmartFxPage, ItsControlsKeepTheirPlaceInTheWindowAndOnlyTheyTakeTheMouse)
{
    MixerWindowTestRig rig;
    auto window = rig.make (DazodExternalMixerKind::xair);
    auto& page = window->getSmartFxPage();
    window->setVisible (true);
    pressButton (*window, MixerControl::tabSmartFx);
    ASSERT_TRUE (window->getSession().getPage() == MixerPage::smartFx);

    // Every control from the rack heading to APPLY CURRENT FX SLOT is the page's.
    const int first = (int) MixerControl::rackHeading, last = (int) MixerControl::applyFxSlotButton;
    for (int i = 0; i < numMixerControls; ++i)
        EXPECT_EQ (window->getControl ((MixerControl) i)->getParentComponent() == &page, i >= first && i <= last)
            << "control " << i;

    // Between the vocal profile library's controls and the dynamics heading, as they were.
    const int at = window->getIndexOfChildComponent (&page);
    ASSERT_GE (at, 1);
    EXPECT_EQ (window->getChildComponent (at - 1), &window->getVocalProfileLibraryView());
    EXPECT_EQ (window->getChildComponent (at + 1), window->getControl (MixerControl::dynamicsHeading)->getParentComponent());
    EXPECT_EQ (page.getBounds(), window->getLocalBounds());

    // A press on one of its buttons reaches the button; one on a window control beneath the
    // page reaches that control.
    auto* rackButton = window->getControl (MixerControl::designRackButton);
    ASSERT_TRUE (rackButton->isVisible());
    EXPECT_EQ (window->getComponentAt (rackButton->getBounds().getCentre()), rackButton);
    auto* title = window->getControl (MixerControl::title);
    ASSERT_TRUE (title->isVisible());
    EXPECT_EQ (window->getComponentAt (title->getBounds().getCentre()), title);
    auto* tab = window->getControl (MixerControl::tabMixer);
    EXPECT_EQ (window->getComponentAt (tab->getBounds().getCentre()), tab);
}
