/*
 * Draws the position bar with its elapsed and length labels, and turns presses on the bar into
 * marker moves or seeks. The played part comes from the Playhead that getPlayhead publishes. The
 * START, END and section markers come from the setlist's songs and from the Start / End editor's
 * state. barArea is kept in parent coordinates: paint works in local coordinates through localBar,
 * and the mouse handlers convert back with inParent. takeChangedPlayheadArea keeps the last
 * DrawnPlayhead so that a timer can repaint only the strip of the bar that moved.
 */
#include "timeline/PositionStrip.h"
#include "song/PlaybackTimes.h"

#include <cmath>

namespace
{
const juce::Colour accentBlue { 0xff49b6ff };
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

void setUpTimeLabel (juce::Label& label, juce::Justification justification)
{
    label.setJustificationType (justification);
    label.setFont (juce::Font (14.0f));
    label.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.82f));
}
} // namespace

PositionStrip::PositionStrip (const SetlistModel& setlistToShow, StartEndEditor& editorToUse)
    : setlist (setlistToShow), songs (setlistToShow.getItems()), editor (editorToUse)
{
    setUpTimeLabel (positionLabel, juce::Justification::centredLeft);
    setUpTimeLabel (lengthLabel, juce::Justification::centredRight);
    addAndMakeVisible (positionLabel);
    addAndMakeVisible (lengthLabel);
}

void PositionStrip::place (juce::Rectangle<int> bar, juce::Rectangle<int> positionLabelArea, juce::Rectangle<int> lengthLabelArea)
{
    barArea = bar;
    // The 6 px expansion keeps the marker parts that reach above and below the bar (down to y - 5)
    // inside the bounds. setBounds must come first, because the labels are then placed relative to
    // the new position.
    setBounds (bar.expanded (6).getUnion (positionLabelArea).getUnion (lengthLabelArea));
    positionLabel.setBounds (positionLabelArea - getPosition());
    lengthLabel.setBounds (lengthLabelArea - getPosition());
}

void PositionStrip::setTimes (const juce::String& elapsed, const juce::String& length)
{
    // Clearing the cached seconds makes the next setTimesInSeconds rebuild its texts, since these
    // texts need not match the seconds last cached.
    shownElapsedSeconds = -1;
    // Comparing first avoids a setText, and the label repaint it causes, when the text is
    // unchanged.
    if (positionLabel.getText() != elapsed)
        positionLabel.setText (elapsed, juce::dontSendNotification);
    setLengthText (length);
}

void PositionStrip::setLengthText (const juce::String& length)
{
    shownLengthSeconds = -1;
    if (lengthLabel.getText() != length)
        lengthLabel.setText (length, juce::dontSendNotification);
}

void PositionStrip::setTimesInSeconds (double elapsedSeconds, double lengthSeconds)
{
    const int elapsed = PlaybackTimes::wholeSeconds (elapsedSeconds);
    const int length = PlaybackTimes::wholeSeconds (lengthSeconds);
    // When the whole-second values of both times match those last shown, no strings are formatted
    // at all.
    if (elapsed == shownElapsedSeconds && length == shownLengthSeconds)
        return;

    setTimes (PlaybackTimes::formatMinutesSeconds (elapsedSeconds), PlaybackTimes::formatMinutesSeconds (lengthSeconds));
    // This has to come after setTimes, because setTimes resets both cached values to -1.
    shownElapsedSeconds = elapsed;
    shownLengthSeconds = length;
}

PositionStrip::DrawnPlayhead PositionStrip::drawnPlayhead (const Playhead& playhead) const
{
    DrawnPlayhead drawn;
    drawn.stage = showMode();
    drawn.playingRow = playhead.playingRow;
    // The tempo is clamped to 0.8 to 1.2 here and in paint, so both map times the same way.
    drawn.tempo = juce::jlimit (0.8, 1.2, playhead.tempoRatio);
    drawn.lengthSeconds = playhead.lengthSeconds;
    drawn.playStart = playhead.playStartSeconds;
    drawn.playEnd = playhead.playEndSeconds;
    if (drawn.lengthSeconds <= 0.0)
        return drawn;

    const bool playingValid = juce::isPositiveAndBelow (playhead.playingRow, songs.size());
    const double position = playhead.positionSeconds;
    // In show mode with a valid playing row, the bar spans only playStart to playEnd. Otherwise it
    // spans the whole length. For example, playStart 10, playEnd 110 and position 60 give p = 0.5,
    // which is 200 px on a 400 px bar. The 0.001 floor prevents a division by zero.
    const double p = (drawn.stage && playingValid) ? (position - drawn.playStart) / juce::jmax (drawn.playEnd - drawn.playStart, 0.001)
                                                   : position / juce::jmax (drawn.lengthSeconds, 0.001);
    drawn.playedWidth = (int) std::nearbyint (barArea.getWidth() * juce::jlimit (0.0, 1.0, p));
    return drawn;
}

juce::Rectangle<int> PositionStrip::takeChangedPlayheadArea()
{
    const auto now = drawnPlayhead (getPlayhead != nullptr ? getPlayhead() : Playhead {});
    const auto before = lastRequested;
    // The snapshot is stored even when nothing is returned, so the next call compares against what
    // was last requested.
    lastRequested = now;

    if (before.has_value() && before->sameApartFromPlayedPart (now))
    {
        if (before->playedWidth == now.playedWidth)
            return {};

        // Moving forward, only the played part's rounded end changes; near the start its
        // left corners change with it.
        if (before->playedWidth >= 0 && now.playedWidth > before->playedWidth)
        {
            constexpr int cornerMargin = 4;
            int left = before->playedWidth - cornerMargin;
            if (left < 2 * cornerMargin)
                left = 0;
            const int right = now.playedWidth + cornerMargin;
            return juce::Rectangle<int>::leftTopRightBottom (barArea.getX() + left, barArea.getY(),
                                                             barArea.getX() + juce::jmin (right, barArea.getWidth()), barArea.getBottom());
        }
    }
    return barArea;
}

bool PositionStrip::hitTest (int x, int y)
{
    // Only the bar and the labels take the mouse; the margins for the markers let it through.
    return localBar().contains (x, y) || positionLabel.getBounds().contains (x, y) || lengthLabel.getBounds().contains (x, y);
}

void PositionStrip::paint (juce::Graphics& g)
{
    const auto bar = localBar();
    if (bar.getWidth() <= 0 || bar.getHeight() <= 0)
        return;

    const int x = bar.getX(), y = bar.getY();
    const int w = bar.getWidth(), h = bar.getHeight();
    const auto xAt = [x, w] (double fraction) { return x + (int) std::nearbyint (w * juce::jlimit (0.0, 1.0, fraction)); };

    g.setColour (juce::Colour (0xff1b2530));
    g.fillRoundedRectangle (bar.toFloat(), 3.0f);

    const auto playhead = getPlayhead != nullptr ? getPlayhead() : Playhead {};
    const bool stage = showMode();
    const int selected = selectedRow();
    const int playingIndex = playhead.playingRow;
    const bool playingValid = juce::isPositiveAndBelow (playingIndex, songs.size());
    const double tempo = juce::jlimit (0.8, 1.2, playhead.tempoRatio);
    const double playStart = playhead.playStartSeconds, playEnd = playhead.playEndSeconds;
    const double songLengthSeconds = playhead.lengthSeconds;
    const bool lengthKnown = songLengthSeconds > 0.0;

    if (lengthKnown)
    {
        // This uses the same computation as takeChangedPlayheadArea, so the painted width matches
        // the area that was marked dirty.
        const int played = drawnPlayhead (playhead).playedWidth;
        if (played > 0)
        {
            g.setColour (juce::Colour (0xff3b82f6));
            g.fillRoundedRectangle (bar.withWidth (played).toFloat(), 3.0f);
        }

        // The trims are stored in media seconds, and dividing by the tempo places them on the
        // played-seconds length. For example, trimStart 30 at tempo 1.2 is 25 s, which on a 200 s
        // length is fraction 0.125.
        if (! stage && ! editor.isEditing() && selected >= 0 && selected == playingIndex)
        {
            const auto& item = songs.getReference (selected);
            for (auto [trim, colour] : { std::pair { item.trimStart, trimStartColour }, std::pair { item.trimEnd, trimEndColour } })
                if (trim > 0.0)
                    drawTrimMarker (g, xAt (trim / tempo / songLengthSeconds), y, h, colour);
        }
    }

    // Section markers of the song whose sections are edited, else of the playing song, else of the selected one.
    const int selectedSectionRow = editor.getSelectedSectionRow();
    const bool sectionsEdited = ! stage && juce::isPositiveAndBelow (selectedSectionRow, songs.size());
    // In show mode the edited-section row is ignored, so the playing row is used when it is valid,
    // otherwise the selected row.
    const int sectionRow = sectionsEdited ? selectedSectionRow : playingValid ? playingIndex : selected;
    if (sectionRow >= 0)
    {
        const auto& item = songs.getReference (sectionRow);
        const double d = juce::jmax (item.durationSeconds, 0.0);
        // In show mode the playing song's sections are mapped into the played window. Sections
        // outside it, with a 1 ms tolerance, are skipped. Otherwise the fraction is the section's
        // time over the media duration.
        const bool playedRange = stage && sectionRow == playingIndex;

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
                // The section being edited gets a wider bar with an upward triangle under the bar,
                // and continue skips the plain marker.
                if (sectionRow == selectedSectionRow && i == editor.getSelectedSection())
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
    if (! stage && selected >= 0 && (editor.isEditing() || selected != playingIndex || ! lengthKnown))
    {
        const bool trimsEdited = editor.isEditing() && editor.getEditingRow() == selected;
        const auto& item = songs.getReference (selected);
        const double d = juce::jmax (item.durationSeconds, 0.0);
        if (d > 0.0)
        {
            const double start = item.trimStart < 0.0 ? 0.0 : juce::jmin (d, item.trimStart);
            // An END of 0 means the natural end d. Otherwise END is kept between START and d. For
            // example, d 180 with trimEnd 0 puts END at the right edge.
            const double end = item.trimEnd > 0.0 ? juce::jmax (start, juce::jmin (d, item.trimEnd)) : d;
            // While this row's trims are edited, both markers are drawn even at their defaults, so
            // they can be grabbed.
            if (item.trimStart > 0.001 || trimsEdited)
                drawTrimMarker (g, xAt (start / d), y, h, trimStartColour);
            if (item.trimEnd > 0.001 || trimsEdited)
                drawTrimMarker (g, xAt (end / d), y, h, trimEndColour);
        }
    }
}

// The mouse works in the parent's coordinates, where the bar and its rounding are as the
// screen has always had them.
juce::Point<float> PositionStrip::inParent (const juce::MouseEvent& e) const
{
    return e.position + getPosition().toFloat();
}

void PositionStrip::seek (int parentX, bool chase)
{
    if (onSeek != nullptr)
        onSeek (parentX, chase);
}

void PositionStrip::mouseDown (const juce::MouseEvent& e)
{
    const auto p = inParent (e);
    if (! barArea.contains (p.roundToInt()))
        return;

    const int x = juce::roundToInt (p.x);
    // The editor gets the first chance at the press. If it grabs a marker, no seek drag starts.
    if (editor.pressMarker (x, p.y, barArea.getY(), getBarGeometry()))
        return;

    seekDragActive = true;
    seek (x, false);
}

void PositionStrip::mouseDrag (const juce::MouseEvent& e)
{
    const int x = juce::roundToInt (inParent (e).x);
    // A grabbed marker takes priority over seeking. false marks the move as not final.
    if (editor.moveGrabbedMarker (x, false, getBarGeometry()))
        return;
    if (seekDragActive)
        seek (x, false);
}

void PositionStrip::mouseUp (const juce::MouseEvent& e)
{
    const int x = juce::roundToInt (inParent (e).x);
    // true asks the editor to store the marker's final position. A seek drag ends with a chasing
    // seek.
    if (editor.moveGrabbedMarker (x, true, getBarGeometry()))
        return;
    if (seekDragActive)
    {
        seek (x, true);
        seekDragActive = false;
    }
}

void PositionStrip::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto p = inParent (e);
    // Double-clicking seeks with chase and then opens the Start / End editor, except in show mode.
    if (showMode() || ! barArea.contains (p.roundToInt()))
        return;
    seek (juce::roundToInt (p.x), true);
    if (onOpenStartEnd != nullptr)
        onOpenStartEnd();
}
