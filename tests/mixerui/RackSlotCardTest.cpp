#include <gtest/gtest.h>

#include "mixerlink/DazodExternalMixerController.h"
#include "mixersession/RackEdits.h"
#include "mixerui/MixerWindowLook.h"
#include "mixerui/RackSlotCard.h"
#include "smartvocal/Flow8FxCatalogue.h"

// A rack slot card with no page around it: its choices for each mixer family, what it shows of
// the song's slot and of the mixer, and that only a choice made in its box is reported.

namespace
{
struct SlotCardCase
{
    const char* what;
    int number;
    DazodExternalMixerKind kind;
    bool inUse, selected;
    juce::String title, status;
    int items;
};
} // namespace

TEST (RackSlotCard, ItShowsTheSongsSlotForEachFamilyAndReportsOnlyAChoiceMadeInItsBox)
{
    // A controller that reaches no mixer: the XR/MR reports no type.
    DazodExternalMixerController noMixer { MixerUdpSocketFactory(), nullptr, nullptr };
    juce::ComboBox xairChoices;
    xairChoices.addItem ("Off / unused", 3);
    MixerWindowLook::addXAirEffectChoices (xairChoices);
    const int xairItems = xairChoices.getNumItems();

    const SlotCardCase cases[] = {
        { "XR slot being edited", 2, DazodExternalMixerKind::xair, true, true, "FX2 - EDIT", "Mixer: --", xairItems },
        { "XR slot off", 4, DazodExternalMixerKind::xair, false, false, "FX4", "Mixer: --", xairItems },
        { "FLOW 8 engine in use", 1, DazodExternalMixerKind::flow8, true, false, "FX1",
          "Song: " + flow8FxPresetName (1, 5) + " | one-way MIDI", 18 },
        { "FLOW 8 engine off", 2, DazodExternalMixerKind::flow8, false, true, "FX2 - EDIT", "Song: Off | one-way MIDI", 18 },
        { "FLOW 8 has no third slot", 3, DazodExternalMixerKind::flow8, false, false, "FX3", "", 1 },
        { "no mixer: the status is left as it was", 1, DazodExternalMixerKind::none, true, false, "FX1", "Mixer: waiting...", xairItems },
    };
    for (const auto& c : cases)
    {
        RackSlotCard card (c.number, nullptr);
        int chosen = 0;
        card.onChosen = [&chosen] { ++chosen; };
        EXPECT_EQ (card.title.getText(), "FX" + juce::String (c.number)) << c.what;
        EXPECT_EQ (card.status.getText(), "Mixer: waiting...") << c.what;
        EXPECT_EQ (card.choice.getNumItems(), xairItems) << c.what;

        DazodSmartVocalFxSlotState slot;
        slot.configured = true;
        slot.enabled = c.inUse;
        slot.autoChooseEffect = false;
        slot.algorithm = 3;
        slot.flow8Preset = 5;
        card.fillChoices (c.kind);
        card.showSongSlot (slot, c.kind, c.selected);
        card.showStatus (slot, c.kind, noMixer);
        EXPECT_EQ (card.choice.getNumItems(), c.items) << c.what;
        EXPECT_EQ (card.title.getText(), c.title) << c.what;
        EXPECT_EQ (card.status.getText(), c.status) << c.what;
        EXPECT_EQ (card.choice.getSelectedId(), c.items > 1 ? rackChoiceIdForSlot (slot, c.kind) : RackChoiceId::off) << c.what;
        EXPECT_EQ (chosen, 0) << c.what << ": showing the song is no choice";

        card.choice.setSelectedId (RackChoiceId::off, juce::sendNotificationSync);
        EXPECT_EQ (chosen, c.inUse && c.items > 1 ? 1 : 0) << c.what << ": a change in the box is reported";
    }

    // A box whose feature is still to come stays off whatever the mixer kind allows.
    bool stillToCome = false;
    RackSlotCard card (1, [&stillToCome] (const juce::Component&) { return stillToCome; });
    card.showUsable (true);
    EXPECT_TRUE (card.choice.isEnabled());
    card.showUsable (false);
    EXPECT_FALSE (card.choice.isEnabled());
    stillToCome = true;
    card.showUsable (true);
    EXPECT_FALSE (card.choice.isEnabled());
}
