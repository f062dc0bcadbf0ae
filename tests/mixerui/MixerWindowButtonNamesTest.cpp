#include <gtest/gtest.h>

#include "mixerlink/FakeXrMixer.h"
#include "mixerui/AdvancedFxEditor.h"
#include "mixerui/MixerWindowTestRig.h"
#include "mixerui/PerformanceEqGraph.h"
#include "mixersession/RackEdits.h"

// A line that tells the performer which button to press names that button as the window shows
// it, and the button is there to press.

namespace
{
// The button is on screen (visible up to the window, with a size) and the line names its text.
::testing::AssertionResult namesButtonOnScreen (const ExternalMixerSetupWindow& w, const juce::String& line, MixerControl c)
{
    const auto& button = buttonOf (w, c);
    const auto name = button.getButtonText();
    for (const juce::Component* p = &button; p != nullptr && p != &w; p = p->getParentComponent())
        if (! p->isVisible() || p->getBounds().isEmpty())
            return ::testing::AssertionFailure() << name << " is not on screen";
    if (name.isEmpty() || ! line.contains (name))
        return ::testing::AssertionFailure() << "\"" << line << "\" does not name " << name;
    return ::testing::AssertionSuccess();
}

DazodExternalMixerAnalysis withTonalMap()
{
    DazodExternalMixerAnalysis a;
    a.tonalMapValid = true;
    for (auto& share : a.tonalMap)
        share = 1.0f / 24.0f;
    return a;
}
} // namespace

// SMART BACKING EQ: the status line of a song never designed and of one waiting to be processed
// again, the readiness line of a song not yet analysed, and the graph's prompt.
TEST (MixerWindowButtonNames, TheBackingEqLinesNameTheProcessButtons)
{
    MixerWindowTestRig rig;
    rig.size = { 1280, 760 };
    rig.analysis = withTonalMap();
    auto window = rig.make (DazodExternalMixerKind::none);
    press (*window, MixerControl::tabBackingEq);
    const auto status = [&window] { return text (*window, MixerControl::performanceEqStatusLabel); };

    EXPECT_TRUE (namesButtonOnScreen (*window, status(), MixerControl::processSelectedSongButton));
    EXPECT_TRUE (namesButtonOnScreen (*window, status(), MixerControl::processPlaylistButton));
    EXPECT_TRUE (namesButtonOnScreen (*window, eq_panel::notDesignedPrompt, MixerControl::processSelectedSongButton));

    choose (*window, MixerControl::eqModeBox, 2);
    ASSERT_TRUE (status().startsWith ("REPROCESS: optimisation level changed.")) << status();
    EXPECT_TRUE (namesButtonOnScreen (*window, status(), MixerControl::processSelectedSongButton));

    // Not analysed yet: the press analyses it.
    MixerWindowTestRig bare;
    bare.size = { 1280, 760 };
    auto unanalysed = bare.make (DazodExternalMixerKind::none);
    press (*unanalysed, MixerControl::tabBackingEq);
    EXPECT_TRUE (namesButtonOnScreen (*unanalysed, text (*unanalysed, MixerControl::eqReadiness1), MixerControl::processSelectedSongButton));
}

// SMART FX: after a rack choice the line says which button designs and sends the rack, on both
// mixer families; an effect edit while the choice waits says the same.
TEST (MixerWindowButtonNames, TheRackLinesNameTheDesignButton)
{
    for (auto kind : { DazodExternalMixerKind::xair, DazodExternalMixerKind::flow8 })
    {
        SCOPED_TRACE ((int) kind);
        MixerWindowTestRig rig;
        rig.size = { 1280, 760 };
        auto window = rig.make (kind);
        press (*window, MixerControl::tabSmartFx);
        const int effect = kind == DazodExternalMixerKind::xair ? RackChoiceId::autoReverbAndDelay : RackChoiceId::flow8PresetBase + 3;
        ASSERT_NE (control<juce::ComboBox> (*window, MixerControl::slotChoice1).getSelectedId(), effect);
        chooseEffect (*window, 1, effect);
        EXPECT_TRUE (namesButtonOnScreen (*window, smartVocalStatus (*window), MixerControl::designRackButton));

        if (kind == DazodExternalMixerKind::xair)
        {
            control<juce::Slider> (*window, MixerControl::selectedSlotSendSlider).setValue (-12.0, juce::sendNotificationSync);
            ASSERT_EQ (smartVocalStatus (*window), RackEditText::designEdited);
            EXPECT_TRUE (namesButtonOnScreen (*window, smartVocalStatus (*window), MixerControl::designRackButton));
        }
    }
}

// EDIT SELECTED SONG FX...: a slot whose recipe waits names the APPLY button of its own row.
TEST (MixerWindowButtonNames, AWaitingSlotOfTheFxEditorNamesItsApplyButton)
{
    MixerWindowTestRig rig;
    auto song = songOf (DazodExternalMixerKind::xair);
    auto& slot = song.fxSlots[1];
    slot.configured = slot.enabled = true;
    slot.autoChooseEffect = false;
    slot.algorithm = 9;
    auto window = rig.make (song);
    buttonOf (*window, MixerControl::advancedFxButton).onClick();
    auto* editor = window->getSmartFxPage().getAdvancedFxEditor();
    ASSERT_NE (editor, nullptr);
    editor->runTimerTick();

    const auto line = editor->statusLabel (2).getText();
    ASSERT_TRUE (line.contains ("song recipe protected until")) << line;
    const auto& apply = editor->applyButton (2);
    EXPECT_TRUE (apply.isVisible());
    EXPECT_TRUE (line.endsWith (apply.getButtonText())) << line << " / " << apply.getButtonText();
}

// A line that sends the performer to the singer and venue set-up names its tab as it reads; one
// that asks for the dynamics toggles names them as they read.
TEST (MixerWindowButtonNames, TheLinesThatSendThePerformerToTheSingerPageNameItsTabAndToggles)
{
    // REPROCESS SELECTED SONG SMART FX on XR/MR before any singer was set up.
    {
        MixerWindowTestRig rig;
        rig.size = { 1280, 760 };
        auto song = songOf (DazodExternalMixerKind::xair);
        song.fxSlots[0].configured = song.fxSlots[0].enabled = song.fxSlots[0].autoChooseEffect = true;
        auto window = rig.make (song);
        press (*window, MixerControl::tabSmartFx);
        press (*window, MixerControl::designRackButton);
        EXPECT_TRUE (namesButtonOnScreen (*window, smartVocalStatus (*window), MixerControl::tabSingerSetup));
    }

    // A mode that needs the singer's voice, with no voice anywhere.
    {
        MixerWindowTestRig rig;
        rig.size = { 1280, 760 };
        rig.analysis = withTonalMap();
        auto window = rig.make (DazodExternalMixerKind::none);
        press (*window, MixerControl::tabBackingEq);
        choose (*window, MixerControl::eqModeBox, 2);
        press (*window, MixerControl::processSelectedSongButton);
        const auto status = text (*window, MixerControl::performanceEqStatusLabel);
        ASSERT_TRUE (status.startsWith ("This mode needs a Vocal Profile.")) << status;
        EXPECT_TRUE (namesButtonOnScreen (*window, status, MixerControl::tabSingerSetup));
    }

    // The vocal dynamics asked for with neither toggle ticked.
    {
        MixerWindowTestRig rig;
        rig.size = { 1280, 760 };
        auto window = rig.make (DazodExternalMixerKind::xair);
        press (*window, MixerControl::tabSingerSetup);
        control<juce::Button> (*window, MixerControl::includeGateToggle).setToggleState (false, juce::sendNotificationSync);
        control<juce::Button> (*window, MixerControl::includeCompressorToggle).setToggleState (false, juce::sendNotificationSync);
        press (*window, MixerControl::designDynamicsButton);
        const auto status = text (*window, MixerControl::dynamicsStatusLabel);
        EXPECT_TRUE (namesButtonOnScreen (*window, status, MixerControl::includeGateToggle));
        EXPECT_TRUE (namesButtonOnScreen (*window, status, MixerControl::includeCompressorToggle));
    }
}
