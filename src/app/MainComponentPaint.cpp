#include "app/MainComponent.h"
#include "app/PanelPainting.h"
#include "app/SetTime.h"
#include <cmath>

// Everything drawn here comes from the rectangles the layout wrote; painting places nothing.

namespace
{
using Rect = juce::Rectangle<int>;

const juce::Colour accentBlue { 0xff49b6ff };

Rect takeLeft (Rect& r, int n) { return r.removeFromLeft (juce::jmax (n, 0)); }
Rect takeTop (Rect& r, int n)  { return r.removeFromTop (juce::jmax (n, 0)); }

using PanelPainting::outlineRect;
using PanelPainting::drawMainPanel;

const juce::String wordmark { "Dazod" };

const juce::Colour trimStartColour { 0xff34d399 };
const juce::Colour trimEndColour { 0xffffb020 };

// A START or END marker: a 3-px bar reaching past the position bar, with a triangle on top.
void drawTrimMarker (juce::Graphics& g, int x, int y, int h, juce::Colour colour)
{
    g.setColour (colour);
    g.fillRect (x - 1, y - 4, 3, h + 8);
    juce::Path triangle;
    triangle.addTriangle ((float) x - 6.0f, (float) y - 5.0f, (float) x + 6.0f, (float) y - 5.0f, (float) x, (float) y + 3.0f);
    g.fillPath (triangle);
}
} // namespace

void MainComponent::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff090d12), 0.0f,
                                                       juce::Colour (0xff141b24), (float) H));
    g.fillAll();

    // Most repaints are the meters and the position bar: skip what lies outside the clip.
    if (g.clipRegionIntersects ({ 0, 0, W, juce::jmin (H, 64) }))
        drawHeader (g);

    if (preShowCheckActive && ! preShowBannerArea.isEmpty() && g.clipRegionIntersects (preShowBannerArea))
    {
        g.setColour (juce::Colour (0xff6b4100));
        g.fillRoundedRectangle (preShowBannerArea.toFloat(), 7.0f);
        g.setColour (juce::Colour (0xffffb020));
        g.drawRoundedRectangle (outlineRect (preShowBannerArea), 7.0f, 1.0f);
        g.setFont (juce::Font (13.0f, juce::Font::bold));
        g.drawText ("PRE-SHOW CHECK ACTIVE - PLAYED TRACKS WILL REMAIN", preShowBannerArea, juce::Justification::centred);
    }

    drawPanels (g);

    if (g.clipRegionIntersects (positionBarArea.expanded (6)))
        drawPositionBar (g);
}

void MainComponent::drawHeader (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    const int band = juce::jmin (H, 64);

    g.setColour (juce::Colour (0xff0d131a));
    g.fillRect (0, 0, W, band);
    g.setColour (juce::Colour (0xff2f80c9).withAlpha (0.72f));
    g.fillRect (0, juce::jmax (band - 2, 0), W, juce::jmin (band, 2));

    // Wordmark: all letters but the last in white, the last in the accent blue. There is no
    // logo image, so the text starts at the left margin.
    const int textHeight = juce::jmax (juce::jmin (H, 62) - 10, 0);
    int available = juce::jmax (W - 36, 0);
    const int x = 18, y = 5;

    const juce::Font font (27.0f, juce::Font::bold);
    static const int headWidth = juce::roundToInt (std::ceil (font.getStringWidthFloat (wordmark.dropLastCharacters (1))));
    const int head = juce::jmin (headWidth, available);

    g.setFont (font);
    g.setColour (juce::Colours::white.withAlpha (0.96f));
    g.drawText (wordmark.dropLastCharacters (1), x, y, head, textHeight, juce::Justification::centredLeft, false);
    available -= head;
    g.setColour (accentBlue);
    g.drawText (wordmark.getLastCharacters (1), x + head, y, juce::jmin (available, 28), textHeight,
                juce::Justification::centredLeft, false);

    if (headerCaptionArea.isEmpty())
        return;

    auto area = headerCaptionArea;

    if (area.getWidth() > 250)
    {
        g.setColour (juce::Colours::white.withAlpha (0.68f));
        g.setFont (juce::Font (12.5f));
        g.drawFittedText (currentSetCaption, takeLeft (area, 150), juce::Justification::centredLeft, 1, 0.68f);
        takeLeft (area, 8);

        if (area.getWidth() > 105)
        {
            juce::String setTime;
            if (playlist.isEmpty())
                setTime = "Set Time: 0:00";
            else if (durationScanRunning || hasItemsNeedingDurationScan())
                setTime = "Set Time: Calculating...";
            else
            {
                setTime = "Set Time: " + formatSetTime (computeSetTimeSeconds());
                for (const auto& item : playlist)
                    if (item.durationSeconds < 0.0)
                    {
                        setTime << "+";
                        break;
                    }
            }

            g.setColour (accentBlue);
            g.setFont (juce::Font (12.5f, juce::Font::bold));
            g.drawFittedText (setTime, takeLeft (area, 126), juce::Justification::centredLeft, 1, 0.68f);
            takeLeft (area, 8);
        }
    }

    g.setFont (juce::Font (12.5f));
    drawHeaderStatusPill (g, area, "Audio", audioStatus, "Unavailable");
    if (area.getWidth() > 75)
        drawHeaderStatusPill (g, area, "MIDI", midiStatus, "Missing");
}

void MainComponent::drawHeaderStatusPill (juce::Graphics& g, Rect& remaining, const juce::String& label,
                                          int status, const char* missingText)
{
    auto pill = takeLeft (remaining, 128);
    const auto dotArea = takeLeft (pill, 16);

    juce::Colour dot { 0xff66717f };
    juce::String state { "Off" };
    if (status == 1)
    {
        dot = juce::Colour (0xff22c55e);
        state = "Connected";
    }
    else if (status == 2)
    {
        dot = juce::Colour (0xffef4444);
        state = missingText;
    }

    g.setColour (dot);
    g.fillEllipse (juce::Rectangle<float> (9.0f, 9.0f).withCentre (dotArea.toFloat().getCentre()));
    g.setColour (juce::Colours::white.withAlpha (status == 1 ? 0.82f : 0.6f));
    g.drawFittedText (label + ": " + state, pill, juce::Justification::centredLeft, 1, 0.72f);
}

void MainComponent::drawPanels (juce::Graphics& g)
{
    const bool videoDocked = videoComponent != nullptr && videoComponent->getParentComponent() == this;
    const auto middleTitle = (! videoDocked || songNotesShown) ? "SONG NOTES" : "PREVIEW / MEDIA";
    const int grow = showMode ? 4 : 5;
    const auto middleArea = (videoDocked ? videoComponent->getBounds() : notesPanelArea).expanded (grow);

    if (showMode)
    {
        drawMainPanel (g, playlistBox.getBounds().expanded (4), "SETLIST");
        drawMainPanel (g, middleArea, middleTitle);
        return;
    }

    drawMainPanel (g, setlistPanelArea, setlistExpanded ? "SETLIST - EXPANDED" : "SETLIST");
    if (setlistExpanded)
    {
        auto text = setlistPanelArea.reduced (14);
        takeTop (text, juce::jmin (48, text.getHeight()));
        text.removeFromBottom (juce::jmin (96, text.getHeight()));
        g.setColour (juce::Colours::white.withAlpha (0.46f));
        g.setFont (juce::Font (14.0f));
        g.drawFittedText ("Expanded setlist is open in its own workspace.", text, juce::Justification::centred, 2);
    }

    drawMainPanel (g, middleArea, middleTitle);
    drawMainPanel (g, trackInfoPanelArea, "TRACK INFO");
    drawTrackInfo (g);
}

void MainComponent::drawTrackInfoRow (juce::Graphics& g, Rect& rows, const juce::String& key, const juce::String& value)
{
    auto row = takeTop (rows, 27);
    const auto keyArea = takeLeft (row, juce::jmin (row.getWidth(), 66));

    g.setFont (juce::Font (11.25f));
    g.setColour (juce::Colours::white.withAlpha (0.48f));
    g.drawText (key, keyArea, juce::Justification::centredLeft, false);
    g.setColour (juce::Colours::white.withAlpha (0.88f));
    g.drawFittedText (value, row, juce::Justification::centredLeft, 1, 0.7f);
}

void MainComponent::drawTrackInfo (juce::Graphics& g)
{
    if (trackInfoPanelArea.isEmpty() || ! g.clipRegionIntersects (trackInfoPanelArea))
        return;

    auto content = trackInfoPanelArea.reduced (12);
    takeTop (content, juce::jmin (34, content.getHeight()));

    const int innerWidth = content.getWidth();
    auto meters = content.removeFromRight (juce::jmin (innerWidth, juce::jlimit (108, 132, innerWidth / 2)));
    content.removeFromRight (juce::jmin (content.getWidth(), 9));
    auto rows = content;

    static const char* const keys[] { "Song", "Type", "Sample rate", "Channels", "LUFS" };
    for (int i = 0; i < 5; ++i)
        drawTrackInfoRow (g, rows, keys[i], trackInfo.getTexts()[i]);

    // MIDI block: up to three lines; "name<tab>value" lines put the value on the right in bold.
    {
        auto block = takeTop (rows, 66);
        const auto keyArea = block.withWidth (juce::jmin (block.getWidth(), 54)).withHeight (juce::jmin (block.getHeight(), 22));
        g.setFont (juce::Font (11.25f));
        g.setColour (juce::Colours::white.withAlpha (0.48f));
        g.drawText ("MIDI", keyArea, juce::Justification::centredLeft, false);

        auto lines = block.withTrimmedLeft (keyArea.getWidth());
        const juce::Font plain (10.6f), bold (10.6f, juce::Font::bold);
        g.setColour (juce::Colours::white.withAlpha (0.88f));

        int start = 0;
        const auto& text = trackInfo.getTexts()[5];
        for (int lineIndex = 0; lineIndex < 3 && start <= text.length(); ++lineIndex)
        {
            const int end = [&] { const int e = text.indexOfChar (start, '\n'); return e < 0 ? text.length() : e; }();
            const auto line = text.substring (start, end).trimCharactersAtEnd ("\r");
            start = end + 1;
            if (lines.getHeight() <= 0)
                break;

            auto lineArea = takeTop (lines, 22);
            const int tab = line.indexOfChar ('\t');
            const auto after = tab >= 0 ? line.substring (tab + 1) : juce::String();

            if (tab >= 0 && after.isNotEmpty())
            {
                const auto valueArea = lineArea.removeFromRight (juce::jmin (lineArea.getWidth(), 58));
                lineArea.removeFromRight (juce::jmin (lineArea.getWidth(), 6));
                g.setFont (plain);
                g.drawText (line.substring (0, tab), lineArea, juce::Justification::centredLeft, true);
                g.setFont (bold);
                g.drawText (after, valueArea, juce::Justification::centredRight, true);
            }
            else
            {
                g.setFont (plain);
                g.drawText (tab >= 0 ? line.substring (0, tab) : line, lineArea, juce::Justification::centredLeft, true);
            }
        }
    }

    drawTrackInfoRow (g, rows, "Lighting", trackInfo.getTexts()[6]);

    // Output meters with a dB scale and L / R labels.
    const int h = content.getHeight();
    const int m = meters.getWidth() - 8;
    const int usable = juce::jmax (h - 6, 0);
    const int labelStrip = juce::jmin (20, usable);
    const int barsHeight = usable - labelStrip;
    const int barsTop = meters.getY() + 3;
    const int innerX = meters.getX() + 4;

    Rect inner (innerX, barsTop, juce::jmax (m, 0), barsHeight);
    const auto scale = inner.removeFromRight (juce::jmin (inner.getWidth(), 28));
    inner.removeFromRight (juce::jmin (inner.getWidth(), 5));
    const int barWidth = juce::jmin (inner.getWidth(), juce::jmax ((inner.getWidth() - 9) / 2, 14));
    const auto leftBar = takeLeft (inner, barWidth);
    takeLeft (inner, 9);
    const auto rightBar = takeLeft (inner, barWidth);

    drawLevelMeter (g, leftBar, outputPeakLeft.load (std::memory_order_relaxed));
    drawLevelMeter (g, rightBar, outputPeakRight.load (std::memory_order_relaxed));

    g.setColour (juce::Colours::white.withAlpha (0.42f));
    g.setFont (juce::Font (9.0f));
    for (int i = 0; i <= 5; ++i)
    {
        const int centre = barsTop + juce::roundToInt (std::nearbyint ((double) i / 5.0 * barsHeight));
        g.drawText (juce::String (-12 * i), scale.getX(), centre - 6, scale.getWidth(), 12, juce::Justification::centredRight, false);
    }

    Rect labels (innerX, barsTop + barsHeight, juce::jmax (m, 0), labelStrip);
    const int slot = juce::jmin (m, barWidth);
    g.setColour (juce::Colours::white.withAlpha (0.58f));
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText ("L", takeLeft (labels, slot), juce::Justification::centred, false);
    takeLeft (labels, 9);
    g.drawText ("R", takeLeft (labels, slot), juce::Justification::centred, false);
}

void MainComponent::drawLevelMeter (juce::Graphics& g, Rect r, float level)
{
    g.setColour (juce::Colour (0xff080c10));
    g.fillRoundedRectangle (r.toFloat(), 3.0f);
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.drawRoundedRectangle (outlineRect (r), 3.0f, 1.0f);

    const auto dB = juce::jmax (20.0f * std::log10 (juce::jmax (level, 0.000001f)), -60.0f);
    const auto fraction = juce::jlimit (0.0f, 1.0f, (dB + 60.0f) / 60.0f);
    const int n = (int) std::nearbyint (fraction * (float) r.getHeight());

    juce::Colour colour { 0xff22c55e };
    if (dB > -0.1f)       colour = juce::Colour (0xffef4444);
    else if (dB > -3.0f)  colour = juce::Colour (0xffff8a00);
    else if (dB > -12.0f) colour = juce::Colour (0xfffacc15);

    if (n > 0)
    {
        const int filled = juce::jmin (r.getHeight(), n);
        g.setColour (colour);
        g.fillRoundedRectangle ((float) r.getX() + 2.0f, (float) (r.getBottom() - filled + 1),
                                (float) juce::jmax (r.getWidth() - 4, 0), (float) juce::jmax (filled - 2, 0), 2.0f);
    }
}

void MainComponent::drawPositionBar (juce::Graphics& g)
{
    if (positionBarArea.getWidth() <= 0 || positionBarArea.getHeight() <= 0)
        return;

    const int x = positionBarArea.getX(), y = positionBarArea.getY();
    const int w = positionBarArea.getWidth(), h = positionBarArea.getHeight();
    const auto xAt = [x, w] (double fraction) { return x + (int) std::nearbyint (w * juce::jlimit (0.0, 1.0, fraction)); };

    g.setColour (juce::Colour (0xff1b2530));
    g.fillRoundedRectangle (positionBarArea.toFloat(), 3.0f);

    const int selected = getSelectedRow();
    const bool playingValid = juce::isPositiveAndBelow (playingIndex, playlist.size());
    const double tempo = juce::jlimit (0.8, 1.2, songTempoRatio);
    const double playStart = getPlaybackStartSeconds(), playEnd = getPlaybackEndSeconds();
    const bool lengthKnown = songLengthSeconds > 0.0;

    if (lengthKnown)
    {
        const double position = songPositionSeconds.load (std::memory_order_relaxed);
        const double p = (showMode && playingValid) ? (position - playStart) / juce::jmax (playEnd - playStart, 0.001)
                                                    : position / juce::jmax (songLengthSeconds, 0.001);
        const int played = xAt (p) - x;
        if (played > 0)
        {
            g.setColour (juce::Colour (0xff3b82f6));
            g.fillRoundedRectangle (positionBarArea.withWidth (played).toFloat(), 3.0f);
        }

        if (! showMode && ! startEndEditing && selected >= 0 && selected == playingIndex)
        {
            const auto& item = playlist.getReference (selected);
            for (auto [trim, colour] : { std::pair { item.trimStart, trimStartColour }, std::pair { item.trimEnd, trimEndColour } })
                if (trim > 0.0)
                    drawTrimMarker (g, xAt (trim / tempo / songLengthSeconds), y, h, colour);
        }
    }

    // Section markers of the song whose sections are edited, else of the playing song, else of the selected one.
    const bool sectionsEdited = ! showMode && juce::isPositiveAndBelow (selectedSectionMarkerRow, playlist.size());
    const int sectionRow = sectionsEdited ? selectedSectionMarkerRow : playingValid ? playingIndex : selected;
    if (sectionRow >= 0)
    {
        const auto& item = playlist.getReference (sectionRow);
        const double d = juce::jmax (item.durationSeconds, 0.0);
        const bool playedRange = showMode && sectionRow == playingIndex;

        if (d > 0.0)
            for (int i = 0; i < item.sections.size(); ++i)
            {
                const auto& section = item.sections.getReference (i);
                double fraction = section.timeSeconds / d;
                if (playedRange)
                {
                    const double t = section.timeSeconds / tempo;
                    if (t < playStart - 0.001 || t > playEnd + 0.001)
                        continue;
                    fraction = (t - playStart) / juce::jmax (playEnd - playStart, 0.001);
                }

                const int sx = xAt (fraction);
                if (sectionRow == selectedSectionMarkerRow && i == selectedSectionMarker)
                {
                    g.setColour (juce::Colour (0xfff4f4f5));
                    g.fillRect (sx - 2, y + 2, 4, juce::jmax (h - 4, 1));
                    juce::Path triangle;
                    triangle.addTriangle ((float) (sx - 5), (float) (y + h + 1), (float) (sx + 5), (float) (y + h + 1),
                                          (float) sx, (float) (y + h - 6));
                    g.fillPath (triangle);
                    continue;
                }
                g.setColour (section.liveExtend ? accentBlue : juce::Colours::white.withAlpha (0.42f));
                g.fillRect (sx - 1, y + 2, 2, juce::jmax (h - 4, 1));
            }
    }

    // The selected song's START and END where they are not shown by the playing song.
    if (! showMode && selected >= 0 && (startEndEditing || selected != playingIndex || ! lengthKnown))
    {
        const bool trimsEdited = startEndEditing && startEndEditingRow == selected;
        const auto& item = playlist.getReference (selected);
        const double d = juce::jmax (item.durationSeconds, 0.0);
        if (d > 0.0)
        {
            const double start = item.trimStart < 0.0 ? 0.0 : juce::jmin (d, item.trimStart);
            const double end = item.trimEnd > 0.0 ? juce::jmax (start, juce::jmin (d, item.trimEnd)) : d;
            if (item.trimStart > 0.001 || trimsEdited)
                drawTrimMarker (g, xAt (start / d), y, h, trimStartColour);
            if (item.trimEnd > 0.001 || trimsEdited)
                drawTrimMarker (g, xAt (end / d), y, h, trimEndColour);
        }
    }
}
