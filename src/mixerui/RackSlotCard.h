#pragma once

#include "common/JuceHeaders.h"
#include "mixerlink/DazodExternalMixerController.h"
#include "song/SmartVocalSongState.h"

#include <functional>

// One card of the song's effect rack on the SMART FX page (rack slot 1-4): its title, its status
// line and its effect choice. Not a component: the controls are the page's children, in the
// window's control order, and sit where the window's layout puts them. Message thread only.
class RackSlotCard final
{
public:
    // isPending: whether a control's feature is still to come (it then stays off).
    RackSlotCard (int number, std::function<bool (const juce::Component&)> isPending);

    juce::Label title, status;
    juce::ComboBox choice;

    // An effect chosen in the box (the page stages it for APPLY).
    std::function<void()> onChosen;

    int getNumber() const noexcept { return number; }
    // Whether the mixer kind lets the slot's effect be chosen.
    void showUsable (bool usable);
    // The choices for a mixer family: XR/MR's effect types, FLOW 8's presets for its two engines
    // (slots 3 and 4 only Off); the box's selection is cleared.
    void fillChoices (DazodExternalMixerKind kind);
    // The song's slot: its effect in the box, and the title marks the slot being edited.
    void showSongSlot (const DazodSmartVocalFxSlotState& slot, DazodExternalMixerKind kind, bool selected);
    // The status line: the song's FLOW 8 preset, or the type the XR/MR reports (left as it is
    // for no mixer).
    void showStatus (const DazodSmartVocalFxSlotState& slot, DazodExternalMixerKind kind, const DazodExternalMixerController& controller);

private:
    const int number;
    std::function<bool (const juce::Component&)> isPending;

    JUCE_DECLARE_NON_COPYABLE (RackSlotCard)
};
