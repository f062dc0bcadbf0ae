/*
 * Lays out and paints the middle column in main-screen coordinates. applyLayout grows the notes
 * area by the frame margin, joins it with the label's place, and moves the panel there. It keeps
 * that offset in screenOrigin for both children and painting. The video is held through a
 * SafePointer, so a video deleted elsewhere simply reads as not docked.
 */
#include "app/MiddlePanel.h"
#include "ui/ControlSetup.h"
#include "ui/PanelPainting.h"

using namespace ControlSetup;

MiddlePanel::MiddlePanel()
{
    // Clicks between the controls reach the screen behind.
    setInterceptsMouseClicks (false, true);
    // Painted in the screen's own coordinates, so the frame comes out exactly as when the
    // screen painted it itself.
    setPaintingIsUnclipped (true);

    setUpLabel (selectedSongLabel, {}, juce::Justification::centredRight, 0.58f, juce::Font (12.5f));
    addAndMakeVisible (selectedSongLabel);
    addChildComponent (songNotes);
}

MiddlePanel::~MiddlePanel()
{
    // Unregisters only if followTrackInfo was called.
    if (trackInfo != nullptr)
        trackInfo->removeListener (this);
}

void MiddlePanel::followTrackInfo (TrackInfoModel& info)
{
    // The assertion allows followTrackInfo to be called only once.
    jassert (trackInfo == nullptr);
    trackInfo = &info;
    info.addListener (this);
    // Takes the current tooltip at once instead of waiting for the first change.
    trackInfoChanged();
}

void MiddlePanel::trackInfoChanged()
{
    selectedSongLabel.setTooltip (trackInfo->getSelectedSongTooltip());
}

void MiddlePanel::hostVideo (juce::Component& newVideo)
{
    video = &newVideo;
    // Z-order index 0 puts the video beneath the label and the notes.
    addAndMakeVisible (newVideo, 0);
}

bool MiddlePanel::isHostingVideo() const noexcept
{
    // False once the video is deleted (null SafePointer) or given another parent.
    return video != nullptr && video->getParentComponent() == this;
}

void MiddlePanel::setShowMode (bool on)
{
    showMode = on;
}

void MiddlePanel::setSongNotesShown (bool shown)
{
    songNotes.setVisible (shown);
    // Visibility is always set, but a repaint happens only when the frame's title may change.
    if (shown != songNotesShown)
    {
        songNotesShown = shown;
        repaint();
    }
}

void MiddlePanel::applyLayout (const MainScreenLayout& layout)
{
    using C = ScreenControl;
    notesPanelArea = layout.notesPanelArea;

    // Example outside Show Mode (growth 5): a notes area at (100,50) sized 400x300 becomes (95,45)
    // sized 410x310, then joined with the label's rectangle.
    const auto area = notesPanelArea.expanded (frameGrowth()).getUnion (layout[C::selectedSongLabel]);
    screenOrigin = area.getPosition();
    setBounds (area);

    // Children are placed in panel coordinates, so screenOrigin is subtracted from screen
    // rectangles.
    songNotes.setBounds (notesPanelArea - screenOrigin);
    songNotes.applyLayout (layout);

    // A video that is not docked is passed as null and is not placed.
    placePanelControls (layout, screenOrigin, { { C::selectedSongLabel, &selectedSongLabel },
                                                { C::videoComponent, isHostingVideo() ? video.getComponent() : nullptr } });
}

void MiddlePanel::paint (juce::Graphics& g)
{
    // Shifting the origin lets the frame be drawn in screen coordinates.
    g.setOrigin (-screenOrigin);

    const bool videoDocked = isHostingVideo();
    // The title reads PREVIEW / MEDIA only when a video is docked and the notes are hidden.
    const auto title = (! videoDocked || songNotesShown) ? "SONG NOTES" : "PREVIEW / MEDIA";
    // A docked video's bounds are turned back into screen coordinates before the frame grows
    // around them.
    const auto frame = (videoDocked ? video->getBounds() + screenOrigin : notesPanelArea).expanded (frameGrowth());
    PanelPainting::drawMainPanel (g, frame, title);
}
