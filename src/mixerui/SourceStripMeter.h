#pragma once

#include "common/JuceHeaders.h"

// A source strip's pre-fader level meter: 22 segments over -60..0 dB and a hold line.
class SourceStripMeter final : public juce::Component
{
public:
    // Each level is kept within -100..+10 dB.
    void setLevels (float barDb, float holdDb);
    float getBarDb() const noexcept { return bar; }
    float getHoldDb() const noexcept { return hold; }
    void paint (juce::Graphics&) override;

private:
    float bar = -100.0f, hold = -100.0f;
};
