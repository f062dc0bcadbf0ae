/*
 * Drives the mixer setup window through each of its pages by simulated clicks, for a song of each
 * external mixer kind, at two window sizes, and checks what each page shows. Small helpers find
 * the controls the user can see (shown and given non-empty bounds, in enum order) and name them
 * through an X-macro table for failure messages. checkPage applies two layout rules to every page:
 * controls lie inside the window and none overlap, and toggle text stays readable. It then checks
 * visibility, text and placement expected for that page and kind. The test loads three generated
 * songs, gives each row a kind, opens the window from the Smart Mixer menu, visits the pages in a
 * fixed order with a snapshot per page and size, and closes the window before the next kind.
 */
#include <gtest/gtest.h>

#include "app/MainComponent.h"
#include "support/BareXServer.h"
#include "support/MainScreenTestAccess.h"
#include "support/MediaFixtures.h"
#include "support/MessagePump.h"
#include "support/Screenshots.h"
#include "support/SongEdits.h"
#include "mixerui/MixerWindowTestRig.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace
{
using C = MixerControl;

const std::map<MixerControl, const char*>& controlNames()
{
// DAZOD_MIXER_WINDOW_CONTROLS expands the entry macro once per control, giving {enum value,
// stringized name} pairs; it is undefined straight after so it cannot leak into later code.
#define DAZOD_NAME_ENTRY(type, name) { MixerControl::name, #name },
    // A function-local static, so the map is built once, on the first call.
    static const std::map<MixerControl, const char*> names { DAZOD_MIXER_WINDOW_CONTROLS (DAZOD_NAME_ENTRY) };
#undef DAZOD_NAME_ENTRY
    return names;
}

// Uses at(), so a control missing from the macro list throws std::out_of_range instead of yielding
// a null name.
const char* nameOf (MixerControl c) { return controlNames().at (c); }

// A control the user sees: shown, and given room by the layout.
bool seen (const ExternalMixerSetupWindow& w, MixerControl c)
{
    // The result is dereferenced unchecked, so every control index passed here must map to a
    // component.
    auto* control = w.getControl (c);
    // Both conditions are needed: a control whose visible flag is set but which the layout gave
    // zero size still counts as unseen.
    return control->isShowing() && ! control->getBounds().isEmpty();
}

std::vector<MixerControl> seenControls (const ExternalMixerSetupWindow& w)
{
    std::vector<MixerControl> result;
    // Walks every enum value from 0 to numMixerControls - 1 by cast, so the result comes out in
    // enum order; the advanced-EQ check depends on that order.
    for (int i = 0; i < numMixerControls; ++i)
        if (seen (w, (MixerControl) i))
            result.push_back ((MixerControl) i);
    return result;
}

juce::String shownText (const ExternalMixerSetupWindow& w, MixerControl c)
{
    // Labels report their text; anything else is treated as a button through buttonOf.
    if (auto* label = dynamic_cast<juce::Label*> (w.getControl (c)))
        return label->getText();
    return buttonOf (w, c).getButtonText();
}

// A click as the user makes it: the button's own click message, then the message loop.
void clickAsUser (ExternalMixerSetupWindow& w, MixerControl c)
{
    // triggerClick delivers the click through the message queue, so the handler has not run until
    // the dispatch loop below is pumped.
    buttonOf (w, c).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

// A click on a button that may still be off because its feature is not available yet: then its
// handler, as the click will run it once the button is on.
void clickEvenIfNotAvailableYet (ExternalMixerSetupWindow& w, MixerControl c)
{
    // Enabled buttons take the same path as a user click.
    if (buttonOf (w, c).isEnabled())
    {
        clickAsUser (w, c);
        return;
    }
    // For a disabled button the handler is called directly, skipping the enabled check; the loop
    // is then pumped so messages the handler posts are handled too.
    runClickHandler (w, buttonOf (w, c));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

// What holds on every page at every size: the controls seen lie inside the window and no two
// of them cover each other.
void expectSeenControlsInsideAndApart (const ExternalMixerSetupWindow& w, const juce::String& where)
{
    const auto shown = seenControls (w);
    // Checks each pair once, since j starts after i; contains() requires the whole rectangle
    // inside the window, not just an overlap.
    for (size_t i = 0; i < shown.size(); ++i)
    {
        const auto a = w.getControl (shown[i])->getBounds();
        EXPECT_TRUE (w.getLocalBounds().contains (a)) << where << ": " << nameOf (shown[i]) << " " << a.toString();
        for (size_t j = i + 1; j < shown.size(); ++j)
        {
            const auto b = w.getControl (shown[j])->getBounds();
            EXPECT_FALSE (a.intersects (b)) << where << ": " << nameOf (shown[i]) << " " << a.toString()
                                            << " covers " << nameOf (shown[j]) << " " << b.toString();
        }
    }
}

// A toggle's words stay on one line while the look squeezes them at most to 70 % of their width
// beside the tick box; narrower, they break into lines too small to read.
void expectTogglesReadable (const ExternalMixerSetupWindow& w, const juce::String& where)
{
    for (auto c : seenControls (w))
    {
        auto* toggle = dynamic_cast<juce::ToggleButton*> (w.getControl (c));
        if (toggle == nullptr || toggle->getButtonText().isEmpty())
            continue;
        // The font follows the toggle's height, capped at 15: a 24 px toggle gets min(15, 18) =
        // 15; a 16 px one gets 12.
        const auto fontSize = std::min (15.0f, (float) toggle->getHeight() * 0.75f);
        // Room left after the tick box (1.1 times the font, rounded) and 12 px of padding; for
        // example a 150 px wide toggle with font 12 gives 150 - 13 - 12 = 125.
        const auto room = (float) (toggle->getWidth() - juce::roundToInt (fontSize * 1.1f) - 12);
        // The text may shrink to 70 % of its natural width, so it passes when 0.7 times its width
        // at this font fits in the room.
        const auto needed = juce::Font (fontSize).getStringWidthFloat (toggle->getButtonText()) * 0.7f;
        EXPECT_LE (needed, room) << where << ": " << nameOf (c) << " \"" << toggle->getButtonText() << "\" in "
                                 << toggle->getBounds().toString();
    }
}

void expectSeen (const ExternalMixerSetupWindow& w, std::initializer_list<MixerControl> controls, bool expected,
                 const juce::String& where)
{
    // The message reports "not seen" when the control should have been seen, and "seen" when it
    // should have been hidden.
    for (auto c : controls)
        EXPECT_EQ (seen (w, c), expected) << where << ": " << nameOf (c) << (expected ? " not seen" : " seen");
}

bool tabActive (const ExternalMixerSetupWindow& w, MixerControl tab)
{
    // The active tab is recognised only by its background colour matching this one fixed green;
    // any other colour counts as inactive.
    return buttonOf (w, tab).findColour (juce::TextButton::buttonColourId) == juce::Colour (0xff17653f);
}

struct Kind
{
    // The mixer kind given to the song before the window opens.
    DazodExternalMixerKind kind;
    // Short label used in picture names and failure messages.
    const char* name;
};

// The pages that are pictured; the order the test visits them is set in the test body, not by this
// enum.
enum class PicturePage { singer, library, mixer, smartFx, backingEq, advancedEq };

const char* pictureName (PicturePage p)
{
    switch (p)
    {
        case PicturePage::singer:     return "singer-venue";
        case PicturePage::library:    return "library";
        case PicturePage::mixer:      return "smart-mixer";
        case PicturePage::smartFx:    return "smart-fx";
        case PicturePage::backingEq:  return "backing-eq";
        case PicturePage::advancedEq: return "advanced-eq";
    }
    // Reached only for a value outside the enum; it also keeps every path returning.
    return "";
}

// What each page shows for the kind, at the window's present size.
void checkPage (const ExternalMixerSetupWindow& w, PicturePage page, DazodExternalMixerKind kind, const juce::String& where)
{
    // A square window counts as wide; of the two test sizes, 1280x760 is wide and 1000x1400 is
    // tall.
    const bool wide = w.getWidth() >= w.getHeight();
    // The general layout rules run on every page before its own checks.
    expectSeenControlsInsideAndApart (w, where);
    expectTogglesReadable (w, where);

    switch (page)
    {
        case PicturePage::mixer:
            EXPECT_TRUE (tabActive (w, C::tabMixer)) << where;
            expectSeen (w, { C::stripViewport, C::tabMixer, C::tabSingerSetup, C::tabSmartFx, C::tabBackingEq }, true, where);
            expectSeen (w, { C::eqHeading, C::singerSetupHeading, C::venueHeading, C::rackHeading, C::slotChoice1 }, false, where);
            // The Smart FX tab is enabled exactly when the song has a mixer kind.
            EXPECT_EQ (buttonOf (w, C::tabSmartFx).isEnabled(), kind != DazodExternalMixerKind::none) << where;
            break;

        case PicturePage::singer:
            EXPECT_TRUE (showsSingerSetup (w.getSession().getPage())) << where;
            EXPECT_TRUE (tabActive (w, C::tabSingerSetup)) << where;
            EXPECT_FALSE (tabActive (w, C::tabMixer)) << where;
            expectSeen (w, { C::singerSetupHeading, C::createProfileButton, C::importAcappellaButton, C::venueHeading,
                             C::useLiveSpaceToggle, C::liveSpaceTrimSlider, C::venueSourceBox, C::audienceBox,
                             C::furnishingBox, C::venueNameEditor, C::calibrateVenueButton, C::measurementInputBox,
                             C::micProfileBox, C::wirelessBox, C::liveSpaceStatusLabel }, true, where);
            // The rack, its send rows and the strips belong to other pages.
            expectSeen (w, { C::stripViewport, C::rackHeading, C::slotChoice1, C::slotChoice2, C::sendSlider1,
                             C::singerFxHeading, C::liveDeliveryLabel, C::eqHeading, C::libraryViewport,
                             C::singerSetupSummaryLabel }, false, where);
            // Three branches: no mixer, X AIR, and any other kind, which in this test is Flow 8.
            if (kind == DazodExternalMixerKind::none)
            {
                EXPECT_EQ (shownText (w, C::createProfileButton), "CAPTURE VOICE - CHOOSE INPUT + SING 12s") << where;
                expectSeen (w, { C::openLibraryButton, C::libraryStatusLabel }, true, where);
                expectSeen (w, { C::singerProfileBox, C::micInputBox, C::vocalProfileBox, C::routingBox,
                                 C::includeCompressorToggle, C::reverbWetEqBox, C::saveSingerProfileButton }, false, where);
            }
            else if (kind == DazodExternalMixerKind::xair)
            {
                EXPECT_EQ (shownText (w, C::createProfileButton), "CALIBRATE VOICE - 12s") << where;
                EXPECT_EQ (shownText (w, C::measurementInputLabel), "MEASUREMENT MIXER CH") << where;
                expectSeen (w, { C::singerProfileBox, C::micInputBox, C::vocalChannelBox, C::routingBox,
                                 C::autoVocalGainButton, C::includeGateToggle, C::includeCompressorToggle,
                                 C::reverbWetEqBox, C::saveSingerProfileButton }, true, where);
                expectSeen (w, { C::vocalProfileBox, C::openLibraryButton, C::fxFeedBox }, false, where);
            }
            else
            {
                EXPECT_EQ (shownText (w, C::createProfileButton), "CHOOSE INPUT + SING 12s") << where;
                EXPECT_EQ (shownText (w, C::measurementInputLabel), "DEVICE INPUT CHANNEL") << where;
                expectSeen (w, { C::singerProfileBox, C::vocalProfileBox, C::includeCompressorToggle }, true, where);
                expectSeen (w, { C::micInputBox, C::routingBox, C::includeGateToggle, C::reverbWetEqBox,
                                 C::saveSingerProfileButton, C::openLibraryButton, C::slotChoice3 }, false, where);
            }
            // Side by side in a wide window, the venue under the singer in a tall one.
            if (wide)
                EXPECT_GT (w.getLayout().secondPanel.getX(), w.getLayout().singerPanel.getRight()) << where;
            else
                EXPECT_GT (w.getLayout().secondPanel.getY(), w.getLayout().singerPanel.getBottom()) << where;
            break;

        case PicturePage::library:
            EXPECT_EQ (w.getSession().getPage(), MixerPage::vocalProfileLibrary) << where;
            expectSeen (w, { C::tabMixer, C::tabSingerSetup, C::libraryHeading, C::libraryViewport, C::backToSingerButton,
                             C::newProfileButton, C::renameProfileButton, C::deleteProfileButton, C::libraryStatusLabel },
                        true, where);
            expectSeen (w, { C::openLibraryButton, C::venueHeading, C::useLiveSpaceToggle, C::createProfileButton,
                             C::smartVocalStatusLabel, C::stripViewport }, false, where);
            // Without a venue panel the library takes the page's whole width.
            EXPECT_TRUE (w.getLayout().secondPanel.isEmpty()) << where;
            // Integer division: at 1280 wide the viewport must exceed 960 px, at 1000 wide 750 px.
            EXPECT_GT (w.getControl (C::libraryViewport)->getWidth(), w.getWidth() * 3 / 4) << where;
            break;

        case PicturePage::smartFx:
            // With no mixer the click on the disabled tab changed nothing, so the window is still
            // expected on the mixer page.
            if (kind == DazodExternalMixerKind::none)
            {
                // No rack without a mixer: the greyed tab ignores the click.
                EXPECT_FALSE (buttonOf (w, C::tabSmartFx).isEnabled()) << where;
                EXPECT_FALSE (showsSmartFx (w.getSession().getPage())) << where;
                EXPECT_TRUE (tabActive (w, C::tabMixer)) << where;
                expectSeen (w, { C::stripViewport }, true, where);
                expectSeen (w, { C::rackHeading, C::slotChoice1, C::designRackButton, C::venueHeading }, false, where);
                break;
            }
            EXPECT_TRUE (showsSmartFx (w.getSession().getPage())) << where;
            EXPECT_TRUE (tabActive (w, C::tabSmartFx)) << where;
            expectSeen (w, { C::rackHeading, C::recallGlobalRackToggle, C::useGlobalRackToggle, C::slotTitle1,
                             C::slotChoice1, C::slotStatus1, C::slotChoice2, C::advancedFxButton, C::viewFxSummaryButton,
                             C::designRackButton, C::smartVocalStatusLabel, C::venueHeading, C::liveDeliveryLabel,
                             C::fxDeliveryLabel, C::liveSpaceStatusLabel }, true, where);
            expectSeen (w, { C::stripViewport, C::singerSetupHeading, C::singerProfileBox, C::liveSpaceTrimSlider,
                             C::venueSourceBox, C::sendSlider1, C::fxParameterViewport, C::smartEffectBox }, false, where);
            EXPECT_EQ (shownText (w, C::designRackButton), "REPROCESS SELECTED SONG SMART FX") << where;
            EXPECT_EQ (shownText (w, C::advancedFxButton), "EDIT SELECTED SONG FX...") << where;
            // X AIR shows four rack slots; the other kind shows only two, with slots 3 and 4 left
            // at empty bounds.
            if (kind == DazodExternalMixerKind::xair)
            {
                EXPECT_EQ (shownText (w, C::rackHeading), "SONG FX RACK - GLOBAL (PER SONG)") << where;
                expectSeen (w, { C::slotChoice3, C::slotChoice4 }, true, where);
            }
            else
            {
                EXPECT_EQ (shownText (w, C::rackHeading), "SONG FX RACK - FLOW 8 NATIVE FX1 + FX2 (PER SONG)") << where;
                for (auto c : { C::slotTitle3, C::slotChoice3, C::slotStatus3, C::slotTitle4, C::slotChoice4, C::slotStatus4 })
                    EXPECT_TRUE (w.getControl (c)->getBounds().isEmpty()) << where << ": " << nameOf (c);
            }
            break;

        case PicturePage::backingEq:
        {
            EXPECT_EQ (w.getSession().getPage(), MixerPage::backingEq) << where;
            EXPECT_TRUE (tabActive (w, C::tabBackingEq)) << where;
            expectSeen (w, { C::eqHeading, C::eqDescription, C::usePerformanceEqToggle, C::eqModeBox, C::eqReadiness1,
                             C::performanceEqStatusLabel, C::processSelectedSongButton, C::processPlaylistButton,
                             C::abOptimisedButton, C::resetEqButton, C::advancedTweaksButton, C::eqLayerAll,
                             C::eqLayerFinal, C::eqGraphCaption, C::eqLayerValueFinal }, true, where);
            expectSeen (w, { C::stripViewport, C::eqTrimSlider1, C::eqStrengthSlider, C::voiceVenueSetupButton,
                             C::eqSetupSummaryHeading, C::venueHeading, C::singerSetupHeading }, false, where);
            // The two buttons' rows are compared to check how the footer wraps at each size.
            const auto process = w.getControl (C::processSelectedSongButton)->getBounds();
            const auto advanced = w.getControl (C::advancedTweaksButton)->getBounds();
            if (wide)
                EXPECT_EQ (advanced.getY(), process.getY()) << where;
            else
                EXPECT_GT (advanced.getY(), process.getBottom()) << where;   // a row of its own below
            // The EQ graph must have been given room on this page.
            EXPECT_FALSE (w.getLayout().eqGraph.isEmpty()) << where;
            break;
        }

        case PicturePage::advancedEq:
        {
            EXPECT_TRUE (w.getBackingEqPage().getState().advancedEqOpen) << where;
            // Only ADVANCED TWEAKS and the footer stand around the graph: no header, no tabs.
            const std::vector<std::string> expected { "advancedTweaksButton", "saveCloseButton", "sendSongButton",
                                                      "cancelButton" };
            // Names are gathered in enum order, so the expected list must follow the controls'
            // declaration order, and a failure prints readable names.
            std::vector<std::string> shown;
            for (auto c : seenControls (w))
                shown.push_back (nameOf (c));
            EXPECT_EQ (shown, expected) << where;
            for (auto c : { C::tabMixer, C::tabBackingEq, C::title })
                EXPECT_TRUE (w.getControl (c)->getBounds().isEmpty()) << where << ": " << nameOf (c);
            // The graph's caption and values give way to the trims.
            for (auto c : { C::eqGraphCaption, C::eqLayerValueBacking, C::eqLayerValueFinal })
                EXPECT_FALSE (w.getControl (c)->isVisible()) << where << ": " << nameOf (c);
            for (auto c : { C::eqTrimSlider1, C::eqTrimSlider5, C::eqStrengthSlider })
                EXPECT_TRUE (w.getControl (c)->isVisible()) << where << ": " << nameOf (c);
            // At 760 px high the graph needs more than 570 px, at 1400 px more than 1050 px.
            EXPECT_GT (w.getLayout().eqGraph.getHeight(), w.getHeight() * 3 / 4) << where;
            break;
        }
    }
}
} // namespace

// Every page of the mixer setup window, reached by clicking as the user does, for a song of
// each mixer kind opened from the main screen's Smart Mixer menu, at the opening size and in a
// window taller than wide. The window is rendered into an image.
TEST (MixerWindowScreenshot, EveryPageForEachKindAtTwoSizes)
{
    // The window needs a display to be created and shown; without one the test is skipped, not
    // failed.
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs a display for the window";

    ScopedTempFolder folder;
    MainComponent main;
    MainScreenTestAccess access (main);
    // The main screen's own size is independent of the two mixer window sizes tested.
    main.setSize (1100, 750);
    juce::Array<juce::File> files;
    // One short generated sine file per kind; ASSERT_TRUE stops the test if a file cannot be
    // written.
    for (auto name : { "Off Song", "XR Song", "Flow Song" })
    {
        files.add (folder.getFile (juce::String (name) + ".wav"));
        ASSERT_TRUE (makeSineWav (files.getLast(), 2.0, 330.0, 44100.0, 2));
    }
    access.loadSetlist (files);

    // Kinds are listed in the same order as the files, so row i of the setlist carries kinds[i].
    const Kind kinds[] { { DazodExternalMixerKind::none, "off" }, { DazodExternalMixerKind::xair, "xr-mr" },
                         { DazodExternalMixerKind::flow8, "flow8" } };
    const juce::Point<int> sizes[] { { 1280, 760 }, { 1000, 1400 } };
    // Row index of the song given the current kind; advanced at the end of each pass.
    int row = 0;
    for (const auto& k : kinds)
    {
        // The song's kind is set and its row selected before the menu item opens the window, so
        // the window's session picks the kind up; the ASSERT below confirms it.
        giveSong (main.getServices().setlistModel, row, [&k] (PlaylistItem& s) { s.mixerKind = k.kind; });
        main.getPlaylistBox().selectRow (row);
        main.getWindows().smartMixerMenuChosen (WindowManager::openMixerWindowItem);
        auto* dialog = main.getWindows().getMixerWindow();
        ASSERT_NE (dialog, nullptr) << k.name;
        // The window is the dialog's content component; a failed cast stops this test.
        auto* window = dynamic_cast<ExternalMixerSetupWindow*> (dialog->getContentComponent());
        ASSERT_NE (window, nullptr) << k.name;
        auto& w = *window;
        const auto kind = k.kind;
        ASSERT_EQ (w.getSession().getKind(), kind) << k.name;

        // For each size the dialog is resized only when needed, then the loop is pumped so layout
        // settles before the exact size is asserted; an ASSERT here returns from the lambda only.
        // A name looks like "mixer-window-xr-mr-smart-fx-1000x1400".
        const auto picture = [&] (PicturePage page)
        {
            for (const auto size : sizes)
            {
                if (w.getWidth() != size.x || w.getHeight() != size.y)
                    dialog->setSize (size.x, size.y);   // the native title bar leaves the content the whole window
                juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
                const auto name = juce::String ("mixer-window-") + k.name + "-" + pictureName (page) + "-"
                                + juce::String (size.x) + "x" + juce::String (size.y);
                ASSERT_EQ (w.getWidth(), size.x) << name;
                ASSERT_EQ (w.getHeight(), size.y) << name;
                checkPage (w, page, kind, name);
                // The snapshot covers the window's whole local bounds, children included, at scale
                // 1.
                saveScreenshotIfAsked (w.createComponentSnapshot (w.getLocalBounds(), true, 1.0f), name);
            }
        };

        // The singer page is visited first, straight after opening.
        clickAsUser (w, C::tabSingerSetup);
        picture (PicturePage::singer);

        // The library has a view of its own only without a mixer.
        if (kind == DazodExternalMixerKind::none)
        {
            // The library button may still be disabled, so its handler is run directly if needed.
            clickEvenIfNotAvailableYet (w, C::openLibraryButton);
            picture (PicturePage::library);
        }

        clickAsUser (w, C::tabMixer);
        picture (PicturePage::mixer);

        // With no mixer this tab is disabled, so the queued click does nothing; the Smart FX
        // checks expect exactly that.
        clickAsUser (w, C::tabSmartFx);
        picture (PicturePage::smartFx);

        clickAsUser (w, C::tabBackingEq);
        picture (PicturePage::backingEq);

        // The first press opens the advanced EQ view; the second press, below, closes it.
        clickEvenIfNotAvailableYet (w, C::advancedTweaksButton);
        picture (PicturePage::advancedEq);

        // ADVANCED TWEAKS again brings the page back with its tabs.
        clickEvenIfNotAvailableYet (w, C::advancedTweaksButton);
        // Checks that the view really closed and that the tabs, caption and process button are
        // visible again.
        EXPECT_FALSE (w.getBackingEqPage().getState().advancedEqOpen) << k.name;
        expectSeen (w, { C::tabMixer, C::eqGraphCaption, C::processSelectedSongButton }, true, k.name);

        // Closing the window before the next kind means each kind's pass opens a fresh window; the
        // ASSERT confirms none is left open.
        main.getWindows().closeMixerWindow();
        ASSERT_EQ (main.getWindows().getMixerWindow(), nullptr);
        ++row;
    }
}
