#pragma once

#include "common/MillisecondClock.h"
#include "setlist/SetlistModel.h"
#include "timeline/StartEndEditor.h"

#include <functional>
#include <optional>

// The strip at the foot of the main screen: the elapsed and length labels and the position
// bar with the played part and the START, END and section markers. A press on the bar moves
// a marker (through the Start / End editor) or seeks. Its bounds reach 6 px beyond the bar
// so the markers drawn above and below it are inside. Message thread.
class PositionStrip : public juce::Component
{
public:
    // Where the show stands, as playback publishes it. Times are played seconds.
    struct Playhead
    {
        double positionSeconds = 0.0;
        double lengthSeconds = 0.0;   // 0 while unknown
        double tempoRatio = 1.0;
        double playStartSeconds = 0.0, playEndSeconds = 0.0;
        int playingRow = -1;
    };

    PositionStrip (const SetlistModel& setlist, StartEndEditor& editor);

    // Set by the root.
    std::function<Playhead()> getPlayhead;
    std::function<bool()> isShowMode;
    std::function<void (int parentX, bool chase)> onSeek;   // x in the parent's coordinates
    std::function<void()> onOpenStartEnd;

    // Places the strip from the screen's layout; all rectangles in the parent's coordinates.
    void place (juce::Rectangle<int> barArea, juce::Rectangle<int> positionLabelArea, juce::Rectangle<int> lengthLabelArea);
    juce::Rectangle<int> getBarArea() const noexcept { return barArea; }
    StartEndEditor::BarGeometry getBarGeometry() const noexcept { return { barArea.getX(), barArea.getWidth() }; }

    void setTimes (const juce::String& elapsed, const juce::String& length);
    void setLengthText (const juce::String& length);
    // The same as setTimes with both formatted as minutes and seconds; the texts are built only
    // when a whole second changed, as the timer calls this on every tick.
    void setTimesInSeconds (double elapsedSeconds, double lengthSeconds);
    juce::String getPositionText() const { return positionLabel.getText(); }
    juce::String getLengthText() const { return lengthLabel.getText(); }
    juce::Label& getPositionLabel() noexcept { return positionLabel; }
    juce::Label& getLengthLabel() noexcept { return lengthLabel; }

    // True between a press that seeks and its release.
    bool isSeekDragging() const noexcept { return seekDragActive; }

    // True at most once per frame period, whatever the caller's timer rate: the bar is
    // repainted only then while a song plays.
    bool takeFrame (juce::uint32 nowMs) noexcept
    {
        if (millisecondsSince (nowMs, lastFrameMs) < framePeriodMs)
            return false;
        lastFrameMs = nowMs;
        return true;
    }

    // While a song plays: the part of the strip (parent coordinates) whose picture the playhead
    // changed since the last call; empty when the bar would look the same. Only the played
    // part's moving end is returned while nothing else about the playhead changed.
    juce::Rectangle<int> takeChangedPlayheadArea();

    void paint (juce::Graphics&) override;
    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    static constexpr juce::uint32 framePeriodMs = 16;
    juce::uint32 lastFrameMs = 0;

    // What the playhead decides in the bar's picture.
    struct DrawnPlayhead
    {
        int playedWidth = -1;   // -1 while the length is unknown
        int playingRow = -1;
        bool stage = false;
        double tempo = 0.0, lengthSeconds = 0.0, playStart = 0.0, playEnd = 0.0;

        bool sameApartFromPlayedPart (const DrawnPlayhead& o) const noexcept
        {
            return playingRow == o.playingRow && stage == o.stage && tempo == o.tempo
                && lengthSeconds == o.lengthSeconds && playStart == o.playStart && playEnd == o.playEnd;
        }
    };
    std::optional<DrawnPlayhead> lastRequested;
    int shownElapsedSeconds = -1, shownLengthSeconds = -1;   // -1: the labels were set as texts
    DrawnPlayhead drawnPlayhead (const Playhead&) const;

    const SetlistModel& setlist;
    const juce::Array<PlaylistItem>& songs;
    StartEndEditor& editor;
    juce::Label positionLabel, lengthLabel;
    juce::Rectangle<int> barArea;   // parent coordinates
    bool seekDragActive = false;

    juce::Rectangle<int> localBar() const { return barArea - getPosition(); }
    int selectedRow() const { return setlist.getSelectedRow(); }
    bool showMode() const { return isShowMode != nullptr && isShowMode(); }
    juce::Point<float> inParent (const juce::MouseEvent&) const;
    void seek (int parentX, bool chase);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PositionStrip)
};
