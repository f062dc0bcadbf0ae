// One send row of the SMART FX page: its looks, what it shows of the song and the singer page,
// and what a hand edit of it does before the page takes the edit.
#include "mixerui/FxSendRow.h"
#include "mixerui/MixerWindowLook.h"
#include "mixersession/LiveFxDelivery.h"
#include "smartvocal/Flow8FxCatalogue.h"
#include "song/XAirFxCatalogue.h"

namespace
{
// Gives every row's slider the same look and a -60 to 0 dB range; showRangeForKind and
// showSingerRow later set the range again.
void styleFxSendRowSlider (juce::Slider& s)
{
    s.setSliderStyle (juce::Slider::LinearHorizontal);
    s.setTextBoxStyle (juce::Slider::TextBoxRight, false, 78, 22);
    s.setRange (-60.0, 0.0, 0.1);
    s.setTextValueSuffix (" dB");
    s.setColour (juce::Slider::trackColourId, MixerWindowLook::accent);
    s.setColour (juce::Slider::thumbColourId, juce::Colours::white);
}
} // namespace

// refreshing refers to the page's own flag, so while the page loads values into the row, the
// slider and Use callbacks stay silent. pending may be empty, and then no control is held off.
FxSendRow::FxSendRow (int n, const bool& refreshingControls, std::function<bool (const juce::Component&)> pending)
    : number (n), refreshing (refreshingControls), isPending (std::move (pending))
{
    label.setText ("FX" + juce::String (number), juce::dontSendNotification);
    use.setButtonText ("Use");
    MixerWindowLook::styleSetupLabel (label, juce::Colours::white.withAlpha (0.9f), 10.5f, true);
    styleFxSendRowSlider (slider);
    slider.setValue (-60.0, juce::dontSendNotification);

    use.onClick = [this] { useToggled(); };
    slider.onValueChange = [this]
    {
        if (! refreshing && onSendMoved != nullptr)
            onSendMoved();
    };
}

void FxSendRow::setUsable (juce::Component& control, bool usable)
{
    // A control the pending check names stays disabled even when usable is true.
    control.setEnabled (usable && (isPending == nullptr || ! isPending (control)));
}

void FxSendRow::useToggled()
{
    if (refreshing)
        return;
    // Turning Use on while the send sits at or below the off level would leave it silent. So a
    // slider at -60 jumps to -18 dB, without a change notification, before onUseToggled runs.
    if (use.getToggleState() && slider.getValue() <= smartVocalSendOffDb)
        slider.setValue (-18.0, juce::dontSendNotification);
    if (onUseToggled != nullptr)
        onUseToggled();
}

void FxSendRow::readValues (MixerSingerSendRow& row) const
{
    row.use = use.getToggleState();
    // The enablement is read back along with the values, so the page keeps the row's state whole.
    row.useEnabled = use.isEnabled();
    row.sendDb = (float) slider.getValue();
    row.sliderEnabled = slider.isEnabled();
}

void FxSendRow::showSingerRow (const MixerSingerSendRow& row)
{
    label.setText ("FX" + juce::String (number) + " - singer slot", juce::dontSendNotification);
    setUsable (use, row.useEnabled);
    use.setToggleState (row.use, juce::dontSendNotification);
    // The range goes back to -60..0 before the value is set, so a send above 0 dB left from the
    // wider flow8 range is shown clamped at 0.
    slider.setRange (-60.0, 0.0, 0.1);
    slider.setValue (row.sendDb, juce::dontSendNotification);
    setUsable (slider, row.sliderEnabled);
}

void FxSendRow::showRangeForKind (DazodExternalMixerKind kind)
{
    // On flow8, only FX1 and FX2 reach +10 dB. Other flow8 rows keep whatever range they last had.
    if (kind == DazodExternalMixerKind::flow8 && number <= 2)
        slider.setRange (-60.0, 10.0, 0.1);
    else if (kind != DazodExternalMixerKind::flow8)
        slider.setRange (-60.0, 0.0, 0.1);
}

void FxSendRow::showSongSend (const DazodSmartVocalFxSlotState& slot, DazodExternalMixerKind kind, float sendDb)
{
    const bool used = isFxSlotInUse (slot);
    // A used slot whose send is at or below the off level shows Use off and a disabled slider at
    // -60.
    const bool on = used && sendDb > smartVocalSendOffDb;

    juce::String effect ("Off / unused");
    if (used && kind == DazodExternalMixerKind::flow8)
        effect = (slot.autoChooseEffect ? "Auto -> " : "") + flow8FxPresetName (number, slot.flow8Preset);
    else if (used)
        effect = slot.autoChooseEffect ? juce::String ("Auto Reverb") : xairFxTypeName (slot.algorithm);

    label.setText ("FX" + juce::String (number) + " - " + effect, juce::dontSendNotification);
    setUsable (use, used);
    use.setToggleState (on, juce::dontSendNotification);
    setUsable (slider, on);
    slider.setValue (on ? sendDb : -60.0f, juce::dontSendNotification);
}
