/*
 * Draws the header band and the Pre-Show Check banner, and hosts the header buttons whose clicks
 * go through call() to the root's Actions. applyLayout must run before painting. It stores the
 * header, caption and banner areas in screen coordinates, sizes the bar to their union and keeps
 * that union's origin. paint and repaintOnScreen shift by this origin, so every stored area is
 * used unchanged. The setters keep caption, status and check state, and repaint only the area that
 * shows them, only when a value actually changed.
 */
#include "app/HeaderBar.h"

#include "ui/ControlSetup.h"
#include "app/HeaderLogo.h"
#include "ui/PanelPainting.h"
#include <cmath>

using namespace ControlSetup;

namespace
{
using Rect = juce::Rectangle<int>;

// Used for the wordmark's last letter and the set time.
const juce::Colour accentBlue { 0xff49b6ff };
const juce::String wordmark { "Dazod" };

// A negative count is taken as zero, so removeFromLeft never gets a negative width.
Rect takeLeft (Rect& r, int n) { return r.removeFromLeft (juce::jmax (n, 0)); }
} // namespace

HeaderBar::HeaderBar()
{
    // Clicks outside the controls reach the screen behind, as before the bar existed.
    setInterceptsMouseClicks (false, true);
    // Painted in the screen's own coordinates, so the band comes out exactly as when the
    // screen painted it itself.
    setPaintingIsUnclipped (true);

    const auto white = juce::Colours::white;
    // Each button hands its own Actions member to call() when clicked; the colours give the icon
    // tint and the background.
    setUpIconButton (settingsButton, "settings.svg", "Settings", white, defaultButtonBackground,
                     [this] { call (actions.settings); });
    setUpIconButton (helpButton, "circle.svg", "Open the offline Dazod user guide",
                     juce::Colour (0xff8fd3ff), defaultButtonBackground, [this] { call (actions.help); });
    setUpIconButton (showModeButton, "theater.svg", "Show Mode", white, selectedTabBackground,
                     [this] { call (actions.showMode); });
    setUpIconButton (preShowCheckButton, "circle.svg", "Run the complete performance system without removing played tracks",
                     juce::Colour (0xffffb020), juce::Colour (0xff30230c), [this] { call (actions.preShowCheck); });
    setUpIconButton (intermissionButton, "music.svg", "Open the separate Intermission Music playlist and playback controls",
                     juce::Colour (0xff8fd3ff), juce::Colour (0xff183b55), [this] { call (actions.intermission); });

    setUpLabel (audioStatusLabel, {}, juce::Justification::centredRight, 0.58f, juce::Font (12.5f));
    headerClickLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);

    for (auto* c : std::initializer_list<juce::Component*> { &audioStatusLabel, &headerClickLabel, &settingsButton,
                                                              &helpButton, &showModeButton, &preShowCheckButton,
                                                              &intermissionButton })
        addAndMakeVisible (c);
    audioStatusLabel.setVisible (false);   // shown only while it has something to say
}

void HeaderBar::applyLayout (const MainScreenLayout& layout)
{
    headerArea = layout.headerArea;
    captionArea = layout.headerCaptionArea;
    bannerArea = layout.preShowBannerArea;

    // A single component spans both the band and the banner, so one paint call can draw both.
    const auto area = headerArea.getUnion (bannerArea);
    screenOrigin = area.getPosition();
    setBounds (area);

    using C = ScreenControl;
    // The child bounds come from the layout's entries for each ScreenControl, given the bar's
    // screen origin.
    placePanelControls (layout, screenOrigin, {
        { C::showModeButton, &showModeButton }, { C::helpButton, &helpButton }, { C::settingsButton, &settingsButton },
        { C::preShowCheckButton, &preShowCheckButton }, { C::intermissionButton, &intermissionButton },
        { C::headerClickLabel, &headerClickLabel } });

    // The status text (a mixer recall that failed) runs under the caption and the pills, over
    // the transparent click label; it is hidden while empty.
    const juce::Rectangle<int> statusArea (captionArea.getX(), headerArea.getBottom() - 18, captionArea.getWidth(), 16);
    // The status line starts at the caption's x, 18 px above the header's bottom edge, and is 16
    // px tall. For example, a header bottom of 70 gives y 52 to 68, which is then shifted into bar
    // coordinates. No caption area gives empty bounds.
    audioStatusLabel.setBounds (captionArea.isEmpty() ? juce::Rectangle<int>() : statusArea - screenOrigin);
}

void HeaderBar::setShowMode (bool on)
{
    // The label names the mode a click switches to.
    showModeButton.setText (on ? "Edit Mode" : "Show Mode");
    showModeButton.iconColour = on ? juce::Colours::white : juce::Colour (0xff50aaf0);
    showModeButton.repaint();

    // In show mode only Settings and Help are hidden; the other three buttons are always made
    // visible.
    settingsButton.setVisible (! on);
    helpButton.setVisible (! on);
    showModeButton.setVisible (true);
    preShowCheckButton.setVisible (true);
    intermissionButton.setVisible (true);
}

void HeaderBar::setPreShowCheckActive (bool active)
{
    preShowCheckButton.setText (active ? "Exit Check" : "Pre-Show Check");
    // The colours are set on every call, but the banner is repainted only when the state actually
    // flips.
    if (active)
        preShowCheckButton.setColours (juce::Colour (0xffffd166), juce::Colour (0xff8a5200));
    else
        preShowCheckButton.setColours (juce::Colour (0xffffb020), juce::Colour (0xff30230c));

    if (active != preShowCheckActive)
    {
        preShowCheckActive = active;
        repaintOnScreen (bannerArea);
    }
}

void HeaderBar::setCaption (const juce::String& newCaption, const juce::String& newSetTime)
{
    // Nothing is repainted unless the caption or the time differs.
    if (newCaption == caption && newSetTime == setTime)
        return;

    caption = newCaption;
    setTime = newSetTime;
    repaintOnScreen (captionArea);
}

void HeaderBar::setAudioStatus (int status)
{
    if (status != audioStatus)
    {
        audioStatus = status;
        // The whole band is repainted, since the pills are drawn inside it after the caption and
        // time.
        repaintOnScreen (headerArea);
    }
}

void HeaderBar::setMidiStatus (int status)
{
    if (status != midiStatus)
    {
        midiStatus = status;
        repaintOnScreen (headerArea);
    }
}

void HeaderBar::repaintOnScreen (juce::Rectangle<int> area)
{
    // An empty area, such as a layout with no banner, repaints nothing. Otherwise the screen area
    // is shifted into bar coordinates.
    if (! area.isEmpty())
        repaint (area - screenOrigin);
}

void HeaderBar::paint (juce::Graphics& g)
{
    // From here on, drawing uses screen coordinates, matching the stored header, caption and
    // banner areas.
    g.setOrigin (-screenOrigin);

    // Most repaints are the meters and the position bar: skip what lies outside the clip.
    if (g.clipRegionIntersects (headerArea))
        drawHeader (g);

    // The banner is drawn only while the check is active and the layout gives it room.
    if (preShowCheckActive && ! bannerArea.isEmpty() && g.clipRegionIntersects (bannerArea))
    {
        g.setColour (juce::Colour (0xff6b4100));
        g.fillRoundedRectangle (bannerArea.toFloat(), 7.0f);
        g.setColour (juce::Colour (0xffffb020));
        g.drawRoundedRectangle (PanelPainting::outlineRect (bannerArea), 7.0f, 1.0f);
        g.setFont (juce::Font (13.0f, juce::Font::bold));
        g.drawText ("PRE-SHOW CHECK ACTIVE - PLAYED TRACKS WILL REMAIN", bannerArea, juce::Justification::centred);
    }
}

void HeaderBar::drawHeader (juce::Graphics& g)
{
    // The band starts at the screen's top left corner.
    const int W = headerArea.getWidth();
    // Width and height only; the existing note explains why drawing starts at (0, 0).
    const int band = headerArea.getHeight();

    g.setColour (juce::Colour (0xff0d131a));
    g.fillRect (0, 0, W, band);
    g.setColour (juce::Colour (0xff2f80c9).withAlpha (0.72f));
    // A 2 px line along the band's bottom; the jmax and jmin keep it inside a band shorter than 2
    // px.
    g.fillRect (0, juce::jmax (band - 2, 0), W, juce::jmin (band, 2));

    // The logo, then the wordmark: all letters but the last in white, the last in the accent blue.
    const int textHeight = juce::jmax (juce::jmin (band, 62) - 10, 0);
    // The width left after an 18 px margin on each side. For example, W = 1000 gives 964, with x
    // starting at 18.
    int available = juce::jmax (W - 36, 0);
    int x = 18;
    const int y = 5;

    if (const auto& logo = getHeaderLogoImage(); logo.isValid())
    {
        // The logo slot is at most 58 px, then a gap of up to 7 px. With 964 px available, the
        // advance is 65, so x becomes 83 and 899 px remain.
        const int logoWidth = juce::jmin (available, 58);
        g.setOpacity (1.0f);   // an image is drawn at the current colour's alpha
        // The image is fitted inside its slot, inset to 4 px narrower and 8 px shorter, keeping
        // its proportions.
        g.drawImageWithin (logo, 20, 9, juce::jmax (logoWidth - 4, 0), juce::jmax (textHeight - 8, 0),
                           juce::RectanglePlacement::centred);
        const int advance = logoWidth + juce::jmin (available - logoWidth, 7);
        x += advance;
        available -= advance;
    }

    const juce::Font font (27.0f, juce::Font::bold);
    // The width is measured once per process, since the font and the wordmark are fixed.
    static const int headWidth = juce::roundToInt (std::ceil (font.getStringWidthFloat (wordmark.dropLastCharacters (1))));
    // Clipped to the free width, so the letters are cut off before they can run past the band.
    const int head = juce::jmin (headWidth, available);

    g.setFont (font);
    g.setColour (juce::Colours::white.withAlpha (0.96f));
    g.drawText (wordmark.dropLastCharacters (1), x, y, head, textHeight, juce::Justification::centredLeft, false);
    available -= head;
    g.setColour (accentBlue);
    // The last letter gets at most 28 px of whatever width is left.
    g.drawText (wordmark.getLastCharacters (1), x + head, y, juce::jmin (available, 28), textHeight,
                juce::Justification::centredLeft, false);

    // Without a caption area there is no caption, time or pills to draw.
    if (captionArea.isEmpty())
        return;

    auto area = captionArea;

    // The caption and time appear only when the area is wider than 250 px. For example, width 600
    // gives caption 150 + gap 8 = 442 left, then time 126 + gap 8 = 308 left, then the audio pill
    // 128 = 180 left, which is enough for the MIDI pill.
    if (area.getWidth() > 250)
    {
        g.setColour (juce::Colours::white.withAlpha (0.68f));
        g.setFont (juce::Font (12.5f));
        g.drawFittedText (caption, takeLeft (area, 150), juce::Justification::centredLeft, 1, 0.68f);
        takeLeft (area, 8);

        if (area.getWidth() > 105)
        {
            g.setColour (accentBlue);
            g.setFont (juce::Font (12.5f, juce::Font::bold));
            g.drawFittedText (setTime, takeLeft (area, 126), juce::Justification::centredLeft, 1, 0.68f);
            takeLeft (area, 8);
        }
    }

    g.setFont (juce::Font (12.5f));
    drawHeaderStatusPill (g, area, "Audio", audioStatus, "Unavailable");
    // The MIDI pill is drawn only if more than 75 px remain after the audio pill.
    if (area.getWidth() > 75)
        drawHeaderStatusPill (g, area, "MIDI", midiStatus, "Missing");
}

juce::String HeaderBar::pillText (const juce::String& label, int status, const char* missingText)
{
    // Any status outside 1 to 3 reads as Off.
    switch (status)
    {
        case 1:  return label + ": Connected";
        case 2:  return label + ": " + missingText;
        case 3:  return label + ": Looking again";   // audio only: no device yet, looking by itself
        default: return label + ": Off";
    }
}

void HeaderBar::drawHeaderStatusPill (juce::Graphics& g, Rect& remaining, const juce::String& label,
                                      int status, const char* missingText)
{
    // Each pill takes 128 px from remaining, which is passed by reference so the next pill follows
    // it. The first 16 px hold the dot.
    auto pill = takeLeft (remaining, 128);
    const auto dotArea = takeLeft (pill, 16);

    // Green for connected, red for unavailable or missing, amber for looking again, grey
    // otherwise.
    const juce::Colour dot { status == 1 ? 0xff22c55e : status == 2 ? 0xffef4444 : status == 3 ? 0xffffb020 : 0xff66717f };

    g.setColour (dot);
    g.fillEllipse (juce::Rectangle<float> (9.0f, 9.0f).withCentre (dotArea.toFloat().getCentre()));
    // The text is brighter only while connected.
    g.setColour (juce::Colours::white.withAlpha (status == 1 ? 0.82f : 0.6f));
    g.drawFittedText (pillText (label, status, missingText), pill, juce::Justification::centredLeft, 1, 0.72f);
}
