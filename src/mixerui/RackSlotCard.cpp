// One rack slot card of the SMART FX page: its looks, its choices for the mixer family, and what
// it shows of the song's slot and of the mixer.
#include "mixerui/RackSlotCard.h"
#include "mixerui/MixerWindowLook.h"
#include "mixersession/LiveFxDelivery.h"
#include "mixersession/RackEdits.h"
#include "smartvocal/Flow8FxCatalogue.h"
#include "song/XAirFxCatalogue.h"

// The card starts with the XR/MR effect list whatever the mixer is; fillChoices rebuilds the list
// once the family is known. A null isPending means no control of the card is held back.
RackSlotCard::RackSlotCard (int n, std::function<bool (const juce::Component&)> pending)
    : number (n), isPending (std::move (pending))
{
    using namespace MixerWindowLook;

    title.setText ("FX" + juce::String (number), juce::dontSendNotification);
    status.setText ("Mixer: waiting...", juce::dontSendNotification);
    styleSetupLabel (title, accent, 10.0f, true);
    styleSetupLabel (status, juce::Colours::white.withAlpha (0.6f), 9.5f, false);
    // Off keeps id 3 in every list fillChoices builds, clear of the FLOW Auto id 1 and the FLOW
    // preset ids 501-516.
    choice.addItem ("Off / unused", 3);
    addXAirEffectChoices (choice);

    // The page loads values with dontSendNotification, so this handler runs only for a performer's
    // choice; onChosen may be left null.
    choice.onChange = [this]
    {
        if (onChosen != nullptr)
            onChosen();
    };
}

void RackSlotCard::showUsable (bool usable)
{
    // A pending feature keeps the box off even when the mixer kind allows it, and usable false
    // turns it off whatever isPending says.
    choice.setEnabled (usable && (isPending == nullptr || ! isPending (choice)));
}

void RackSlotCard::fillChoices (DazodExternalMixerKind kind)
{
    choice.clear (juce::dontSendNotification);
    choice.addItem ("Off / unused", 3);
    // Every kind other than FLOW 8, no mixer included, gets the XR/MR effect types.
    if (kind != DazodExternalMixerKind::flow8)
    {
        MixerWindowLook::addXAirEffectChoices (choice);
    }
    else if (number <= 2)
    {
        // Only FLOW 8 slots 1 and 2 reach this branch, so slots 3 and 4 keep Off as their one
        // choice.
        choice.addItem (number == 1 ? "Auto - FLOW native reverb/modulation" : "Auto - FLOW native delay/echo/modulation", 1);
        choice.addSeparator();
        // Preset p gets id 500 + p, so preset 1 is 501 and preset 16 is 516.
        for (int preset = 1; preset <= 16; ++preset)
            choice.addItem (flow8FxPresetName (number, preset), 500 + preset);
    }
}

void RackSlotCard::showSongSlot (const DazodSmartVocalFxSlotState& slot, DazodExternalMixerKind kind, bool selected)
{
    title.setText ("FX" + juce::String (number) + (selected ? " - EDIT" : ""), juce::dontSendNotification);
    // The song's slot is mapped onto this family's ids; with no notification, onChosen is not
    // called.
    choice.setSelectedId (rackChoiceIdForSlot (slot, kind), juce::dontSendNotification);
}

void RackSlotCard::showStatus (const DazodSmartVocalFxSlotState& slot, DazodExternalMixerKind kind, const DazodExternalMixerController& controller)
{
    if (kind == DazodExternalMixerKind::flow8)
    {
        juce::String text;
        // The FLOW 8 line shows the song's preset rather than a mixer reading, since the link is
        // one-way MIDI; slots 3 and 4 get an empty line.
        if (number <= 2)
            text = "Song: " + (isFxSlotInUse (slot) ? flow8FxPresetName (number, slot.flow8Preset) : juce::String ("Off")) + " | one-way MIDI";
        status.setText (text, juce::dontSendNotification);
    }
    else if (kind == DazodExternalMixerKind::xair)
    {
        int type = -1;
        // A type is shown only if the controller answered and the number is a known XR/MR type;
        // anything else shows "--".
        const bool known = controller.getFxType (number, type) && isXAirFxType (type);
        status.setText ("Mixer: " + (known ? xairFxTypeName (type) : juce::String ("--")), juce::dontSendNotification);
    }
}
