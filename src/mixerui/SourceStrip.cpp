#include "mixerui/SourceStrip.h"
#include "mixerui/MixerWindowLook.h"

void ExternalMixerSetupWindow::MeterComponent::setLevels (float barDb, float holdDb)
{
    bar = juce::jlimit (-100.0f, 10.0f, barDb);
    hold = juce::jlimit (-100.0f, 10.0f, holdDb);
    repaint();
}

void ExternalMixerSetupWindow::MeterComponent::paint (juce::Graphics& g)
{
    const auto a = juce::Rectangle<int> (6, 4, juce::jmax (0, getWidth() - 12), juce::jmax (0, getHeight() - 8)).toFloat();
    g.setColour (juce::Colour (0xff0d131a));
    g.fillRoundedRectangle (a, 6.0f);
    g.setColour (juce::Colour (0xff2a3440));
    g.drawRoundedRectangle (a, 6.0f, 1.0f);

    const float h = juce::jmax (a.getHeight() - 16.0f, 0.0f);
    const float s = juce::jmax (a.getWidth() - 18.0f, 0.0f);
    const float bottom = a.getY() + 8.0f + h;
    const float segment = (h - 42.0f) / 22.0f;
    const int lit = juce::roundToInt (juce::jlimit (0.0f, 1.0f, (bar + 60.0f) / 60.0f) * 22.0f);

    for (int i = 0; i < 22; ++i)
    {
        const float level = (float) i / 21.0f * 60.0f - 60.0f;
        auto colour = level >= -3.0f ? juce::Colour (0xffff4d5a)
                    : level >= -9.0f ? juce::Colour (0xffff8a3d)
                    : level >= -18.0f ? juce::Colour (0xffffcc4d)
                    : juce::Colour (0xff37d67a);
        if (i >= lit)
            colour = colour.withAlpha (0.12f);
        g.setColour (colour);
        g.fillRoundedRectangle (a.getX() + 9.0f, bottom - (float) (i + 1) * segment - 2.0f * (float) i, s, segment, 1.5f);
    }

    if (hold > -60.0f)
    {
        const float t = juce::jlimit (0.0f, 1.0f, (hold + 60.0f) / 60.0f);
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        g.fillRect (a.getX() + 9.0f, bottom - h * t, s, 1.5f);
    }
}

ExternalMixerSetupWindow::SourceStrip::SourceStrip (const juce::String& sourceName)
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

    gainModeBox.addItem ("Gain control off", 1);
    gainModeBox.addItem ("Analogue input gain / line trim", 2);
    gainModeBox.addItem ("USB return trim", 3);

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
    meterTextLabel.setText ("Pre-fader peak: -", juce::dontSendNotification);

    statusLabel.setJustificationType (juce::Justification::centred);
    statusLabel.setFont (juce::Font (11.0f, juce::Font::bold));
    statusLabel.setText ("NO SIGNAL", juce::dontSendNotification);
    const juce::Colour idle (0xff52606d);
    statusLabel.setColour (juce::Label::backgroundColourId, idle.withAlpha (0.23f));
    statusLabel.setColour (juce::Label::outlineColourId, idle.withAlpha (0.75f));
    statusLabel.setColour (juce::Label::textColourId, idle.brighter (0.25f));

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
}

void ExternalMixerSetupWindow::SourceStrip::paint (juce::Graphics& g)
{
    const auto r = juce::Rectangle<int> (2, 2, juce::jmax (0, getWidth() - 4), juce::jmax (0, getHeight() - 4)).toFloat();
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
    auto area = getLocalBounds().reduced (10);
    const int x = area.getX();
    const int w = area.getWidth();
    auto take = [&area] (int h) { return area.removeFromTop (juce::jmin (h, area.getHeight())); };

    titleLabel.setBounds (take (24));
    externalControlToggle.setBounds (take (20));
    take (2);
    channelLabel.setBounds (take (14));

    const auto channelRow = take (26).reduced (0, 1);
    if (channelBBox.isVisible())
    {
        channelABox.setBounds (x + 2, channelRow.getY(), w / 2 < 5 ? 0 : w / 2 - 4, channelRow.getHeight());
        channelBBox.setBounds (x + w / 2 + 2, channelRow.getY(), w - w / 2 - 4, channelRow.getHeight());
    }
    else
    {
        channelABox.setBounds (x + 2, channelRow.getY(), w - 4, channelRow.getHeight());
        channelBBox.setBounds ({});
    }
    take (2);

    const bool gainShown = gainLabel.isVisible();
    if (gainShown)
    {
        gainLabel.setBounds (take (14));
        const auto modeRow = take (24).reduced (0, 1);
        gainModeBox.setBounds (x + 2, modeRow.getY(), w - 4, modeRow.getHeight());
        const auto knobRow = take (70);
        const int knobWidth = juce::jmin (w, 82);
        gainKnob.setBounds (knobRow.withWidth (knobWidth));
        const int buttonsX = x + 2 + knobWidth;
        const int buttonsWidth = w - knobWidth - 4;
        const int liveHeight = juce::jmin (knobRow.getHeight() - 2, 22);
        liveGainButton.setBounds (buttonsX, knobRow.getY(), buttonsWidth, liveHeight);
        const int checkY = knobRow.getY() + liveHeight + juce::jmin (3, knobRow.getHeight() - liveHeight);
        checkGainButton.setBounds (buttonsX, checkY, buttonsWidth, juce::jmax (0, knobRow.getBottom() - 2 - checkY));
        gainReadbackLabel.setBounds (take (24));
        take (2);
    }
    else
    {
        for (auto* c : std::initializer_list<juce::Component*> { &gainLabel, &gainModeBox, &gainKnob, &liveGainButton, &checkGainButton, &gainReadbackLabel })
            c->setBounds ({});
    }

    const auto meterBlock = take (gainShown ? 130 : 220);
    const int meterHeight = meterBlock.getHeight();
    const int meterColumn = juce::jmin (w, 62);
    meter.setBounds (x, meterBlock.getY() + 2, juce::jmax (0, meterColumn - 4), juce::jmax (0, meterHeight - 4));
    const int faderX = x + meterColumn + juce::jmin (w - meterColumn, 5);
    const int rest = juce::jmax (0, x + w - faderX);
    const int labelHeight = juce::jmin (meterHeight, 15);
    faderLabel.setBounds (faderX, meterBlock.getY(), rest, labelHeight);
    fader.setBounds (faderX + 3, meterBlock.getY() + labelHeight, juce::jmax (0, rest - 6), meterHeight - labelHeight);

    meterTextLabel.setBounds (take (16));
    const auto statusRow = take (24).reduced (0, 1);
    statusLabel.setBounds (x + 4, statusRow.getY(), juce::jmax (0, w - 8), statusRow.getHeight());
    take (2);
    const auto muteRow = take (32).reduced (0, 1);
    muteButton.setBounds (x + 4, muteRow.getY(), juce::jmax (0, w - 8), muteRow.getHeight());
    take (2);

    const auto recallRow = take (20);
    recallFaderToggle.setBounds (recallRow.withWidth (w / 2));
    recallMuteToggle.setBounds (recallRow.withTrimmedLeft (w / 2));
    recallGainToggle.setBounds (take (20));
}
