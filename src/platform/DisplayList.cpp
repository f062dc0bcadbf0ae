/*
 * Copies each desktop display's total area, user area and main flag, in the order the desktop
 * reports them.
 */
#include "platform/DisplayList.h"

juce::Array<DisplayInfo> DesktopDisplayList::getDisplays() const
{
    juce::Array<DisplayInfo> result;
    for (auto& d : juce::Desktop::getInstance().getDisplays().displays)
        result.add ({ d.totalArea, d.userArea, d.isMain });
    return result;
}
