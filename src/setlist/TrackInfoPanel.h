#pragma once

#include "common/JuceHeaders.h"
#include "ui/MainScreenLayout.h"
#include "setlist/TrackInfoModel.h"

#include <functional>

// The TRACK INFO column of the main screen: the selected song's rows and the output meters.
// Its frame and title are painted by the screen beneath it; clicks outside the tooltip label
// fall through to the screen.
class TrackInfoPanel : public juce::Component,
                       private TrackInfoModel::Listener
{
public:
    explicit TrackInfoPanel (TrackInfoModel& modelToShow);
    ~TrackInfoPanel() override;

    // The output peaks (0..1) the meters show; read on the message thread while painting.
    std::function<float()> getLeftPeak, getRightPeak;

    // Takes its bounds and the tooltip label's from the screen layout.
    void applyLayout (const MainScreenLayout& layout);

    // The model's texts and tooltip changed.
    void refresh();

    void paint (juce::Graphics&) override;

    // The meter wells (parent coordinates) whose lit part differs from what they last showed;
    // empty when both would look the same.
    juce::Rectangle<int> takeChangedMeterArea();

    // One meter: a dark well, filled from the bottom over -60..0 dB in green, yellow, orange, red.
    static void drawLevelMeter (juce::Graphics&, juce::Rectangle<int>, float level);

    juce::Label& getTooltipLabel() noexcept { return tooltipLabel; }

private:
    TrackInfoModel& model;

    void trackInfoChanged() override { refresh(); }
    juce::Label tooltipLabel;   // transparent, over the Song row; carries the track tooltip

    // What a level decides in a meter's picture: the lit height and its colour band.
    struct MeterPicture
    {
        int lit = -1, band = -1;   // -1: not known to be on screen
        bool operator== (const MeterPicture& o) const noexcept { return lit == o.lit && band == o.band; }
        bool operator!= (const MeterPicture& o) const noexcept { return ! (*this == o); }
    };
    static MeterPicture meterPicture (int wellHeight, float level);
    MeterPicture shownLeft, shownRight;

    struct MeterWells { juce::Rectangle<int> left, right, scale, labels; };
    static MeterWells meterWells (juce::Rectangle<int> metersColumn);
    juce::Rectangle<int> metersColumn() const;
    float leftLevel() const { return getLeftPeak != nullptr ? getLeftPeak() : 0.0f; }
    float rightLevel() const { return getRightPeak != nullptr ? getRightPeak() : 0.0f; }

    void drawRow (juce::Graphics&, juce::Rectangle<int>& rows, const juce::String& key, const juce::String& value);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackInfoPanel)
};
