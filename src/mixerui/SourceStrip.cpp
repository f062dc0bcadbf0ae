#include "mixerui/SourceStrip.h"
#include "mixerui/MixerWindowLook.h"
#include "mixerui/SourceStripLayout.h"

void ExternalMixerSetupWindow::MeterComponent::setLevels (float barDb, float holdDb)
{
    bar = clampMeterLevel (barDb);
    hold = clampMeterLevel (holdDb);
    repaint();
}

void ExternalMixerSetupWindow::MeterComponent::paint (juce::Graphics& g)
{
    const auto geometry = meterGeometry (getLocalBounds());
    g.setColour (juce::Colour (0xff0d131a));
    g.fillRoundedRectangle (geometry.frame, 6.0f);
    g.setColour (juce::Colour (0xff2a3440));
    g.drawRoundedRectangle (geometry.frame, 6.0f, 1.0f);

    const int lit = meterLitSegments (bar);
    for (int i = 0; i < stripMeterSegments; ++i)
    {
        const auto colour = meterSegmentColour (i);
        g.setColour (i < lit ? colour : colour.withAlpha (0.12f));
        g.fillRoundedRectangle (geometry.segments[(size_t) i], 1.5f);
    }

    if (const auto line = meterHoldLine (geometry, hold))
    {
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        g.fillRect (*line);
    }
}

ExternalMixerSetupWindow::SourceStrip::SourceStrip (const juce::String& sourceName, DazodExternalMixerController& controller,
                                                    const MillisecondClock& clock, std::function<void()> pushSettings)
    : live (controller, clock, std::move (pushSettings))
{
    using namespace MixerWindowLook;

    titleLabel.setText (sourceName, juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    titleLabel.setFont (juce::Font (15.0f, juce::Font::bold));

    for (auto [label, text] : std::initializer_list<std::pair<juce::Label*, const char*>> {
             { &channelLabel, "MIXER CHANNEL" }, { &gainLabel, "INPUT GAIN / TRIM" }, { &faderLabel, "MIX FADER" } })
    {
        label->setText (text, juce::dontSendNotification);
        label->setColour (juce::Label::textColourId, accent);
        label->setFont (juce::Font (10.0f, juce::Font::bold));
        label->setJustificationType (juce::Justification::centred);
    }

    for (const auto& choice : stripGainModeChoices())
        gainModeBox.addItem (choice.text, choice.id);

    gainKnob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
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

    muteButton.setClickingTogglesState (true);
    muteButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff3a2024));
    muteButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffd64545));
    muteButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    muteButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);

    for (auto* child : std::initializer_list<juce::Component*> {
             &titleLabel, &externalControlToggle, &channelLabel, &channelABox, &channelBBox, &gainLabel, &gainModeBox,
             &gainKnob, &liveGainButton, &checkGainButton, &gainReadbackLabel, &meter, &meterTextLabel, &statusLabel,
             &fader, &faderLabel, &muteButton, &recallFaderToggle, &recallMuteToggle, &recallGainToggle })
        addAndMakeVisible (child);

    showLive (DazodExternalMixerKind::none);
}

void ExternalMixerSetupWindow::SourceStrip::pullControls()
{
    auto& c = live.controls;
    c.externalControl = externalControlToggle.getToggleState();
    c.channelAId = channelABox.getSelectedId();
    c.channelBId = channelBBox.getSelectedId();
    c.recallFader = recallFaderToggle.getToggleState();
    c.recallMute = recallMuteToggle.getToggleState();
    c.recallGain = recallGainToggle.getToggleState();
    c.muteOn = muteButton.getToggleState();
    c.faderDb = (float) fader.getValue();
    c.gainModeId = gainModeBox.getSelectedId();
    c.gainDb = (float) gainKnob.getValue();
}

void ExternalMixerSetupWindow::SourceStrip::showLive (DazodExternalMixerKind kind)
{
    const auto& c = live.controls;
    externalControlToggle.setToggleState (c.externalControl, juce::dontSendNotification);
    channelABox.setSelectedId (c.channelAId, juce::dontSendNotification);
    channelBBox.setSelectedId (c.channelBId, juce::dontSendNotification);
    channelBBox.setVisible (kind == DazodExternalMixerKind::xair);
    recallFaderToggle.setToggleState (c.recallFader, juce::dontSendNotification);
    recallMuteToggle.setToggleState (c.recallMute, juce::dontSendNotification);
    recallGainToggle.setToggleState (c.recallGain, juce::dontSendNotification);
    muteButton.setToggleState (c.muteOn, juce::dontSendNotification);
    fader.setRange (c.faderMinDb, c.faderMaxDb, 0.1);
    fader.setValue (c.faderDb, juce::dontSendNotification);
    gainModeBox.setSelectedId (c.gainModeId, juce::dontSendNotification);

    const auto enablement = stripEnablement (c);
    for (auto [control, on] : std::initializer_list<std::pair<juce::Component*, bool>> {
             { &channelABox, enablement.channelBoxes }, { &channelBBox, enablement.channelBoxes }, { &fader, enablement.fader },
             { &muteButton, enablement.mute }, { &recallFaderToggle, enablement.recallFader }, { &recallMuteToggle, enablement.recallMute } })
        control->setEnabled (on);

    const auto& gain = live.getGainSection();
    if (! gain.unchanged)
    {
        for (auto* part : std::initializer_list<juce::Component*> { &gainLabel, &gainModeBox, &gainKnob, &liveGainButton,
                                                                    &checkGainButton, &gainReadbackLabel, &recallGainToggle })
            part->setVisible (gain.visible);
        gainModeBox.setEnabled (gain.modeBoxEnabled);
        gainKnob.setRange (gain.knobMinDb, gain.knobMaxDb, gain.knobStepDb);
        gainKnob.setEnabled (gain.knobEnabled);
        liveGainButton.setEnabled (gain.knobEnabled);
        recallGainToggle.setEnabled (gain.knobEnabled);
        checkGainButton.setEnabled (gain.checkEnabled);
    }
    gainKnob.setValue (c.gainDb, juce::dontSendNotification);
    gainReadbackLabel.setText (live.readback, juce::dontSendNotification);
    meterTextLabel.setText (live.meterText, juce::dontSendNotification);

    const auto look = stripStatusLook (live.status.colour);
    statusLabel.setText (live.status.word, juce::dontSendNotification);
    statusLabel.setColour (juce::Label::backgroundColourId, look.background);
    statusLabel.setColour (juce::Label::outlineColourId, look.outline);
    statusLabel.setColour (juce::Label::textColourId, look.text);
    meter.setLevels (live.meterBar, live.meterHold);

    resized();
    repaint();
}

void ExternalMixerSetupWindow::SourceStrip::paint (juce::Graphics& g)
{
    const auto r = sourceStripPanel (getLocalBounds());
    g.setColour (juce::Colour (0xff141b23));
    g.fillRoundedRectangle (r, 11.0f);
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
    g.fillRoundedRectangle (r.withHeight (juce::jmin (r.getHeight(), 43.0f)), 10.0f);
}

void ExternalMixerSetupWindow::SourceStrip::resized()
{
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
