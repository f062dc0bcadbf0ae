/*
 * Lets components on X11 show opaque pictures by copying server-side pixmaps into their native
 * window. The private helpers find a component's display, window id and cached pixel format, and
 * check that component pixels map one-to-one onto window pixels; canDrawInto, upload, draw and
 * readBack all go through them. Upload puts an image into a pixmap owned by a ServerPicture, which
 * remembers its display and window. Draw copies such pictures into that window inside a clip,
 * which uncoveredArea can supply. Every Xlib call runs under JUCE's X lock.
 */
#include "platform/WindowBlit.h"

#include <map>

// Xlib and JUCE's own window system come last: Xlib's macros (None, Bool, Status ...) must not
// reach any other header. This file is compiled on its own for the same reason.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>

namespace WindowBlit
{
namespace
{
// A default-built one, with plainRgb false, stands for a window whose attributes could not be
// read, so every caller falls back.
struct WindowFormat
{
    bool plainRgb = false;   // 8 bits each of red, green and blue in a 32-bit pixel
    // Depth and visual are what upload needs to make a pixmap and an XImage that match the window.
    int depth = 0;
    Visual* visual = nullptr;
};

::Display* displayOf (juce::Component& component)
{
    // Without a peer there is no native window; the display comes only from JUCE's existing X
    // connection, and none is created here.
    if (component.getPeer() == nullptr)
        return nullptr;
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}

::Window windowOf (juce::Component& component)
{
    auto* peer = component.getPeer();
    // The peer's native handle is the X window id.
    return peer != nullptr ? (::Window) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
}

// Asking the server is a round trip: each window's answer is kept.
const WindowFormat& formatOf (::Display* display, ::Window window)
{
    // Keyed by window id alone; entries are never removed, and a failed lookup is cached too, so
    // that window is not asked again.
    static std::map<::Window, WindowFormat> known;
    if (auto found = known.find (window); found != known.end())
        return found->second;

    WindowFormat format;
    XWindowAttributes attributes {};
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        if (XGetWindowAttributes (display, window, &attributes) != 0 && attributes.visual != nullptr)
        {
            const auto* v = attributes.visual;
            int pixelBits = 0;
            int count = 0;
            // Depth alone does not give the pixel size. The server's pixmap formats map each depth
            // to its bits per pixel; if several match, the last one wins.
            if (auto* formats = XListPixmapFormats (display, &count))
            {
                for (int i = 0; i < count; ++i)
                    if (formats[i].depth == attributes.depth)
                        pixelBits = formats[i].bits_per_pixel;
                XFree (formats);
            }
            format.depth = attributes.depth;
            format.visual = attributes.visual;
            // Example: depth 24, 32 bits per pixel and masks 0xff0000, 0xff00, 0xff give plainRgb,
            // so a JUCE ARGB word goes in unchanged; a 16-bit visual does not qualify.
            format.plainRgb = (attributes.depth == 24 || attributes.depth == 32) && pixelBits == 32
                              && v->red_mask == 0xff0000 && v->green_mask == 0xff00 && v->blue_mask == 0xff;
        }
    }
    // std::map references stay valid as later windows are added.
    return known[window] = format;
}

// The component's place in its window's pixels; false when it is not a plain offset there.
bool placeInWindow (juce::Component& component, juce::Point<int>& origin)
{
    auto* peer = component.getPeer();
    // Any scaling, by the platform or by JUCE, would make component pixels differ from window
    // pixels, so only a factor of 1.0 passes.
    if (peer == nullptr || ! juce::approximatelyEqual (peer->getPlatformScaleFactor(), 1.0)
        || ! juce::approximatelyEqual (juce::Component::getApproximateScaleFactorForComponent (&component), 1.0f))
        return false;
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (c->isTransformed())
            return false;
    // The offset within the peer's top-level component, which equals window pixels once scaling
    // and transforms are ruled out.
    origin = peer->getComponent().getLocalPoint (&component, juce::Point<int>());
    return true;
}
} // namespace

// Owns one server pixmap and records where it was made, so isFor and draw can refuse it for any
// other window.
class ServerPicture
{
public:
    ServerPicture (::Display* d, ::Window w, Pixmap p, int wide, int high)
        : display (d), window (w), pixmap (p), width (wide), height (high)
    {
    }

    ~ServerPicture()
    {
        // Nothing to free once the connection to the window system is closed.
        auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
        // A display pointer different from the live one counts as closed.
        if (system == nullptr || system->getDisplay() != display)
            return;
        juce::XWindowSystemUtilities::ScopedXLock lock;
        XFreePixmap (display, pixmap);
    }

    ::Display* const display;
    const ::Window window;   // made in this window's format, to be copied only into it
    const Pixmap pixmap;
    const int width, height;

    JUCE_DECLARE_NON_COPYABLE (ServerPicture)
};

bool isFor (const ServerPicture& picture, juce::Component& component)
{
    // A window made again gets a new id, so a picture from before fails here.
    return picture.display == displayOf (component) && picture.window == windowOf (component);
}

bool canDrawInto (juce::Component& component)
{
    juce::Point<int> origin;
    auto* display = displayOf (component);
    // The short-circuit keeps formatOf's server round trip for last, after the cheaper checks
    // pass.
    return display != nullptr && component.isShowing() && placeInWindow (component, origin)
           && formatOf (display, windowOf (component)).plainRgb;
}

ServerPictureRef upload (juce::Component& component, const juce::Image& opaqueImage)
{
    if (! canDrawInto (component) || ! opaqueImage.isValid())
        return {};
    auto* display = displayOf (component);
    const auto window = windowOf (component);
    const auto& format = formatOf (display, window);

    // The window's pixels are 0x00RRGGBB words, as JUCE's ARGB pixels are held in memory.
    const auto argb = opaqueImage.convertedToFormat (juce::Image::ARGB);
    // XCreateImage points straight at these pixels, so data must stay alive until XPutImage has
    // sent them.
    const juce::Image::BitmapData data (argb, juce::Image::BitmapData::readOnly);
    const int w = argb.getWidth(), h = argb.getHeight();

    juce::XWindowSystemUtilities::ScopedXLock lock;
    // The pixmap takes the window's depth so that XCopyArea into that window is allowed.
    const auto pixmap = XCreatePixmap (display, window, (unsigned int) w, (unsigned int) h, (unsigned int) format.depth);
    auto* image = XCreateImage (display, format.visual, (unsigned int) format.depth, ZPixmap, 0, (char*) data.data,
                                (unsigned int) w, (unsigned int) h, 32, data.lineStride);
    if (image == nullptr)
    {
        XFreePixmap (display, pixmap);
        return {};
    }
   #if JUCE_LITTLE_ENDIAN
    // The host's byte order lets the server read each ARGB word as the same number, whatever its
    // own order.
    image->byte_order = LSBFirst;
   #else
    image->byte_order = MSBFirst;
   #endif
    auto gc = XCreateGC (display, pixmap, 0, nullptr);
    XPutImage (display, pixmap, gc, image, 0, 0, 0, 0, (unsigned int) w, (unsigned int) h);
    XFreeGC (display, gc);
    image->data = nullptr;   // the pixels belong to the JUCE image
    // With data cleared, only the XImage structure is freed.
    XDestroyImage (image);
    // The pixmap is freed by ~ServerPicture when the last reference goes.
    return std::make_shared<ServerPicture> (display, window, pixmap, w, h);
}

bool draw (juce::Component& component, const std::vector<Copy>& copies, const juce::RectangleList<int>& clip)
{
    juce::Point<int> origin;
    auto* display = displayOf (component);
    if (display == nullptr || ! placeInWindow (component, origin) || clip.isEmpty())
        return false;
    const auto window = windowOf (component);
    // Every picture is checked before any copy, so a mismatch draws nothing rather than part of a
    // frame; null pictures are skipped.
    for (const auto& copy : copies)
        if (copy.picture != nullptr && ! (copy.picture->display == display && copy.picture->window == window))
            return false;

    std::vector<XRectangle> rectangles;
    for (const auto& r : clip)
    {
        // Example: a rectangle at (10,5) in a component whose origin is (100,40) in the window
        // becomes (110,45), then is cast to X's 16-bit fields.
        const auto in = r + origin;
        rectangles.push_back ({ (short) in.getX(), (short) in.getY(), (unsigned short) in.getWidth(), (unsigned short) in.getHeight() });
    }

    juce::XWindowSystemUtilities::ScopedXLock lock;
    XGCValues values {};
    values.graphics_exposures = False;   // the sources are pictures, never covered
    auto gc = XCreateGC (display, window, GCGraphicsExposures, &values);
    XSetClipRectangles (display, gc, 0, 0, rectangles.data(), (int) rectangles.size(), Unsorted);
    for (const auto& copy : copies)
        if (copy.picture != nullptr)
        {
            // The whole picture is copied to its place, and the clip trims what falls outside.
            const auto at = copy.topLeft + origin;
            XCopyArea (display, copy.picture->pixmap, window, gc, 0, 0, (unsigned int) copy.picture->width,
                       (unsigned int) copy.picture->height, at.x, at.y);
        }
    XFreeGC (display, gc);
    // The copies are sent at once instead of waiting in Xlib's output buffer.
    XFlush (display);
    return true;
}

namespace
{
// Takes away from `area` (in `target`'s coordinates) what `above` and its children draw.
void subtractCover (juce::RectangleList<int>& area, juce::Component& target, juce::Component& above)
{
    // A hidden component covers nothing, and neither do its children.
    if (! above.isVisible())
        return;
    auto* part = dynamic_cast<const PaintsOnlyPart*> (&above);
    // A component that is not a PaintsOnlyPart, or is opaque, takes away its whole bounds; JUCE
    // keeps its children inside them.
    if (part == nullptr || above.isOpaque())
    {
        area.subtract (target.getLocalArea (&above, above.getLocalBounds()));
        return;
    }
    // Otherwise only its own painted part is taken away, and each child is examined in turn.
    area.subtract (target.getLocalArea (&above, part->getOwnPaintedArea()));
    for (auto* child : above.getChildren())
        subtractCover (area, target, *child);
}
} // namespace

juce::RectangleList<int> uncoveredArea (juce::Component& component)
{
    juce::RectangleList<int> area (component.getLocalBounds());
    const juce::Component* node = &component;
    while (auto* parent = node->getParentComponent())
    {
        // Each parent clips the area to its bounds, converted into the component's coordinates.
        area.clipTo (component.getLocalArea (parent, parent->getLocalBounds()));
        // Only siblings after node in child order paint above it; earlier ones lie beneath.
        for (int i = parent->getIndexOfChildComponent (node) + 1; i < parent->getNumChildComponents(); ++i)
            subtractCover (area, component, *parent->getChildComponent (i));
        node = parent;
    }
    return area;
}

juce::Image readBack (juce::Component& component, juce::Rectangle<int> area)
{
    juce::Point<int> origin;
    auto* display = displayOf (component);
    if (display == nullptr || area.isEmpty() || ! placeInWindow (component, origin))
        return {};
    const auto window = windowOf (component);
    // Only the plain RGB layout is decoded below.
    if (! formatOf (display, window).plainRgb)
        return {};

    const auto in = area + origin;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* image = XGetImage (display, window, in.getX(), in.getY(), (unsigned int) in.getWidth(), (unsigned int) in.getHeight(),
                             AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};
    juce::Image result (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    {
        juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                // Example: pixel 0x00336699 gives red 0x33, green 0x66 and blue 0x99, using the
                // layout checked by formatOf.
                const auto pixel = XGetPixel (image, x, y);
                out.setPixelColour (x, y, juce::Colour ((juce::uint8) ((pixel >> 16) & 0xff), (juce::uint8) ((pixel >> 8) & 0xff),
                                                        (juce::uint8) (pixel & 0xff)));
            }
    }
    // The server's pixel buffer is freed only after every pixel has been copied into result.
    XDestroyImage (image);
    return result;
}
} // namespace WindowBlit
