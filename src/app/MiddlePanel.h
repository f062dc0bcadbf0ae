#pragma once

#include "common/JuceHeaders.h"
#include "ui/MainScreenLayout.h"
#include "lyrics/SongNotesPanel.h"
#include "setlist/TrackInfoModel.h"

// The middle column: its frame, the selected song's name over it, the docked video and the
// song notes over the video. The video stays owned by the presentation; the panel only hosts
// and places it while it is docked. The notes panel is shown with the notes.
class MiddlePanel : public juce::Component,
                    private TrackInfoModel::Listener
{
public:
    MiddlePanel();
    ~MiddlePanel() override;

    // The selected song's label takes its tooltip from TRACK INFO whenever that changes.
    void followTrackInfo (TrackInfoModel& info);

    SongNotesPanel songNotes;
    juce::Label selectedSongLabel;   // the selected song's name, in the column's title row

    // Takes the video in as the lowest child, under the label and the notes.
    void hostVideo (juce::Component& video);
    // The video is docked while it is this panel's child.
    bool isHostingVideo() const noexcept;

    // Show Mode draws the frame one pixel tighter; call before the layout is applied.
    void setShowMode (bool on);
    // The notes chosen over the video: the frame is titled for them.
    void setSongNotesShown (bool shown);

    void applyLayout (const MainScreenLayout&);
    void paint (juce::Graphics&) override;

private:
    juce::Component::SafePointer<juce::Component> video;
    TrackInfoModel* trackInfo = nullptr;

    void trackInfoChanged() override;
    juce::Rectangle<int> notesPanelArea;
    juce::Point<int> screenOrigin;   // where the panel sits on the main screen
    bool showMode = false, songNotesShown = false;

    int frameGrowth() const noexcept { return showMode ? 4 : 5; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MiddlePanel)
};
