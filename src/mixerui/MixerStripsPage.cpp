/*
 * Keeps the MIXER page's source strips: one SourceStrip per session source name, each loaded from
 * its start recall, inside a container that a scrolling viewport shows. The session's listener
 * rebuilds them only when the mixer kind changes, and the window is then told to lay out again.
 * Placement, reading the strips' values, gain refreshes and timer ticks all come from the window
 * and go to every strip in order.
 */
#include "mixerui/MixerStripsPage.h"
#include "mixerui/MixerWindowLook.h"

MixerStripsPage::MixerStripsPage (MixerSession& s, DazodExternalMixerController& c, const MillisecondClock& k, Frame& f)
    : session (s), controller (c), clock (k), frame (f)
{
    // false: the viewport does not own the container, which is a member and is detached again in
    // the destructor.
    stripViewport.setViewedComponent (&stripContainer, false);
    stripViewport.setScrollBarsShown (true, true);
    stripViewport.setScrollBarThickness (12);
    MixerWindowLook::styleScrollBars (stripViewport);

    // The page itself is see-through: only the viewport and what it holds take the mouse.
    addAndMakeVisible (stripViewport);
    setInterceptsMouseClicks (false, true);

    // Registered here and removed in the destructor, so kind changes reach the page only while it
    // exists.
    session.addListener (this);
}

MixerStripsPage::~MixerStripsPage()
{
    session.removeListener (this);
    stripViewport.setViewedComponent (nullptr, false);
}

void MixerStripsPage::addToControlTable (std::array<juce::Component*, numMixerControls>& table)
{
#define DAZOD_STRIPS_PAGE_CONTROL_ENTRY(type, name) table[(size_t) MixerControl::name] = &name;
    DAZOD_MIXER_STRIPS_PAGE_CONTROLS (DAZOD_STRIPS_PAGE_CONTROL_ENTRY)
#undef DAZOD_STRIPS_PAGE_CONTROL_ENTRY
}

void MixerStripsPage::sessionChanged (MixerSession::Change what)
{
    if (what == MixerSession::Change::kind)
        rebuild();
}

void MixerStripsPage::rebuild()
{
    // The old strips are deleted before the new ones are made.
    sourceStrips.clear();
    if (session.getKind() == DazodExternalMixerKind::none)
    {
        // Without a mixer there are no strips; the container shrinks to 1x1.
        stripContainer.setSize (1, 1);
    }
    else
    {
        for (int i = 0; i < session.sourceNames.size(); ++i)
        {
            const auto recall = sourceStripStartRecall (session.working.song, session.working.multitrack, i);
            auto* strip = sourceStrips.add (new SourceStrip (session.sourceNames[i], session, controller, clock, frame));
            stripContainer.addAndMakeVisible (strip);
            // Each strip is loaded only after it is in the container.
            strip->load (recall);
        }
    }
    // Called with or without strips, so the window lays out again after every rebuild.
    frame.stripsRebuilt();
}

void MixerStripsPage::placeStrips (juce::Rectangle<int> container, const std::vector<juce::Rectangle<int>>& strips)
{
    stripContainer.setBounds (container);
    // Only as many strips as both counts allow are placed: with 5 strips and 3 rectangles, strips
    // 3 and 4 keep their old bounds.
    for (int i = 0; i < sourceStrips.size() && i < (int) strips.size(); ++i)
        sourceStrips[i]->setBounds (strips[(size_t) i]);
}

std::vector<SourceStripControls> MixerStripsPage::readStripValues() const
{
    std::vector<SourceStripControls> values;
    for (auto* strip : sourceStrips)
        values.push_back (strip->readControls());
    return values;
}

void MixerStripsPage::refreshGainSections()
{
    for (auto* strip : sourceStrips)
        strip->refreshGainSection();
}

void MixerStripsPage::runTimerStep()
{
    for (auto* strip : sourceStrips)
        strip->runTimerStep();
}
