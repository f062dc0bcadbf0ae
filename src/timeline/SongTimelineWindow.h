#pragma once

#include "setlist/SetlistModel.h"
#include "timeline/StartEndEditor.h"
#include "timeline/TimelineService.h"

#include <functional>
#include <memory>
#include <vector>

// What the Song Timeline window needs of the show and the screen; the root sets it.
struct SongTimelineHost
{
    SetlistModel* setlist = nullptr;
    StartEndEditor* editor = nullptr;
    TimelineService* timeline = nullptr;

    std::function<bool()> isPlaying, isPaused;
    std::function<int()> getPlayingRow;
    std::function<double()> getLoadedLength;         // the loaded song's length, 0 none
    std::function<double()> getSongPositionSeconds;  // media seconds
    std::function<void (int row)> play;              // select the row, then resume or start it
    std::function<void()> pauseResume, stop;
    std::function<void (double mediaSeconds, bool chase)> seek;
    std::function<void()> releaseHeldNotes;
    std::function<void (int row)> editLightingCue;   // empty: the cue dialog is not there
    std::function<void (int row)> markersEdited;     // refresh what the main screen shows of the song
};

// The large waveform editor of one setlist song: its START / END tab places the playback
// boundaries, its SECTIONS tab adds, selects, drags, names and removes sections and switches
// their Live Extend flag. The song is found by identity at every step, so rows may move while
// the window is open; every change is saved at once through the Start / End editor. Message
// thread; the waveforms come from the timeline service's pool and thumbnail cache.
class SongTimelineWindow : public juce::Component, private juce::Timer
{
public:
    SongTimelineWindow (SongTimelineHost host, int row, bool sectionsMode);
    ~SongTimelineWindow() override;

    // The row of the edited song now; -1 once it is gone.
    int getRow() const;
    bool isSectionsMode() const noexcept { return sectionsMode; }
    double getCursorSeconds() const noexcept { return cursorSeconds; }
    juce::Rectangle<int> getWaveformArea() const noexcept { return waveformArea; }

    // max(song length, every thumbnail's and decoded picture's length).
    double getTimelineLength() const;

    // One timer tick (tests call it directly).
    void tick() { timerCallback(); }

    // Waveform sources still to start and pictures started (tests).
    int getNumSourcesStarted() const noexcept { return startedSourceCount; }
    bool allWaveformSourcesStarted() const noexcept { return allSourcesStarted; }
    const std::vector<std::shared_ptr<WaveformPeaksState>>& getDecodedPictures() const noexcept { return pictures; }

    juce::Button& getButton (const juce::String& text);
    juce::ComboBox& getSectionList() noexcept { return sectionList; }
    juce::ComboBox& getNameBox() noexcept { return nameBox; }
    juce::String getStatusText() const { return statusLabel.getText(); }
    juce::String getSelectionText() const { return selectionLabel.getText(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // The window's size on a display of this user area (0 x 0: none known).
    static juce::Point<int> sizeFor (juce::Rectangle<int> userArea);

private:
    SongTimelineHost host;
    juce::uint64 identity = 0;
    bool sectionsMode = false;
    bool refreshing = false;
    double cursorSeconds = 0.0;
    enum DragMode { dragNone = 0, dragCursor = 1, dragStart = 2, dragEnd = 3, dragSectionMarker = 4 };
    int dragMode = dragNone;
    int dragSection = -1;

    int startedSourceCount = 0;
    std::vector<std::unique_ptr<juce::AudioThumbnail>> thumbnails;
    std::vector<std::shared_ptr<WaveformPeaksState>> pictures;
    juce::StringArray waveformSources;
    int nextSourceIndex = 0;
    bool allSourcesStarted = false;
    juce::Rectangle<int> waveformArea;

    juce::Label titleLabel, songLabel, hintLabel, statusLabel, selectionLabel;
    juce::TextButton startEndTab { "START / END" }, sectionsTab { "SECTIONS" }, doneButton { "Done" },
        playButton { "Play" }, pauseButton { "Pause" }, stopButton { "Stop" }, jumpButton { "Jump to Section" },
        startButton { "START = Cursor" }, endButton { "END = Cursor" }, resetTrimButton { "Reset Trim" },
        addButton { "+ Add at Cursor" }, deleteButton { "Delete Section" }, renameButton { "Rename" },
        liveExtendButton { "Live Extend" }, cueButton { "Lighting Cue..." }, clearCueButton { "Clear Cue" };
    juce::ComboBox sectionList, nameBox;

    const PlaylistItem* song() const;
    StartEndEditor& editor() const { return *host.editor; }
    StartEndEditor::BarGeometry area() const { return { waveformArea.getX(), waveformArea.getWidth() }; }
    bool isSongLoaded() const;
    bool showSongActive() const;
    int xOfSeconds (double seconds) const;
    double timeAtX (int x) const;

    void setTab (bool sections);
    void refreshControls();
    void refreshStatus();
    void edited (bool refreshAll = true);
    void collectWaveformSources();
    void startNextWaveformSource();
    void sectionChosen();
    void jumpToSection();
    void seekToCursor();
    void timerCallback() override;
    void repaintWaveform() { repaint (waveformArea.expanded (2)); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongTimelineWindow)
};
