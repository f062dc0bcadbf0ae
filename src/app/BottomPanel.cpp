#include "app/BottomPanel.h"
#include "ui/ControlSetup.h"

using namespace ControlSetup;

BottomPanel::BottomPanel()
{
    // Clicks between the controls reach the screen behind.
    setInterceptsMouseClicks (false, true);

    const auto white = juce::Colours::white;
    setUpIconButton (trackTabButton, "music.svg", "Track level and multitrack controls", white, selectedTabBackground,
                [this] { if (onTabClicked) onTabClicked (BottomPanelTab::track); });
    setUpIconButton (midiLightingTabButton, "sliders-horizontal.svg", "MIDI program change, automation and lighting controls",
                white, stepperBackground, [this] { if (onTabClicked) onTabClicked (BottomPanelTab::midiLighting); });

    for (auto* c : std::initializer_list<juce::Component*> { &trackTabButton, &midiLightingTabButton, &track, &midiLighting })
        addAndMakeVisible (c);
}

void BottomPanel::updateControlStates (bool showMode)
{
    trackTabButton.setVisible (! showMode);
    midiLightingTabButton.setVisible (! showMode);
    trackTabButton.backgroundColour = juce::Colour (tab == BottomPanelTab::track ? 0xff0b6fa4 : 0xff19232e);
    midiLightingTabButton.backgroundColour = juce::Colour (tab == BottomPanelTab::midiLighting ? 0xff0b6fa4 : 0xff19232e);
    trackTabButton.repaint();
    midiLightingTabButton.repaint();

    track.setControlsVisible (! showMode && tab == BottomPanelTab::track);
    midiLighting.setControlsVisible (! showMode && tab == BottomPanelTab::midiLighting);

    // Shown by the song lighting editor, for a song on a MaestroDMX OSC route only.
    midiLighting.maestroShowButton.setVisible (false);
}

void BottomPanel::applyLayout (const MainScreenLayout& layout)
{
    const auto area = layout.bottomPanelArea;
    const auto origin = area.getPosition();

    // Show Mode has no bottom panel: the controls keep their places, hidden.
    // The layout's last row under the panel belongs to the position strip below.
    setBounds (area.withTrimmedBottom (1));
    track.setBounds (layout.trackPanelArea - origin);
    midiLighting.setBounds (layout.midiLightingPanelArea - origin);

    using C = ScreenControl;
    placePanelControls (layout, origin, { { C::trackTabButton, &trackTabButton },
                                          { C::midiLightingTabButton, &midiLightingTabButton } });
    track.applyLayout (layout);
    midiLighting.applyLayout (layout);
}

void BottomPanel::paint (juce::Graphics& g)
{
    // The chosen tab is underlined.
    const auto tabBounds = (tab == BottomPanelTab::midiLighting ? midiLightingTabButton : trackTabButton).getBounds();
    if (tabBounds.getWidth() > 0 && tabBounds.getHeight() > 0)
    {
        const int barHeight = juce::jmin (tabBounds.getHeight(), 3);
        g.setColour (juce::Colour (0xff28a9ff));
        g.fillRoundedRectangle (tabBounds.withTop (tabBounds.getBottom() - barHeight).reduced (9, 0).toFloat(), 1.5f);
    }
}
