#pragma once

#include "common/JuceHeaders.h"
#include "common/MillisecondClock.h"
#include "mixersession/MixerSession.h"
#include "mixerui/MixerWindowLayout.h"
#include "mixerui/SourceStrip.h"

#include <array>
#include <vector>

class DazodExternalMixerController;

// The MIXER page's controls as (type, member name), in the window's control order.
#define DAZOD_MIXER_STRIPS_PAGE_CONTROLS(X) X (juce::Viewport, stripViewport)

// The MIXER page's source strips: one per source of the song, in a scrolling row, rebuilt from
// the session when the mixer kind changes. It covers the whole window (its viewport sits where
// the window's layout puts it) and takes the mouse only on its own controls. Message thread only.
class MixerStripsPage final : public juce::Component,
                              private MixerSession::Listener
{
public:
    // What the page asks of the window it sits in: what its strips ask, and a new layout when
    // the strips were rebuilt.
    struct Frame : SourceStrip::Frame
    {
        virtual void stripsRebuilt() = 0;
    };

    MixerStripsPage (MixerSession& session, DazodExternalMixerController& controller, const MillisecondClock& clock, Frame& frame);
    ~MixerStripsPage() override;

    // The controls' places in the window's table.
    void addToControlTable (std::array<juce::Component*, numMixerControls>& table);

    // A strip per source of the song under the session's kind (none without a mixer), each loaded
    // from the working song's recall.
    void rebuild();
    // Where the window's layout put the strips' container (in the viewport) and the strips (in it).
    void placeStrips (juce::Rectangle<int> container, const std::vector<juce::Rectangle<int>>& strips);

    int getNumStrips() const noexcept { return sourceStrips.size(); }
    SourceStrip& getStrip (int index) const { return *sourceStrips[index]; }
    int getScrollBarThickness() const { return stripViewport.getScrollBarThickness(); }
    // What each strip's controls hold, in strip order.
    std::vector<SourceStripControls> readStripValues() const;

    // The mixer answered (its model may be known now): every strip's gain section again.
    void refreshGainSections();
    // One window timer tick of every strip.
    void runTimerStep();

private:
    void sessionChanged (MixerSession::Change what) override;

    MixerSession& session;
    DazodExternalMixerController& controller;
    const MillisecondClock& clock;
    Frame& frame;

    juce::Viewport stripViewport;
    juce::Component stripContainer;
    juce::OwnedArray<SourceStrip> sourceStrips;

    JUCE_DECLARE_NON_COPYABLE (MixerStripsPage)
};
