/*
 * Builds one source's strip on the mixer page and keeps its widgets in step with a SourceStripLive
 * object. User actions and timer ticks follow the same order. First, pullControls copies the
 * widgets into live.controls. Next, a live call acts under the mixer kind read from the session.
 * Last, showLive writes live's controls, gain section, read-back, meter and status back into the
 * widgets without notifications and lays the strip out again. A failed result from live goes to
 * the frame's connection line.
 */
#include "mixerui/SourceStrip.h"
#include "mixerui/MixerWindowLook.h"
#include "mixerui/SourceStripLayout.h"

// The live member is given a callback that asks the window to push its mixer settings; live holds
// it and decides when to call it.
SourceStrip::SourceStrip (const juce::String& sourceName, const MixerSession& s, DazodExternalMixerController& controller,
                          const MillisecondClock& clock, Frame& f)
    : session (s), frame (f), live (controller, clock, [this] { frame.pushMixerSettings(); })
{
    using namespace MixerWindowLook;

    titleLabel.setText (sourceName, juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    titleLabel.setFont (juce::Font (15.0f, juce::Font::bold));

    // The three section captions share one look; each pair binds a label to its caption text.
    for (auto [label, text] : std::initializer_list<std::pair<juce::Label*, const char*>> {
             { &channelLabel, "MIXER CHANNEL" }, { &gainLabel, "INPUT GAIN / TRIM" }, { &faderLabel, "MIX FADER" } })
    {
        label->setText (text, juce::dontSendNotification);
        label->setColour (juce::Label::textColourId, accent);
        label->setFont (juce::Font (10.0f, juce::Font::bold));
        label->setJustificationType (juce::Justification::centred);
    }

    // The gain mode ids added here are what readControls stores as gainModeId and what showLive
    // selects again.
    for (const auto& choice : stripGainModeChoices())
        gainModeBox.addItem (choice.text, choice.id);

    gainKnob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // The text box is editable (false means not read-only), 78 px wide and 22 px high, under the
    // knob.
    gainKnob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 78, 22);
    gainKnob.setTextValueSuffix (" dB");
    gainKnob.setColour (juce::Slider::rotarySliderFillColourId, accent);
    gainKnob.setColour (juce::Slider::thumbColourId, juce::Colours::white);

    liveGainButton.setColour (juce::TextButton::buttonColourId, secondaryButton);
    liveGainButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    checkGainButton.setColour (juce::TextButton::buttonColourId, positiveButton);
    checkGainButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);

    for (auto* label : { &gainReadbackLabel, &meterTextLabel })
    {
        label->setJustificationType (juce::Justification::centred);
        label->setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.72f));
        label->setFont (juce::Font (10.5f));
    }

    statusLabel.setJustificationType (juce::Justification::centred);
    statusLabel.setFont (juce::Font (11.0f, juce::Font::bold));

    fader.setSliderStyle (juce::Slider::LinearVertical);
    fader.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 82, 24);
    fader.setTextValueSuffix (" dB");
    fader.setColour (juce::Slider::trackColourId, accent);
    fader.setColour (juce::Slider::thumbColourId, juce::Colours::white);

    // The button flips its own toggle state on click, so sendMute, run from onClick, already reads
    // the new mute state.
    muteButton.setClickingTogglesState (true);
    muteButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff3a2024));
    muteButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffd64545));
    muteButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    muteButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);

    // The strip draws its own panel behind these children in paint.
    for (auto* child : std::initializer_list<juce::Component*> {
             &titleLabel, &externalControlToggle, &channelLabel, &channelABox, &channelBBox, &gainLabel, &gainModeBox,
             &gainKnob, &liveGainButton, &checkGainButton, &gainReadbackLabel, &meter, &meterTextLabel, &statusLabel,
             &fader, &faderLabel, &muteButton, &recallFaderToggle, &recallMuteToggle, &recallGainToggle })
        addAndMakeVisible (child);

    // The handlers go in before showLive, and showLive sets every value with dontSendNotification,
    // so building the strip sends nothing.
    installHandlers();
    // Kind none hides the channel B box until load brings the session's kind.
    showLive (DazodExternalMixerKind::none);
}


// Each handler pulls the controls, acts through live and shows the result. The fader and knob send
// on every value change with force false and again with force true when the drag ends. LIVE GAIN
// forces a gain send at the knob's current value.
void SourceStrip::installHandlers()
{
    externalControlToggle.onClick = [this] { refreshGainSection(); };
    channelABox.onChange = [this] { refreshGainSection(); };
    channelBBox.onChange = [this] { refreshGainSection(); };
    gainModeBox.onChange = [this] { refreshGainSection(); };
    fader.onValueChange = [this] { sendFader (false); };
    fader.onDragEnd = [this] { sendFader (true); };
    gainKnob.onValueChange = [this] { sendGain (false); };
    gainKnob.onDragEnd = [this] { sendGain (true); };
    liveGainButton.onClick = [this] { sendGain (true); };
    muteButton.onClick = [this] { sendMute(); };
    checkGainButton.onClick = [this] { checkGain(); };
}

// The box is cleared and refilled without notification, so its onChange (refreshGainSection) does
// not run while it is half filled. which 0 is channel A and 1 is channel B. The items depend on
// the kind, and the selection is mapped from recall.channelA or recall.channelB by
// stripChannelIdFor.
void SourceStrip::fillChannelBox (juce::ComboBox& box, int which, const DazodExternalMixerChannelRecall& recall)
{
    box.clear (juce::dontSendNotification);
    for (const auto& item : stripChannelChoices (kind(), which))
        box.addItem (item.text, item.id);
    box.setSelectedId (stripChannelIdFor (kind(), which, which == 0 ? recall.channelA : recall.channelB), juce::dontSendNotification);
}

// The boxes are filled before showLive so that the channel ids in live.controls exist among their
// items when showLive selects them.
void SourceStrip::load (const DazodExternalMixerChannelRecall& recall)
{
    fillChannelBox (channelABox, 0, recall);
    fillChannelBox (channelBBox, 1, recall);
    live.load (kind(), recall);
    showLive (kind());
}

// The values start from live.controls, so fields that no widget holds, such as the fader's range,
// keep live's values. Each widget field is then overwritten with what the user sees.
SourceStripControls SourceStrip::readControls() const
{
    auto v = live.controls;
    v.externalControl = externalControlToggle.getToggleState();
    v.channelAId = channelABox.getSelectedId();
    v.channelBId = channelBBox.getSelectedId();
    v.recallFader = recallFaderToggle.getToggleState();
    v.recallMute = recallMuteToggle.getToggleState();
    v.recallGain = recallGainToggle.getToggleState();
    v.faderDb = (float) fader.getValue();
    v.muteOn = muteButton.getToggleState();
    v.gainModeId = gainModeBox.getSelectedId();
    v.gainDb = (float) gainKnob.getValue();
    return v;
}

// A kind or channel change can alter which gain section applies, so live recomputes it from the
// freshly pulled controls.
void SourceStrip::refreshGainSection()
{
    pullControls();
    live.refreshGainSection (kind());
    showLive (kind());
}

// Only failures are shown; a success leaves the connection line as it was.
void SourceStrip::showResult (const juce::Result& result)
{
    if (result.failed())
        frame.showConnectionStatus (result.getErrorMessage(), MixerWindowLook::failure);
}

void SourceStrip::sendFader (bool force)
{
    pullControls();
    // The fader value is also handed over as a float, alongside the copy pullControls has just put
    // into controls.faderDb.
    showResult (live.faderMoved (kind(), (float) fader.getValue(), force));
    showLive (kind());
}

void SourceStrip::sendGain (bool force)
{
    pullControls();
    showResult (live.gainMoved (kind(), (float) gainKnob.getValue(), force));
    showLive (kind());
}

void SourceStrip::sendMute()
{
    pullControls();
    showResult (live.muteClicked (kind(), muteButton.getToggleState()));
    showLive (kind());
}

void SourceStrip::checkGain()
{
    pullControls();
    live.checkClicked (kind());
    showLive (kind());
}

void SourceStrip::runTimerStep()
{
    // The live side finishes a gain check whose 8 s are up within its tick.
    pullControls();
    // Live is also told whether the fader or the knob is held under the mouse, together with the
    // song's multitrack flag and analysis from the session.
    showResult (live.tick (kind(), fader.isMouseButtonDown(), gainKnob.isMouseButtonDown(),
                           session.working.multitrack, session.analysis));
    showLive (kind());
}

void SourceStrip::pullControls()
{
    live.controls = readControls();
}

// shownKind only decides whether channel B is visible; every other value comes from live.
void SourceStrip::showLive (DazodExternalMixerKind shownKind)
{
    const auto& c = live.controls;
    externalControlToggle.setToggleState (c.externalControl, juce::dontSendNotification);
    channelABox.setSelectedId (c.channelAId, juce::dontSendNotification);
    channelBBox.setSelectedId (c.channelBId, juce::dontSendNotification);
    channelBBox.setVisible (shownKind == DazodExternalMixerKind::xair);
    recallFaderToggle.setToggleState (c.recallFader, juce::dontSendNotification);
    recallMuteToggle.setToggleState (c.recallMute, juce::dontSendNotification);
    recallGainToggle.setToggleState (c.recallGain, juce::dontSendNotification);
    muteButton.setToggleState (c.muteOn, juce::dontSendNotification);
    // The range is set before the value, so the value is limited to the new range and not the old
    // one.
    fader.setRange (c.faderMinDb, c.faderMaxDb, 0.1);
    fader.setValue (c.faderDb, juce::dontSendNotification);
    gainModeBox.setSelectedId (c.gainModeId, juce::dontSendNotification);

    // stripEnablement derives each control's enabled state from the controls alone.
    const auto enablement = stripEnablement (c);
    for (auto [control, on] : std::initializer_list<std::pair<juce::Component*, bool>> {
             { &channelABox, enablement.channelBoxes }, { &channelBBox, enablement.channelBoxes }, { &fader, enablement.fader },
             { &muteButton, enablement.mute }, { &recallFaderToggle, enablement.recallFader }, { &recallMuteToggle, enablement.recallMute } })
        control->setEnabled (on);

    const auto& gain = live.getGainSection();
    // When the gain section is unchanged, its visibility, range and enabled states are left as
    // they are. The knob value, read-back and meter below still update on every call.
    if (! gain.unchanged)
    {
        for (auto* part : std::initializer_list<juce::Component*> { &gainLabel, &gainModeBox, &gainKnob, &liveGainButton,
                                                                    &checkGainButton, &gainReadbackLabel, &recallGainToggle })
            part->setVisible (gain.visible);
        gainModeBox.setEnabled (gain.modeBoxEnabled);
        // The knob range is set here, before the knob value below, for the same reason as the
        // fader.
        gainKnob.setRange (gain.knobMinDb, gain.knobMaxDb, gain.knobStepDb);
        gainKnob.setEnabled (gain.knobEnabled);
        liveGainButton.setEnabled (gain.knobEnabled);
        recallGainToggle.setEnabled (gain.knobEnabled);
        checkGainButton.setEnabled (gain.checkEnabled);
    }
    // The knob value is set whether or not the gain section changed.
    gainKnob.setValue (c.gainDb, juce::dontSendNotification);
    gainReadbackLabel.setText (live.readback, juce::dontSendNotification);
    meterTextLabel.setText (live.meterText, juce::dontSendNotification);

    // stripStatusLook maps live's status colour to background, outline and text colours for the
    // status label.
    const auto look = stripStatusLook (live.status.colour);
    statusLabel.setText (live.status.word, juce::dontSendNotification);
    statusLabel.setColour (juce::Label::backgroundColourId, look.background);
    statusLabel.setColour (juce::Label::outlineColourId, look.outline);
    statusLabel.setColour (juce::Label::textColourId, look.text);
    meter.setLevels (live.meterBar, live.meterHold);

    // The layout depends on whether channel B and the gain section are visible, and both may have
    // just changed.
    resized();
    repaint();
}

void SourceStrip::paint (juce::Graphics& g)
{
    const auto r = sourceStripPanel (getLocalBounds());
    g.setColour (juce::Colour (0xff141b23));
    g.fillRoundedRectangle (r, 11.0f);
    // The panel outline is brighter and thicker while external control is on.
    if (externalControlToggle.getToggleState())
    {
        g.setColour (juce::Colour (0xff49b6ff).withAlpha (0.7f));
        g.drawRoundedRectangle (r, 11.0f, 1.8f);
    }
    else
    {
        g.setColour (juce::Colour (0xff2a3440));
        g.drawRoundedRectangle (r, 11.0f, 1.0f);
    }
    g.setColour (juce::Colours::black.withAlpha (0.24f));
    // A darker band covers the top 43 px of the panel, or the whole panel if it is shorter.
    g.fillRoundedRectangle (r.withHeight (juce::jmin (r.getHeight(), 43.0f)), 10.0f);
}

void SourceStrip::resized()
{
    // gainLabel's visibility is read as the gain section's, because showLive sets every gain
    // part's visibility from the same flag.
    const auto l = layOutSourceStrip (getLocalBounds(), channelBBox.isVisible(), gainLabel.isVisible());
    titleLabel.setBounds (l.title);
    externalControlToggle.setBounds (l.externalControl);
    channelLabel.setBounds (l.mixerChannelLabel);
    channelABox.setBounds (l.channelA);
    channelBBox.setBounds (l.channelB);
    gainLabel.setBounds (l.gainLabel);
    gainModeBox.setBounds (l.gainModeBox);
    gainKnob.setBounds (l.gainKnob);
    liveGainButton.setBounds (l.liveGain);
    checkGainButton.setBounds (l.checkGain);
    gainReadbackLabel.setBounds (l.gainReadback);
    meter.setBounds (l.meter);
    faderLabel.setBounds (l.mixFaderLabel);
    fader.setBounds (l.fader);
    meterTextLabel.setBounds (l.meterText);
    statusLabel.setBounds (l.status);
    muteButton.setBounds (l.mute);
    recallFaderToggle.setBounds (l.recallFader);
    recallMuteToggle.setBounds (l.recallMute);
    recallGainToggle.setBounds (l.recallGain);
}
