#pragma once

#include "common/JuceHeaders.h"
#include "mixersession/MixerWorkingState.h"
#include "song/SmartVocalSongState.h"

#include <functional>

// One of the selected singer's send rows on the SMART FX page (rack slot 1-4): its label, its
// use toggle and its send slider. Not a component: the controls are the page's children, in the
// window's control order, and sit where the window's layout puts them. Message thread only.
class FxSendRow final
{
public:
    // isPending: whether a control's feature is still to come (it then stays off); refreshing:
    // the window's flag while controls are filled from the song (edits then report nothing).
    FxSendRow (int number, const bool& refreshing, std::function<bool (const juce::Component&)> isPending);

    juce::Label label;
    juce::ToggleButton use;
    juce::Slider slider;

    // A tick or a move of the slider by hand (a tick on a send that was off starts it at -18 dB).
    std::function<void()> onUseToggled, onSendMoved;

    int getNumber() const noexcept { return number; }
    // The row as the window collects it.
    void readValues (MixerSingerSendRow& row) const;
    // The singer page's row for the selected singer (XR/MR).
    void showSingerRow (const MixerSingerSendRow& row);
    // The slider's range for the mixer kind (on a FLOW 8 its first two sends go to +10 dB).
    void showRangeForKind (DazodExternalMixerKind kind);
    // The song's rack slot of the row and the singer's send to it (kind as above; send in dB,
    // -60 when the singer is not set up): the row is usable and on only for a slot in use.
    void showSongSend (const DazodSmartVocalFxSlotState& slot, DazodExternalMixerKind kind, float sendDb);
    // Whether the row is ticked.
    bool isUsed() const { return use.getToggleState(); }

private:
    void setUsable (juce::Component& control, bool usable);
    void useToggled();

    const int number;
    const bool& refreshing;
    std::function<bool (const juce::Component&)> isPending;

    JUCE_DECLARE_NON_COPYABLE (FxSendRow)
};
