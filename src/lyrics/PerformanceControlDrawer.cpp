/*
 * Builds and runs the performer's drawer. The constructor styles the controls, routes each click
 * or slider move to the matching entry of actions, and starts a 30 Hz timer. Each tick polls
 * readState, updates button texts and enablement, and eases revealProgress towards open or closed.
 * While the height is changing, each tick also asks the host window to lay out again. resized
 * places the controls from lastState and revealProgress, and paint draws the progress strip and
 * the panel behind the opened controls, so both depend on updateButtonStates having stored
 * lastState first.
 */
#include "lyrics/PerformanceControlDrawer.h"
#include "ui/ControlSetup.h"
#include "common/Hooks.h"
#include "lyrics/LyricsScroll.h"

#include <cmath>

namespace
{
void setUpDrawerSlider (juce::Slider& slider, double low, double high, int boxWidth, const juce::String& suffix)
{
    // The sliders step in whole units (interval 1), matching the ints that the actions receive.
    // Each has a read-only value box on its right, of the given width and 24 px high.
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setRange (low, high, 1.0);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, true, boxWidth, 24);
    slider.setTextValueSuffix (suffix);
}

juce::String minutesAndSeconds (double seconds)
{
    // The cast truncates towards zero and jmax clamps negatives, so 125.9 s gives "2:05" and -3 s
    // gives "0:00".
    const int whole = juce::jmax (0, (int) seconds);
    return juce::String::formatted ("%d:%02d", whole / 60, whole % 60);
}
} // namespace

PerformanceControlDrawer::PerformanceControlDrawer (Kind k) : kind (k)
{
    // Only the controls take clicks; the picture or text behind gets the rest.
    setInterceptsMouseClicks (false, true);

    const bool lyrics = kind == Kind::lyrics;
    controlsButton.setTooltip ("Show / hide playback controls");
    controlsButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xdd111827));
    controlsButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    stopButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff991b1b));
    stopButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffb91c1c));
    liveExtendButton.setTooltip ("Arm one extra repeat of the current Live Extend section");
    swapPresentationButton.setButtonText (lyrics ? "Show Video" : "Show Lyrics");
    hidePresentationButton.setButtonText (lyrics ? "Hide Lyrics" : "Hide Video");
    hidePresentationButton.setTooltip ("Temporarily hide this full-screen presentation without stopping the song");
    autoScrollToggle.setTooltip ("Per-song automatic lyric scrolling | DAZOD_V1057_DOCKED_HALF_LYRICS_CONTROLS");
    topButton.setTooltip ("Return performer lyrics to the top");

    ControlSetup::setUpLabel (speedLabel, "Speed", juce::Justification::centredLeft, 0.78f);
    ControlSetup::setUpLabel (delayLabel, "Delay", juce::Justification::centredLeft, 0.78f);
    ControlSetup::setUpLabel (sizeLabel, "Size", juce::Justification::centredLeft, 0.78f);
    setUpDrawerSlider (speedSlider, 25.0, 300.0, 52, "%");
    setUpDrawerSlider (delaySlider, 0.0, 60.0, 48, " s");
    setUpDrawerSlider (sizeSlider, 60.0, 180.0, 52, "%");

    controlsButton.onClick = [this]
    {
        controlsShown = ! controlsShown;
        updateButtonStates();
    };
    playButton.onClick = [this] { callIfSet (actions.play); };
    pauseButton.onClick = [this] { callIfSet (actions.pause); };
    stopButton.onClick = [this] { callIfSet (actions.stop); };
    liveExtendButton.onClick = [this] { callIfSet (actions.liveExtend); };
    swapPresentationButton.onClick = [this] { callIfSet (actions.swap); };
    hidePresentationButton.onClick = [this] { callIfSet (actions.hide); };
    topButton.onClick = [this] { callIfSet (actions.top); };
    autoScrollToggle.onClick = [this]
    {
        if (actions.autoScroll)
            actions.autoScroll (autoScrollToggle.getToggleState());
    };

    // Each step of a drag is shown at once; the song is saved when the drag ends.
    auto wireSlider = [] (juce::Slider& slider, std::function<void (int, bool)>& action)
    {
        // Capturing the slider and the action by reference holds up because both are members of
        // this drawer. The save flag is true for a change made without the mouse, such as typing,
        // so it is saved at once. Each drag step passes false.
        slider.onValueChange = [&slider, &action]
        {
            if (action)
                action (juce::roundToInt (slider.getValue()), ! slider.isMouseButtonDown());
        };
        // The end of a drag sends the final value again with save true, so it is saved even when
        // it equals the last step's value.
        slider.onDragEnd = [&slider, &action]
        {
            if (action)
                action (juce::roundToInt (slider.getValue()), true);
        };
    };
    wireSlider (speedSlider, actions.speed);
    wireSlider (delaySlider, actions.delay);
    wireSlider (sizeSlider, actions.size);

    for (auto* c : std::initializer_list<juce::Component*> {
             &controlsButton, &playButton, &pauseButton, &stopButton, &liveExtendButton, &swapPresentationButton,
             &hidePresentationButton, &autoScrollToggle, &speedLabel, &speedSlider, &delayLabel, &delaySlider,
             &sizeLabel, &sizeSlider, &topButton })
        addAndMakeVisible (c);

    // The timer drives both the animation and the state polling. The first updateButtonStates runs
    // now, so the controls are right before the first tick.
    startTimerHz (30);
    updateButtonStates();
}

PerformanceControlDrawer::~PerformanceControlDrawer()
{
    // The timer is stopped first so that no tick runs while members are being destroyed.
    stopTimer();
    actions = {};
}

float PerformanceControlDrawer::nextReveal (float current, bool open) noexcept
{
    const float target = open ? 1.0f : 0.0f;
    // This is an exponential ease: each step covers 32% of the remaining distance. Opening from 0
    // gives 0.32, then 0.5376, then 0.6856. After n steps 0.68^n remains, which first drops below
    // 0.015 at step 11, so a full open or close snaps to its target after 11 ticks, about 0.37 s
    // at 30 Hz.
    const float next = current + (target - current) * 0.32f;
    return std::abs (target - next) < 0.015f ? target : next;
}

bool PerformanceControlDrawer::hideAllowed (const State& s) const noexcept
{
    // Hiding is offered only on a single display, in show mode, with a song playing or paused, and
    // with this kind's presentation not disabled. The same test decides the strip and the Hide
    // button's enablement and visibility.
    return s.numDisplays <= 1 && s.showMode && (s.playing || s.paused) && s.presentationOn;
}

bool PerformanceControlDrawer::stripShown (const State& s) const noexcept
{
    // The strip also needs a known, positive song length, so it is not drawn before the length is
    // read.
    return hideAllowed (s) && s.lengthSeconds > 0.0;
}

void PerformanceControlDrawer::updateButtonStates()
{
    // Without readState the default State is used. Nothing is then playing, so only Play is
    // enabled, and the scroll controls are disabled because there is no target song.
    const auto s = readState != nullptr ? readState() : State {};
    const bool active = s.playing || s.paused;

    playButton.setEnabled (! active);
    pauseButton.setEnabled (active);
    stopButton.setEnabled (active);
    liveExtendButton.setEnabled (s.playing);
    if (liveExtendButton.getButtonText() != s.liveExtendText)
        liveExtendButton.setButtonText (s.liveExtendText);
    pauseButton.setButtonText (s.paused ? "Resume" : "Pause");
    controlsButton.setButtonText (controlsShown ? "Hide Controls" : "Controls");
    hidePresentationButton.setEnabled (hideAllowed (s));

    // Layout depends on which buttons are visible: Swap, Hide and Live Extend, which shows in show
    // mode. resized runs only when one of these inputs changes. The comparison must use lastState
    // before it is overwritten below.
    const bool layoutChanged = s.swapOffered != swapButtonShown || hideAllowed (s) != hideAllowed (lastState)
                               || s.showMode != lastState.showMode;
    swapButtonShown = s.swapOffered;

    // The scroll controls work only in the lyrics drawer with a song to act on. In the video
    // drawer they stay disabled, and resized also keeps them hidden.
    const bool scrollControls = kind == Kind::lyrics && s.hasTargetSong;
    for (auto* c : std::initializer_list<juce::Component*> { &autoScrollToggle, &speedSlider, &delaySlider, &sizeSlider, &topButton })
        c->setEnabled (scrollControls);
    if (scrollControls)
    {
        autoScrollToggle.setToggleState (s.autoScroll, juce::dontSendNotification);
        // A slider the performer holds is left to the hand that moves it.
        if (! speedSlider.isMouseButtonDown())
            speedSlider.setValue (clampLyricsScrollSpeed (s.speedPercent), juce::dontSendNotification);
        if (! delaySlider.isMouseButtonDown())
            delaySlider.setValue (clampLyricsScrollDelay (s.delaySeconds), juce::dontSendNotification);
        if (! sizeSlider.isMouseButtonDown())
            sizeSlider.setValue (clampLyricsTextSize (s.sizePercent), juce::dontSendNotification);
    }

    // paint and resized read lastState, so it is stored before the resized call below lays out
    // with the new state.
    lastState = s;
    if (layoutChanged)
        resized();
}

void PerformanceControlDrawer::tick()
{
    const float old = revealProgress;
    revealProgress = nextReveal (old, controlsShown);
    updateButtonStates();
    repaint();

    // The drawer's height follows revealProgress (see heightFor), so the window lays out again
    // only while the reveal moves. Once it has settled, ticks only refresh the buttons and
    // repaint.
    if (std::abs (old - revealProgress) > 0.001f)
    {
        // The host window gives the drawer its height: have it lay out again.
        juce::Component* host = nullptr;
        // The walk finds the nearest DocumentWindow ancestor. Without one the direct parent lays
        // out, and a drawer with no parent lays out only itself.
        for (auto* p = getParentComponent(); p != nullptr; p = p->getParentComponent())
            if (dynamic_cast<juce::DocumentWindow*> (p) != nullptr)
            {
                host = p;
                break;
            }
        if (host == nullptr)
            host = getParentComponent();
        if (host != nullptr)
            host->resized();
        else
            resized();
        repaint();
    }
}

void PerformanceControlDrawer::paint (juce::Graphics& g)
{
    // The strip shows the state from the last updateButtonStates, not a fresh read.
    if (stripShown (lastState))
        paintStrip (g, lastState);

    if (revealProgress > 0.001f)
    {
        const auto b = getLocalBounds().toFloat();
        const float top = juce::jmin (b.getHeight(), 30.0f);
        // The panel starts 30 px down (or at the bottom if the drawer is shorter), overlapping the
        // 32 px strip by 2 px. It is inset 3 px at each side, and all sizes are clamped at zero.
        const juce::Rectangle<float> panel (b.getX() + 3.0f, b.getY() + top, juce::jmax (b.getWidth() - 6.0f, 0.0f),
                                            juce::jmax (b.getHeight() - top, 0.0f));
        g.setColour (juce::Colour (0xee0d131a));
        g.fillRoundedRectangle (panel, 10.0f);
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.drawRoundedRectangle (panel, 10.0f, 1.0f);
    }
}

void PerformanceControlDrawer::paintStrip (juce::Graphics& g, const State& s)
{
    const auto strip = getLocalBounds().withHeight (juce::jmin (getHeight(), 32));
    g.setColour (juce::Colour (0xff0d131a));
    g.fillRect (strip);
    g.setColour (juce::Colours::white.withAlpha (0.15f));
    g.fillRect (strip.withHeight (1));

    // reserved keeps clear of the Controls button: its width, a quarter of the drawer clamped to
    // 96..150, plus 18. Example: width 800 gives 200, clamped to 150, so reserved is 168 and
    // innerW is 800 - 168 - 20 = 612, while innerH is 32 - 16 = 16.
    const int reserved = juce::jlimit (96, 150, getWidth() / 4) + 18;
    const int innerW = juce::jmax (strip.getWidth() - juce::jmin (strip.getWidth(), reserved) - 20, 0);
    const int innerH = juce::jmax (strip.getHeight() - 16, 0);
    if (innerW == 0 || innerH == 0)
        return;
    const juce::Rectangle<int> inner (strip.getX() + 10, strip.getY() + 8, innerW, innerH);

    const double start = s.startSeconds, end = s.endSeconds;
    // span is at least 1 ms, so the division below cannot be by zero when end is not after start.
    // elapsed is kept within 0..span.
    const double span = juce::jmax (end - start, 0.001);
    const double elapsed = juce::jlimit (0.0, span, s.positionSeconds - start);
    const double fraction = juce::jlimit (0.0, 1.0, elapsed / span);

    // The time boxes are up to 48 px each at the two ends, and the bar fills the space between
    // with a 6 px gap on each side and 7 px in from the top and bottom. With innerW 612 the bar is
    // 504 px wide, and with innerH 16 it is 2 px tall.
    const int leftW = juce::jmin (innerW, 48);
    const int rightW = juce::jmin (innerW - leftW, 48);
    const juce::Rectangle<int> leftBox (inner.getX(), inner.getY(), leftW, innerH);
    const juce::Rectangle<int> rightBox (inner.getRight() - rightW, inner.getY(), rightW, innerH);
    const juce::Rectangle<int> bar (inner.getX() + leftW + 6, inner.getY() + 7,
                                    juce::jmax (innerW - leftW - rightW - 12, 0), juce::jmax (innerH - 14, 0));
    g.setColour (juce::Colours::black.withAlpha (0.72f));
    g.fillRoundedRectangle (bar.toFloat(), 3.0f);
    g.setColour (juce::Colour (0xff3b82f6));
    g.fillRoundedRectangle (bar.withWidth (juce::jmax (juce::roundToInt (bar.getWidth() * fraction), 0)).toFloat(), 3.0f);

    // Section marks come in media seconds. Dividing by the tempo ratio, clamped to 0.8..1.2, turns
    // them into played seconds, the units of start and end. A mark at 60 s with ratio 1.2 lands at
    // 50 s. Marks more than 1 ms outside start..end are skipped.
    const double ratio = juce::jlimit (0.8, 1.2, s.tempoRatio);
    for (const auto& section : s.sections)
    {
        const double t = section.mediaSeconds / ratio;
        if (t < start - 0.001 || t > end + 0.001)
            continue;
        const int px = bar.getX() + juce::roundToInt (juce::jlimit (0.0, 1.0, (t - start) / span) * bar.getWidth());
        // A mark reaches 4 px above and below the bar but stays inside inner, and is at least 2 px
        // tall. A 5 px dark band sits behind the 2 px mark, or the 3 px mark for Live Extend.
        const int top = juce::jmax (inner.getY(), bar.getY() - 4);
        const int bottom = juce::jmin (bar.getBottom() + 4, inner.getBottom());
        const int h = juce::jmax (bottom - top, 2);
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.fillRect (px - 2, top, 5, h);
        const auto colour = section.liveExtend ? juce::Colour (0xff49b6ff) : juce::Colours::white.withAlpha (0.82f);
        g.setColour (colour);
        g.fillRect (px - 1, top, section.liveExtend ? 3 : 2, h);
        // The triangle needs room above the mark. At full strip height, top is 3 px below inner's
        // top, so it is drawn, with its point 1 px above inner.
        if (section.liveExtend && top > inner.getY())
        {
            juce::Path p;
            p.addTriangle ((float) px - 4.0f, (float) top, (float) px + 4.0f, (float) top, (float) px, (float) top - 4.0f);
            g.fillPath (p);
        }
    }

    g.setColour (juce::Colours::white.withAlpha (0.9f));
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.drawText (minutesAndSeconds (elapsed), leftBox, juce::Justification::centred, false);
    // The right box shows the played length from start to end, not the remaining time.
    g.drawText (minutesAndSeconds (span), rightBox, juce::Justification::centred, false);
}

void PerformanceControlDrawer::resized()
{
    const auto& s = lastState;
    const auto strip = getLocalBounds().withHeight (juce::jmin (getHeight(), 32));
    // cw and the slot are computed the same way as reserved in paintStrip, so the bar stops short
    // of the Controls button. The button is centred in a slot of cw + 8 at the strip's right, is
    // 30 px high, and is centred vertically in the strip.
    const int cw = juce::jlimit (96, 150, getWidth() / 4);
    const int slot = juce::jmin (getWidth(), cw + 8);
    controlsButton.setBounds (strip.getRight() - slot + (slot - cw) / 2, strip.getY() + (strip.getHeight() - 30) / 2, cw, 30);

    // The controls area lies below the strip, with a 7 px gap above, 10 px side margins and 14 px
    // taken from the height in all.
    auto inner = juce::Rectangle<int> (10, strip.getBottom() + 7, juce::jmax (getWidth() - 20, 0),
                                       juce::jmax (getHeight() - strip.getHeight() - 14, 0));

    // Past 0.08 the controls count as open, so they appear early when opening and stay until the
    // very end of closing.
    const bool open = revealProgress > 0.08f;
    const bool lyrics = kind == Kind::lyrics;
    const bool liveShown = open && s.showMode, swapShown = open && swapButtonShown, hideShown = open && hideAllowed (s);
    playButton.setVisible (open);
    pauseButton.setVisible (open);
    stopButton.setVisible (open);
    liveExtendButton.setVisible (liveShown);
    swapPresentationButton.setVisible (swapShown);
    hidePresentationButton.setVisible (hideShown);
    for (auto* c : std::initializer_list<juce::Component*> { &autoScrollToggle, &speedLabel, &speedSlider, &delayLabel,
                                                             &delaySlider, &sizeLabel, &sizeSlider, &topButton })
        c->setVisible (open && lyrics);
    // Every child except Controls fades with the reveal, so the panel's contents fade in and out
    // as it slides.
    for (auto* c : getChildren())
        if (c != &controlsButton)
            c->setAlpha (revealProgress);

    // Every child but Controls first gets empty bounds, so a hidden control, or one not placed
    // below, takes no area and cannot be clicked.
    for (auto* c : getChildren())
        if (c != &controlsButton)
            c->setBounds ({});
    if (! open)
        return;

    // In the lyrics drawer the transport row is the top 42 px. The video drawer puts its buttons
    // in the whole inner area.
    auto row = lyrics ? inner.removeFromTop (juce::jmin (inner.getHeight(), 42)) : inner;
    // n counts the transport buttons in the row. Since open is true here, swapButtonShown equals
    // swapShown.
    const int n = 3 + (liveShown ? 1 : 0) + (hideShown ? 1 : 0) + (swapButtonShown ? 1 : 0);
    // The width is (innerWidth - 8n + 8) / n, at least 62. For an inner width of 780 and 5 buttons
    // this gives 748 / 5 = 149 px.
    const int bw = buttonWidth (inner.getWidth(), n);
    // Each take is clamped to what is left of the row, so buttons past the end get zero width
    // rather than negative bounds.
    auto place = [&row, bw] (juce::Component& c, bool gapFirst)
    {
        if (gapFirst)
            row.removeFromLeft (juce::jmin (row.getWidth(), 8));
        c.setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), bw)));
    };
    place (playButton, false);
    place (pauseButton, true);
    place (stopButton, true);
    if (liveShown)
        place (liveExtendButton, true);
    if (swapShown)
        place (swapPresentationButton, true);
    if (hideShown)
    {
        // Hide takes all that is left of the row after its 8 px gap, not just bw.
        row.removeFromLeft (juce::jmin (row.getWidth(), 8));
        hidePresentationButton.setBounds (row);
    }

    if (! lyrics)
        return;

    // Below the transport row come a 6 px gap, a 46 px row, a 5 px gap, and a second row with the
    // rest.
    inner.removeFromTop (juce::jmin (inner.getHeight(), 6));
    auto row1 = inner.removeFromTop (juce::jmin (inner.getHeight(), 46));
    inner.removeFromTop (juce::jmin (inner.getHeight(), 5));
    auto row2 = inner;

    const int w = row1.getWidth();
    // Top gets a seventh of the row, clamped to 54..72 px, at the right. Auto Scroll gets a third
    // of what remains, clamped to 92..122 px. Size takes a 38 px label and the slider fills the
    // rest.
    topButton.setBounds (row1.removeFromRight (juce::jmin (row1.getWidth(), juce::jlimit (54, 72, w / 7))));
    row1.removeFromRight (juce::jmin (row1.getWidth(), 8));
    autoScrollToggle.setBounds (row1.removeFromLeft (juce::jmin (row1.getWidth(), juce::jlimit (92, 122, row1.getWidth() / 3))));
    row1.removeFromLeft (juce::jmin (row1.getWidth(), 8));
    sizeLabel.setBounds (row1.removeFromLeft (juce::jmin (row1.getWidth(), 38)));
    row1.removeFromLeft (juce::jmin (row1.getWidth(), 3));
    sizeSlider.setBounds (row1);

    // The second row splits in half around an 8 px gap, with Speed on the left and Delay on the
    // right, each with a 42 px label and a 3 px gap before its slider.
    auto left = row2.removeFromLeft (juce::jmin (row2.getWidth(), juce::jmax ((w - 8) / 2, 1)));
    speedLabel.setBounds (left.removeFromLeft (juce::jmin (left.getWidth(), 42)));
    left.removeFromLeft (juce::jmin (left.getWidth(), 3));
    speedSlider.setBounds (left);
    row2.removeFromLeft (juce::jmin (row2.getWidth(), 8));
    delayLabel.setBounds (row2.removeFromLeft (juce::jmin (row2.getWidth(), 42)));
    row2.removeFromLeft (juce::jmin (row2.getWidth(), 3));
    delaySlider.setBounds (row2);
}
