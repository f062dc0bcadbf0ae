#pragma once

#include "common/JuceHeaders.h"
#include "ui/MainScreenLayout.h"
#include "song/PlaylistItem.h"
#include "lyrics/LyricsTextPicture.h"

// The selected song's notes and how they scroll, over the middle column. The panel is shown
// with the notes; what its controls change is an action the root wires, and the root writes
// the selected song's values into the controls.
class PresentationController;

class SongNotesPanel : public juce::Component
{
public:
    struct Actions
    {
        std::function<void (const juce::String& notes)> notesEdited;
        std::function<void (bool on)> autoScrollToggled;
        std::function<void (int percent)> scrollSpeedChanged, textSizeChanged;
        std::function<void (int seconds)> scrollDelayChanged;
        std::function<void()> backToTop, findLyrics;
    };

    SongNotesPanel();

    Actions actions;

    // The controls' actions call the owner of the notes and their scrolling.
    void bindTo (PresentationController& presentation);

    // Places the controls from the screen layout; the panel's own bounds are set by its parent.
    void applyLayout (const MainScreenLayout&);

    // The whole panel for a song (null: none selected): its notes, settings and font, read-only
    // without a caret in Show Mode, the controls shown with the panel (Find Lyrics only while
    // editing).
    void showSong (const PlaylistItem* song, bool showMode, bool panelShown);
    // The song's notes into the editor without a change report, in the song's font; no song
    // empties the editor.
    void loadNotes (const PlaylistItem* song, bool showMode);
    // The song's scroll settings into the controls without change reports; off when no song.
    void showScrollSettings (const PlaylistItem* song);
    void applyNotesFont (int textSizePercent, bool showMode);
    // The notes back at the top.
    void resetScroll();
    // A picture that moves by itself (a playing video) lies beneath the notes.
    void setMovingPictureBeneath (bool moving) { notesPicture.setBackgroundMayMove (moving); }

    juce::TextEditor songNotesEditor;
    juce::ToggleButton autoScrollToggle { "Auto Scroll" };
    juce::Label scrollSpeedLabel, scrollDelayLabel, notesTextSizeLabel;
    juce::Slider scrollSpeedSlider, scrollDelaySlider, notesTextSizeSlider;
    juce::TextButton notesTopButton { "Top" }, findLyricsButton { "Find Lyrics" };

private:
    LyricsTextPicture notesPicture { songNotesEditor };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongNotesPanel)
};
