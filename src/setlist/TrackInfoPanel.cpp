/*
 * Paints the track info column: five model rows, a MIDI block of up to three lines, a Lighting
 * row, and two output level meters with a dB scale and L/R labels. The panel listens to the model;
 * each change resets the label's tooltip and repaints. All layout is carved top-down out of
 * getBounds(), so it is in parent coordinates, and paint shifts its origin by the panel's position
 * to match. The last picture drawn in each meter well (lit height and colour band) is recorded, so
 * takeChangedMeterArea can report only the wells whose picture would now differ and a caller can
 * repaint just those.
 */
#include "setlist/TrackInfoPanel.h"
#include <cmath>

namespace
{
using Rect = juce::Rectangle<int>;

// Negative amounts are clamped to zero, so a layout that has run out of room takes an empty slice
// and never passes a negative size on.
Rect takeLeft (Rect& r, int n) { return r.removeFromLeft (juce::jmax (n, 0)); }
Rect takeTop (Rect& r, int n)  { return r.removeFromTop (juce::jmax (n, 0)); }

// A 1-px outline sits on the half-pixel inside the rectangle.
juce::Rectangle<float> outlineRect (Rect r) { return r.toFloat().reduced (0.5f); }
} // namespace

// Clicks on the panel itself pass through to the screen, while children (the tooltip label) still
// get theirs; the label is transparent so the painted Song row shows through it.
TrackInfoPanel::TrackInfoPanel (TrackInfoModel& modelToShow) : model (modelToShow)
{
    model.addListener (this);
    setInterceptsMouseClicks (false, true);
    tooltipLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    tooltipLabel.setTooltip (model.getSongTooltip());
    addAndMakeVisible (tooltipLabel);
}

// Unregisters so the model never calls back into a destroyed panel.
TrackInfoPanel::~TrackInfoPanel()
{
    model.removeListener (this);
}

// Layout rectangles are in the screen's coordinates: the label's is shifted by the panel's
// position into the panel's own. When the layout does not place the label, it keeps its earlier
// bounds.
void TrackInfoPanel::applyLayout (const MainScreenLayout& layout)
{
    setBounds (layout.trackInfoPanelArea);
    if (layout.isPlaced (ScreenControl::trackInfoTooltipLabel))
        tooltipLabel.setBounds (layout[ScreenControl::trackInfoTooltipLabel] - getPosition());
}

void TrackInfoPanel::refresh()
{
    tooltipLabel.setTooltip (model.getSongTooltip());
    repaint();
}

// Each row takes 27 px off the top of rows, which is passed by reference so the next call
// continues below it. The key gets up to 66 px on the left; the value fills the rest on one line,
// squeezed down to 0.7 of its width before it is truncated.
void TrackInfoPanel::drawRow (juce::Graphics& g, Rect& rows, const juce::String& key, const juce::String& value)
{
    auto row = takeTop (rows, 27);
    const auto keyArea = takeLeft (row, juce::jmin (row.getWidth(), 66));

    g.setFont (juce::Font (11.25f));
    g.setColour (juce::Colours::white.withAlpha (0.48f));
    g.drawText (key, keyArea, juce::Justification::centredLeft, false);
    g.setColour (juce::Colours::white.withAlpha (0.88f));
    g.drawFittedText (value, row, juce::Justification::centredLeft, 1, 0.7f);
}

void TrackInfoPanel::paint (juce::Graphics& g)
{
    // Drawn in the screen's coordinates: the text then lands on the same sub-pixel positions
    // as when the screen drew these rows itself.
    g.setOrigin (-getPosition());
    // After the origin shift, getBounds() is the area being painted; nothing is drawn when it is
    // empty or lies outside the clip.
    const auto area = getBounds();
    if (area.isEmpty() || ! g.clipRegionIntersects (area))
        return;

    // These margins (12 px, then up to 34 px at the top) must match metersColumn(), or the meters
    // and their changed-area checks would not line up.
    auto content = area.reduced (12);
    takeTop (content, juce::jmin (34, content.getHeight()));

    const auto meters = metersColumn();
    // Rows stop 9 px left of the meters column and never start right of the content's left edge.
    auto rows = content.withRight (juce::jmax (content.getX(), meters.getX() - 9));

    // texts[0..4] feed these five rows; texts[5] is the MIDI block and texts[6] the Lighting row.
    static const char* const keys[] { "Song", "Type", "Sample rate", "Channels", "LUFS" };
    for (int i = 0; i < 5; ++i)
        drawRow (g, rows, keys[i], model.getTexts()[i]);

    // MIDI block: up to three lines; "name<tab>value" lines put the value on the right in bold.
    {
        // 66 px holds three 22-px lines; the "MIDI" key sits in the first 54x22 px.
        auto block = takeTop (rows, 66);
        const auto keyArea = block.withWidth (juce::jmin (block.getWidth(), 54)).withHeight (juce::jmin (block.getHeight(), 22));
        g.setFont (juce::Font (11.25f));
        g.setColour (juce::Colours::white.withAlpha (0.48f));
        g.drawText ("MIDI", keyArea, juce::Justification::centredLeft, false);

        auto lines = block.withTrimmedLeft (keyArea.getWidth());
        const juce::Font plain (10.6f), bold (10.6f, juce::Font::bold);
        g.setColour (juce::Colours::white.withAlpha (0.88f));

        int start = 0;
        const auto& text = model.getTexts()[5];
        // Lines split on '\n', with a trailing '\r' dropped. Allowing start == length draws a last
        // empty line: "a\nb" gives "a" (start 2), then "b" (start 4 > 3) and stops; "" draws one
        // empty line.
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

            // A line with text after its tab puts the name on the left, ellipsised, and the value
            // bold in a 58-px right column after a 6-px gap. A tab with nothing after it shows
            // only the name.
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

    drawRow (g, rows, "Lighting", model.getTexts()[6]);

    // Output meters with a dB scale and L / R labels. A well counts as shown only when this
    // paint covered all of it.
    const auto wells = meterWells (meters);
    // The clip is in the shifted coordinates, like the wells. A well wholly inside it records its
    // picture; one only partly inside is reset to unknown (-1), so the next takeChangedMeterArea
    // reports it; one outside keeps its record.
    const auto clip = g.getClipBounds();
    for (auto [well, level, shown] : { std::tuple { wells.left, leftLevel(), &shownLeft }, std::tuple { wells.right, rightLevel(), &shownRight } })
    {
        drawLevelMeter (g, well, level);
        if (clip.contains (well))
            *shown = meterPicture (well.getHeight(), level);
        else if (clip.intersects (well))
            *shown = {};
    }

    g.setColour (juce::Colours::white.withAlpha (0.42f));
    g.setFont (juce::Font (9.0f));
    for (int i = 0; i <= 5; ++i)
    {
        // Six ticks, from 0 dB at the top to -60 dB at the bottom. With a scale 100 px high, i = 2
        // sits 40 px down and reads "-24"; each label is 12 px tall, centred on its tick.
        const int centre = wells.scale.getY() + juce::roundToInt (std::nearbyint ((double) i / 5.0 * wells.scale.getHeight()));
        g.drawText (juce::String (-12 * i), wells.scale.getX(), centre - 6, wells.scale.getWidth(), 12, juce::Justification::centredRight, false);
    }

    auto labels = wells.labels;
    // Each label is as wide as a well, with the same 9-px gap meterWells leaves between the bars,
    // so L and R sit under their bars.
    const int slot = juce::jmin (labels.getWidth(), wells.left.getWidth());
    g.setColour (juce::Colours::white.withAlpha (0.58f));
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText ("L", takeLeft (labels, slot), juce::Justification::centred, false);
    takeLeft (labels, 9);
    g.drawText ("R", takeLeft (labels, slot), juce::Justification::centred, false);
}

// Repeats paint's margins so the column can be found without painting. Its width is half the inner
// width clamped to 108..132, never wider than the inner area: an inner width of 300 gives 132, and
// 100 gives 100.
juce::Rectangle<int> TrackInfoPanel::metersColumn() const
{
    auto content = getBounds().reduced (12);
    takeTop (content, juce::jmin (34, content.getHeight()));
    const int innerWidth = content.getWidth();
    return content.removeFromRight (juce::jmin (innerWidth, juce::jlimit (108, 132, innerWidth / 2)));
}

TrackInfoPanel::MeterWells TrackInfoPanel::meterWells (Rect meters)
{
    // With 3 px top and bottom and 4 px on each side, the bottom 20 px hold the labels; the scale
    // takes 28 px on the right, then a 5-px gap. Each bar is (width - 9) / 2, at least 14 px, with
    // 9 px between them. A column 132x200 gives bars 174 high: inner 124, after the scale and gap
    // 91, bars 41 + 9 + 41.
    const int h = meters.getHeight();
    const int m = meters.getWidth() - 8;
    const int usable = juce::jmax (h - 6, 0);
    const int labelStrip = juce::jmin (20, usable);
    const int barsHeight = usable - labelStrip;
    const int barsTop = meters.getY() + 3;
    const int innerX = meters.getX() + 4;

    MeterWells wells;
    Rect inner (innerX, barsTop, juce::jmax (m, 0), barsHeight);
    wells.scale = inner.removeFromRight (juce::jmin (inner.getWidth(), 28));
    inner.removeFromRight (juce::jmin (inner.getWidth(), 5));
    const int barWidth = juce::jmin (inner.getWidth(), juce::jmax ((inner.getWidth() - 9) / 2, 14));
    wells.left = takeLeft (inner, barWidth);
    takeLeft (inner, 9);
    wells.right = takeLeft (inner, barWidth);
    wells.labels = Rect (innerX, barsTop + barsHeight, juce::jmax (m, 0), labelStrip);
    return wells;
}

TrackInfoPanel::MeterPicture TrackInfoPanel::meterPicture (int wellHeight, float level)
{
    // Must map level to dB, lit height and band exactly as drawLevelMeter does, or
    // takeChangedMeterArea misses or invents changes. Levels floor at 1e-6, so silence reads -60
    // dB. Level 1.0 gives 0 dB, the whole height lit, and band 3; the band thresholds match
    // drawLevelMeter's colours.
    const auto dB = juce::jmax (20.0f * std::log10 (juce::jmax (level, 0.000001f)), -60.0f);
    const auto fraction = juce::jlimit (0.0f, 1.0f, (dB + 60.0f) / 60.0f);
    MeterPicture picture;
    picture.lit = juce::jlimit (0, juce::jmax (wellHeight, 0), (int) std::nearbyint (fraction * (float) wellHeight));
    picture.band = dB > -0.1f ? 3 : dB > -3.0f ? 2 : dB > -12.0f ? 1 : 0;
    return picture;
}

// Reports only; the recorded pictures change when paint covers a well. The area is empty while the
// panel is hidden or has no size, and is the union of both wells when both changed.
juce::Rectangle<int> TrackInfoPanel::takeChangedMeterArea()
{
    if (getBounds().isEmpty() || ! isVisible())
        return {};

    const auto wells = meterWells (metersColumn());
    Rect changed;
    if (meterPicture (wells.left.getHeight(), leftLevel()) != shownLeft)
        changed = wells.left;
    if (meterPicture (wells.right.getHeight(), rightLevel()) != shownRight)
        changed = changed.isEmpty() ? wells.right : changed.getUnion (wells.right);
    return changed;
}

void TrackInfoPanel::drawLevelMeter (juce::Graphics& g, Rect r, float level)
{
    // The well is filled and outlined first, and the level is drawn inside it.
    g.setColour (juce::Colour (0xff080c10));
    g.fillRoundedRectangle (r.toFloat(), 3.0f);
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.drawRoundedRectangle (outlineRect (r), 3.0f, 1.0f);

    const auto dB = juce::jmax (20.0f * std::log10 (juce::jmax (level, 0.000001f)), -60.0f);
    const auto fraction = juce::jlimit (0.0f, 1.0f, (dB + 60.0f) / 60.0f);
    // n never exceeds the well's height because fraction is clamped to 0..1.
    const int n = (int) std::nearbyint (fraction * (float) r.getHeight());

    juce::Colour colour { 0xff22c55e };
    if (dB > -0.1f)       colour = juce::Colour (0xffef4444);
    else if (dB > -3.0f)  colour = juce::Colour (0xffff8a00);
    else if (dB > -12.0f) colour = juce::Colour (0xfffacc15);

    if (n > 0)
    {
        const int filled = juce::jmin (r.getHeight(), n);
        g.setColour (colour);
        // The lit bar is inset 2 px at the sides and 1 px at its top and bottom, rising from the
        // well's bottom edge.
        g.fillRoundedRectangle ((float) r.getX() + 2.0f, (float) (r.getBottom() - filled + 1),
                                (float) juce::jmax (r.getWidth() - 4, 0), (float) juce::jmax (filled - 2, 0), 2.0f);
    }
}
