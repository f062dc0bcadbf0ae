#pragma once

#include "common/JuceHeaders.h"

#include <memory>
#include <vector>

// Puts opaque pictures straight into a component's window through the window system, for a
// picture that moves every frame: each picture is handed to the window system once, and a frame
// only asks it to copy them to their new places, instead of the window rendering the whole area
// again and sending it over. Where that cannot be done (another window system, a scaled display,
// a transformed component, a window whose pixel format is not plain 8-bit RGB) `canDrawInto`
// says no and the caller repaints as usual. Message thread.
namespace WindowBlit
{
// A picture held by the window system for one window; released with its last reference.
class ServerPicture;
using ServerPictureRef = std::shared_ptr<ServerPicture>;

bool canDrawInto (juce::Component& component);

// Hands an opaque image to the window system for the component's window; null where it
// cannot be held.
ServerPictureRef upload (juce::Component& component, const juce::Image& opaqueImage);

// Whether the picture was made for the component's window (a window made again, or the
// component moved to another, needs the picture handed over again).
bool isFor (const ServerPicture& picture, juce::Component& component);

struct Copy
{
    const ServerPicture* picture = nullptr;
    juce::Point<int> topLeft;   // where the picture's top left goes, in component coordinates
};

// Copies the pictures to their places in the component's window, only inside `clip` (component
// coordinates), and sends the copies on at once. False when nothing could be drawn (also when a
// picture was made for another window).
bool draw (juce::Component& component, const std::vector<Copy>& copies, const juce::RectangleList<int>& clip);

// A see-through component laid over others that paints only part of its bounds itself (its
// children aside): outside that part, what lies beneath it can still be drawn straight to the
// window.
class PaintsOnlyPart
{
public:
    virtual ~PaintsOnlyPart() = default;
    // Where its own paint can draw, in its own coordinates.
    virtual juce::Rectangle<int> getOwnPaintedArea() const = 0;
};

// The part of the component that no other component of its window covers (those above it in
// their parents' order, their children included) and that its parents do not clip away, in its
// own coordinates.
juce::RectangleList<int> uncoveredArea (juce::Component& component);

// What the screen shows of the component's area (component coordinates), read back from its
// window; invalid where it cannot be read. For tests and screenshots of what really reached the
// screen.
juce::Image readBack (juce::Component& component, juce::Rectangle<int> area);
} // namespace WindowBlit
