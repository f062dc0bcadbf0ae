/*
 * Draws a read-only text editor's words from cached image strips of its content instead of letting
 * the editor draw them. The picture is a child laid over the editor's viewport; while it draws,
 * the real content is hidden, and paint lays the background and then the strips at the text's
 * current row offset. update runs on each scroll step, move, resize and mouse event: it decides
 * whether to draw, rebuilds everything when the text, look, size or screen place changes, and
 * otherwise hands a plain move to showMove. A move repaints only the rows whose ink changed, or
 * copies uploaded strips to the window through WindowBlit when the background is one plain colour.
 */
#include "lyrics/LyricsTextPicture.h"
#include "lyrics/LyricsScroll.h"

#include <cstring>

namespace
{
bool isOpaqueAll (const juce::Image::BitmapData& data)
{
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            if (! data.getPixelColour (x, y).isOpaque())
                return false;
    return true;
}
} // namespace

bool LyricsTextPicture::Key::operator== (const Key& other) const
{
    // length is not compared: update uses it only as a cheap first check, and equal texts have
    // equal lengths.
    return text == other.text && font == other.font && width == other.width && height == other.height
           && textColour == other.textColour && background == other.background
           && justification.getFlags() == other.justification.getFlags();
}

LyricsTextPicture::LyricsTextPicture (juce::TextEditor& editorToDraw)
    : editor (editorToDraw)
{
    // Clicks pass through to the editor, while the nested mouse listener still hears them, so
    // starting a selection reaches update and switches drawing off.
    setInterceptsMouseClicks (false, false);
    viewport = findTextViewport (editor);
    content = viewport != nullptr ? viewport->getViewedComponent() : nullptr;
    editor.addChildComponent (this);
    editor.addComponentListener (this);
    editor.addMouseListener (this, true);
    if (viewport != nullptr)
        viewport->addComponentListener (this);
    if (content != nullptr)
        content->addComponentListener (this);
}

LyricsTextPicture::~LyricsTextPicture()
{
    editor.removeMouseListener (this);
    editor.removeComponentListener (this);
    if (viewport != nullptr)
        viewport->removeComponentListener (this);
    if (content != nullptr)
    {
        content->removeComponentListener (this);
        // update may have hidden the content; it is shown again so the editor draws its own text
        // once the picture is gone.
        content->setVisible (true);
    }
    editor.removeChildComponent (this);
}

LyricsTextPicture* LyricsTextPicture::findFor (juce::TextEditor& editor) noexcept
{
    for (auto* child : editor.getChildren())
        if (auto* picture = dynamic_cast<LyricsTextPicture*> (child))
            return picture;
    return nullptr;
}

bool LyricsTextPicture::shouldDraw() const
{
    // Typing and selecting need the editor's own drawing (caret, highlight); so does a scaled
    // display, where glyphs land on device pixels the strips would not match.
    return content != nullptr && editor.isReadOnly() && editor.getHighlightedRegion().isEmpty()
           && content->getTransform().isOnlyTranslation() && content->getTransform().getTranslationX() == 0.0f
           && juce::approximatelyEqual (juce::Component::getApproximateScaleFactorForComponent (&editor), 1.0f);
}

void LyricsTextPicture::placeOverView()
{
    if (viewport == nullptr)
        return;
    const juce::Rectangle<int> view (viewport->getMaximumVisibleWidth(), viewport->getMaximumVisibleHeight());
    setBounds (view + viewport->getPosition());
}

int LyricsTextPicture::textRowOffset() const noexcept
{
    if (content == nullptr || content->getParentComponent() == nullptr)
        return 0;
    // The content's top in this picture's coordinates plus its rounded shift: content at y -78
    // shifted up by 0.9 gives -78 + round (-0.9) = -79 over the view's top.
    const auto origin = getLocalPoint (content->getParentComponent(), juce::Point<int>()) + content->getPosition();
    // The renderer rounds each glyph's baseline to a whole pixel, the shift included.
    return origin.y + juce::roundToInt (content->getTransform().getTranslationY());
}

LyricsTextPicture::Key LyricsTextPicture::currentKey() const
{
    Key k;
    k.text = editor.getText();
    k.length = k.text.length();
    k.font = editor.getFont();
    k.width = content->getWidth();
    k.height = content->getHeight();
    k.textColour = editor.findColour (juce::TextEditor::textColourId);
    k.background = editor.findColour (juce::TextEditor::backgroundColourId);
    k.justification = editor.getJustificationType();
    return k;
}

void LyricsTextPicture::update()
{
    if (viewport == nullptr || content == nullptr)
        return;
    placeOverView();

    // Switching between the picture and the editor's own drawing drops the strips and the key, so
    // nothing made in the other mode is reused; the content is hidden exactly while the picture
    // shows.
    const bool want = shouldDraw();
    if (want != drawing)
    {
        drawing = want;
        movePending = false;
        strips.clear();
        key = {};
        content->setVisible (! want);
        setVisible (want);
        if (! want)
            return;
    }
    if (! drawing)
        return;

    // What the words look like, where they stand on the screen and what lies under them:
    // when any of these changed, the strips are made again. Cheap checks first: this runs on
    // every tick of the show.
    const bool sizeOrPlaceChanged = key.width != content->getWidth() || key.height != content->getHeight()
                                    || getScreenBounds() != backgroundScreenArea;
    // The full key, which compares the whole text, is built only when the size, the screen place,
    // the character count or the font hints at a change.
    if (sizeOrPlaceChanged || key.length != editor.getTotalNumChars() || key.font != editor.getFont())
    {
        auto k = currentKey();
        if (sizeOrPlaceChanged || ! (k == key))
        {
            // A real change rebuilds everything: paint makes the strips again lazily, and since
            // the full repaint draws the text at the current offset, that offset becomes the
            // painted one.
            key = std::move (k);
            strips.clear();
            findBackground();
            paintedOffset = textRowOffset();
            movePending = false;
            repaint();
            return;
        }
    }

    if (textRowOffset() == paintedOffset)
        return;
    // A move the window system makes waits for the screen's next frame, so that each frame
    // shows the words at their newest place and no copy is made that no frame would show.
    const auto now = juce::Time::getMillisecondCounter();
    if (movePending)
    {
        // No frame for a while: the window's clock is not running, so the move is made now.
        if (now - movePendingSince >= 100)
            showMove();
        return;
    }
    // Only a move that can be copied to the window waits for the frame; while it waits, later
    // ticks return above, and every other move goes straight to showMove.
    if (plainBackground && ! backgroundImage.isValid() && WindowBlit::canDrawInto (*this))
    {
        movePending = true;
        movePendingSince = now;
        return;
    }
    showMove();
}

void LyricsTextPicture::showMove()
{
    movePending = false;
    if (! drawing || content == nullptr)
        return;
    // Read again, as the text may have moved on since the move was deferred.
    const int offset = textRowOffset();
    if (offset == paintedOffset)
        return;
    const auto changed = changedRows (paintedOffset, offset);
    // When the window copy is not possible or fails, each changed rectangle is repainted through
    // paint.
    if (! moveOnScreen (changed, offset))
        for (const auto& r : changed)
            repaint (r);
    paintedOffset = offset;
}

bool LyricsTextPicture::moveOnScreen (const juce::RectangleList<int>& changed, int toOffset)
{
    // Only where the strips are the whole picture: words on one plain colour.
    if (changed.isEmpty() || ! plainBackground || backgroundImage.isValid() || ! WindowBlit::canDrawInto (*this))
        return false;

    const int x0 = content->getX();
    const int h = content->getHeight();
    const juce::Rectangle<int> after (x0, toOffset, content->getWidth(), h);
    const auto uncovered = WindowBlit::uncoveredArea (*this);
    juce::RectangleList<int> clip (changed);
    // Copies go only to rows that changed, that nothing else covers, and that lie within the text
    // at its new place.
    clip.clipTo (uncovered);
    clip.clipTo (after);
    if (clip.isEmpty())
        return false;

    // The strips that reach into what changed at the new place; their pictures are held here
    // until they are drawn (making one strip can drop another).
    const auto reach = clip.getBounds();
    std::vector<WindowBlit::ServerPictureRef> held;
    std::vector<WindowBlit::Copy> copies;
    // Strip indices count from the text's new top; since the clip lies inside the text, both ends
    // are at least 0. If stripHeight were 100 and the clip ran from toOffset + 150 to toOffset +
    // 249, strips 1 and 2 would be used.
    for (int index = (reach.getY() - toOffset) / stripHeight; index <= (reach.getBottom() - toOffset - 1) / stripHeight; ++index)
    {
        auto& strip = stripAt (index);
        // An uploaded picture is reused only while it belongs to this window; otherwise it is
        // uploaded again, and a failed upload falls back to repainting.
        if (strip.onScreen == nullptr || ! WindowBlit::isFor (*strip.onScreen, *this))
            strip.onScreen = WindowBlit::upload (*this, strip.image);
        if (strip.onScreen == nullptr)
            return false;
        held.push_back (strip.onScreen);
        copies.push_back ({ strip.onScreen.get(), { x0, toOffset + index * stripHeight } });
    }
    if (! WindowBlit::draw (*this, copies, clip))
        return false;

    // What the copies cannot reach is repainted as before: rows the words left (the background
    // shows there now) and the words under anything that lies over this picture.
    juce::RectangleList<int> rest (changed);
    rest.subtract (clip);
    for (const auto& r : rest)
        repaint (r);
    return true;
}

void LyricsTextPicture::setBackgroundMayMove (bool mayMove)
{
    if (mayMove == backgroundMayMove)
        return;
    backgroundMayMove = mayMove;
    // An empty key never matches, so update rebuilds the strips and takes the background again
    // under the new rule.
    key = {};
    update();
}

void LyricsTextPicture::textChanged()
{
    key = {};
    update();
}

void LyricsTextPicture::findBackground()
{
    background = editor.findColour (juce::TextEditor::backgroundColourId);
    plainBackground = background.isOpaque();
    backgroundImage = {};
    // Recorded so that update rebuilds once the picture moves on screen, where a captured
    // background would no longer match.
    backgroundScreenArea = getScreenBounds();

    if (! plainBackground && ! getLocalBounds().isEmpty())
    {
        // A see-through background: what shows through is taken once, unless moving pictures
        // lie beneath.
        const bool stillBeneath = ! backgroundMayMove;
        if (stillBeneath)
        {
            auto* top = getTopLevelComponent();
            setOpaque (false);
            // While capturing, paint draws nothing and the content is already hidden, so the
            // snapshot holds only what lies beneath the words.
            capturingBackground = true;
            const auto beneath = top->createComponentSnapshot (top->getLocalArea (this, getLocalBounds()), true, 1.0f);
            capturingBackground = false;

            const juce::Image::BitmapData data (beneath, juce::Image::BitmapData::readOnly);
            const auto first = data.getPixelColour (0, 0);
            // A transparent first pixel rules out a plain colour at once; otherwise every pixel
            // must match it.
            bool same = first.isOpaque();
            for (int y = 0; same && y < data.height; ++y)
                for (int x = 0; same && x < data.width; ++x)
                    same = data.getPixelColour (x, y) == first;
            if (same)
            {
                plainBackground = true;
                background = first;
            }
            else if (beneath.getFormat() == juce::Image::ARGB && isOpaqueAll (data))
            {
                // Not one colour, but still: the words are laid over this copy of it.
                backgroundImage = beneath;
            }
        }
    }
    // With neither a plain colour nor an opaque image, the picture stays non-opaque and its strips
    // are transparent ARGB drawn over whatever lies beneath.
    setOpaque (plainBackground || backgroundImage.isValid());
}

LyricsTextPicture::Strip& LyricsTextPicture::stripAt (int index)
{
    if (auto found = strips.find (index); found != strips.end())
        return found->second;

    // Only the strips near the view are kept.
    const int keep = getHeight() / stripHeight + 4;
    const int middle = (-paintedOffset + getHeight() / 2) / stripHeight;
    while ((int) strips.size() >= keep)
    {
        auto farthest = strips.begin();
        for (auto it = strips.begin(); it != strips.end(); ++it)
            if (std::abs (it->first - middle) > std::abs (farthest->first - middle))
                farthest = it;
        strips.erase (farthest);
    }

    Strip strip;
    const int w = juce::jmax (1, content->getWidth());
    // The last strip is cut to the content's remaining rows, and each strip keeps at least one row
    // and one column.
    const int h = juce::jlimit (1, stripHeight, content->getHeight() - index * stripHeight);
    strip.image = juce::Image (plainBackground ? juce::Image::RGB : juce::Image::ARGB, w, h, true);
    {
        juce::Graphics g (strip.image);
        // A plain background is filled in so the strip is opaque RGB; otherwise it stays
        // transparent ARGB.
        if (plainBackground)
            g.fillAll (background);
        // The origin moves up by the strip's first row, so the content paints only its own slice
        // into the image.
        g.setOrigin ({ 0, -index * stripHeight });
        content->paintEntireComponent (g, true);
    }

    // Which columns of each row hold ink: only those are repainted when the text moves.
    juce::Image plain (strip.image.getFormat(), 1, 1, true);
    if (plainBackground)
        plain.setPixelAt (0, 0, background);
    const juce::Image::BitmapData plainData (plain, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData data (strip.image, juce::Image::BitmapData::readOnly);
    strip.ink.resize ((size_t) h);
    for (int y = 0; y < h; ++y)
    {
        int left = -1, right = -1;
        const auto* row = data.getLinePointer (y);
        for (int x = 0; x < w; ++x)
            if (std::memcmp (row + x * data.pixelStride, plainData.data, (size_t) data.pixelStride) != 0)
            {
                if (left < 0)
                    left = x;
                right = x + 1;
            }
        strip.ink[(size_t) y] = left < 0 ? juce::Range<int>() : juce::Range<int> (left, right);
    }
    return strips[index] = std::move (strip);
}

juce::Range<int> LyricsTextPicture::inkOfRow (int row)
{
    if (row < 0 || row >= content->getHeight())
        return {};
    // Rows outside the content have no ink; any other row is row % stripHeight within strip row /
    // stripHeight, which is made if it is not cached.
    return stripAt (row / stripHeight).ink[(size_t) (row % stripHeight)];
}

juce::RectangleList<int> LyricsTextPicture::changedRows (int fromOffset, int toOffset)
{
    juce::RectangleList<int> changed;
    const int x0 = content->getX();
    int groupTop = -1;
    juce::Range<int> groupInk;
    const auto flush = [&] (int end)
    {
        if (groupTop >= 0)
            changed.addWithoutMerging ({ x0 + groupInk.getStart(), groupTop, groupInk.getLength(), end - groupTop });
        groupTop = -1;
    };

    for (int y = 0; y < getHeight(); ++y)
    {
        // Each picture row compares the content row it showed before with the one it shows after:
        // moving from offset -78 to -79, picture row 10 showed content row 88 and now shows 89,
        // and the ink of both must be covered.
        auto ink = inkOfRow (y - fromOffset);
        const auto after = inkOfRow (y - toOffset);
        if (ink.isEmpty())
            ink = after;
        else if (! after.isEmpty())
            ink = ink.getUnionWith (after);

        // A blank row ends the current group; consecutive inked rows merge into one rectangle
        // spanning the union of their columns.
        if (ink.isEmpty())
        {
            flush (y);
            continue;
        }
        if (groupTop < 0)
        {
            groupTop = y;
            groupInk = ink;
        }
        else
        {
            groupInk = groupInk.getUnionWith (ink);
        }
    }
    flush (getHeight());
    return changed;
}

void LyricsTextPicture::paint (juce::Graphics& g)
{
    if (! drawing || capturingBackground || content == nullptr)
        return;

    const int offset = textRowOffset();
    const int x0 = content->getX();
    const auto clip = g.getClipBounds();
    const juce::Rectangle<int> text (x0, offset, content->getWidth(), content->getHeight());

    // A captured background is drawn whole; a plain one is filled only outside the text, because
    // the RGB strips carry their own background.
    if (backgroundImage.isValid())
    {
        g.drawImageAt (backgroundImage, 0, 0);
    }
    else if (plainBackground)
    {
        juce::RectangleList<int> rest (clip);
        rest.subtract (text);
        g.setColour (background);
        for (const auto& r : rest)
            g.fillRect (r);
    }

    // Only strips that overlap the clip vertically are drawn, up to the content's last strip; jmax
    // keeps a clip above the text from giving a negative index.
    const int first = juce::jmax (0, (clip.getY() - offset) / stripHeight);
    const int last = juce::jmin ((content->getHeight() - 1) / stripHeight, (clip.getBottom() - 1 - offset) / stripHeight);
    for (int index = first; index <= last; ++index)
        if (g.clipRegionIntersects ({ x0, offset + index * stripHeight, content->getWidth(), stripHeight }))
            g.drawImageAt (stripAt (index).image, x0, offset + index * stripHeight);
}

void LyricsTextPicture::componentMovedOrResized (juce::Component&, bool, bool)
{
    update();
}

void LyricsTextPicture::componentVisibilityChanged (juce::Component&)
{
}

void LyricsTextPicture::visibilityChanged()
{
}

// A mouse event can start or end a selection, which changes whether the picture should draw.
void LyricsTextPicture::mouseDown (const juce::MouseEvent&) { update(); }
void LyricsTextPicture::mouseDrag (const juce::MouseEvent&) { update(); }
void LyricsTextPicture::mouseUp (const juce::MouseEvent&) { update(); }

