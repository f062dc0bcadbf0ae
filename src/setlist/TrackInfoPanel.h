#pragma once

#include "common/JuceHeaders.h"
#include "app/MainScreenLayout.h"
#include "setlist/TrackInfoModel.h"

#include <functional>

// The TRACK INFO column of the main screen: the selected song's rows and the output meters.
// Its frame and title are painted by the screen beneath it; clicks outside the tooltip label
// fall through to the screen.
class TrackInfoPanel : public juce::Component
{
public:
    explicit TrackInfoPanel (const TrackInfoModel& modelToShow);

    // The output peaks (0..1) the meters show; read on the message thread while painting.
    std::function<float()> getLeftPeak, getRightPeak;

    // Takes its bounds and the tooltip label's from the screen layout.
    void applyLayout (const MainScreenLayout& layout);

    // The model's texts and tooltip changed.
    void refresh();

    void paint (juce::Graphics&) override;

    // One meter: a dark well, filled from the bottom over -60..0 dB in green, yellow, orange, red.
    static void drawLevelMeter (juce::Graphics&, juce::Rectangle<int>, float level);

    juce::Label& getTooltipLabel() noexcept { return tooltipLabel; }

private:
    const TrackInfoModel& model;
    juce::Label tooltipLabel;   // transparent, over the Song row; carries the track tooltip

    void drawRow (juce::Graphics&, juce::Rectangle<int>& rows, const juce::String& key, const juce::String& value);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackInfoPanel)
};
