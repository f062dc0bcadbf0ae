#pragma once

#include "common/JuceHeaders.h"
#include "platform/WindowBlit.h"

#include <map>

// Draws a read-only text editor's words from pictures made once, instead of having the editor
// lay out and draw every glyph on every frame while the text scrolls.
//
// The editor draws its glyphs at whole device pixels (the renderer rounds a glyph's baseline),
// so a sub-pixel shift of the text only changes the picture when it carries the text over half
// a pixel. The words are drawn once, by the editor's own drawing, into strips of rows (with the
// background beneath them where that is one plain colour); each frame copies the strips at the
// whole-pixel place the editor would draw them, and only the rows whose picture changes are
// repainted. Where the window system allows it, a move of the words does not repaint at all:
// the strips are handed to it once and it copies them to their new place in the window.
// Where and how far the editor scrolls is untouched: this only reads its view.
//
// It sits over the editor's text view and lets every click through. It steps aside (the editor
// draws itself as before) while the text can be edited, while text is selected, and on a
// scaled display. Message thread.
class LyricsTextPicture : public juce::Component,
                          private juce::ComponentListener
{
public:
    explicit LyricsTextPicture (juce::TextEditor& editorToDraw);
    ~LyricsTextPicture() override;

    // The picture attached to an editor, if any.
    static LyricsTextPicture* findFor (juce::TextEditor& editor) noexcept;

    // Follows the editor: takes over or hands back its drawing, and repaints what changed.
    // Called after every scroll step; moves of the text are also noticed on their own.
    void update();
    // The editor's text or font was set: the strips are made again.
    void textChanged();
    // Whether what shows through a see-through background can change by itself (a video
    // playing beneath): then it is not taken once but painted under the words every frame.
    void setBackgroundMayMove (bool mayMove);

    // The text's whole-pixel place in this component as the editor would draw it now.
    int textRowOffset() const noexcept;
    bool isDrawingTheText() const noexcept { return drawing; }

    void paint (juce::Graphics&) override;

private:
    struct Key
    {
        juce::String text;
        int length = -1;
        juce::Font font;
        int width = 0, height = 0;
        juce::Colour textColour, background;
        juce::Justification justification { 0 };
        bool operator== (const Key& other) const;
    };

    struct Strip
    {
        juce::Image image;
        // For each row of the strip, the columns that hold anything but the background
        // (empty when the row is plain).
        std::vector<juce::Range<int>> ink;
        // The same picture held by the window system, once the words were moved that way.
        WindowBlit::ServerPictureRef onScreen;
    };

    juce::TextEditor& editor;
    juce::Viewport* viewport = nullptr;
    juce::Component* content = nullptr;
    bool drawing = false;
    bool plainBackground = false;   // the strips carry the background: this component is opaque
    juce::Colour background;
    juce::Image backgroundImage;    // what shows through, taken once, when it is not one colour
    juce::Rectangle<int> backgroundScreenArea;
    Key key;
    std::map<int, Strip> strips;
    int paintedOffset = 0;
    bool capturingBackground = false;
    bool backgroundMayMove = false;

    static constexpr int stripHeight = 256;

    // A move to be shown at the screen's next frame (by the window system's copies).
    bool movePending = false;
    juce::uint32 movePendingSince = 0;
    juce::VBlankAttachment frameClock { this, [this] { if (movePending) showMove(); } };

    void componentMovedOrResized (juce::Component&, bool, bool) override;
    void componentVisibilityChanged (juce::Component&) override;
    void visibilityChanged() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    bool shouldDraw() const;
    void placeOverView();
    Key currentKey() const;
    void findBackground();
    Strip& stripAt (int index);
    juce::Range<int> inkOfRow (int row);
    // Shows the text at its place now: copied by the window system, or repainted.
    void showMove();
    // What a move of the text from one place to another changes: the ink of the rows, old and new.
    juce::RectangleList<int> changedRows (int fromOffset, int toOffset);
    // Moves the words by having the window system copy their strips; false when it cannot.
    bool moveOnScreen (const juce::RectangleList<int>& changed, int toOffset);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LyricsTextPicture)
};
