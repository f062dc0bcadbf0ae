/*
 * Looks up the SVG files embedded at build time by exact name and turns them into juce drawables.
 * Strokes and unstyled fills are forced to white, so buttons can later recolour an icon by
 * replacing white. The hand-written pen icon goes through the same parse step.
 */
#include "ui/Icons.h"
#include "ui/IconData.h"

namespace
{
// Our own drawing: a base line and a slanted pen.
constexpr const char* songNotesPenSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"white\""
    " stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\">"
    "<path d=\"M12 20h9\"/><path d=\"M16 4l4 4L8 20H4v-4z\"/></svg>";

std::unique_ptr<juce::Drawable> drawableFromSvgText (const juce::String& svgText)
{
    auto xml = juce::parseXML (svgText);
    // Text that is not XML gives null rather than an empty drawable.
    if (xml == nullptr)
        return {};

    auto drawable = juce::Drawable::createFromSVG (*xml);
    if (drawable != nullptr)
        drawable->replaceColour (juce::Colours::black, juce::Colours::white); // unstyled paths
    return drawable;
}
} // namespace

IconSvgData getIconSvgData (const juce::String& fileName)
{
    // A linear scan in table order; the first exact, case-sensitive match wins.
    for (int i = 0; i < numEmbeddedIconFiles; ++i)
        if (fileName == embeddedIconFiles[i].name)
            return { embeddedIconFiles[i].data, embeddedIconFiles[i].size };

    return {};
}

std::unique_ptr<juce::Drawable> createIconDrawable (const juce::String& fileName)
{
    const auto svg = getIconSvgData (fileName);
    // Unknown names give null before any parsing.
    if (svg.data == nullptr)
        return {};

    // Lucide strokes with currentColor, which the SVG parser cannot resolve.
    const auto text = juce::String::fromUTF8 (svg.data, svg.size).replace ("currentColor", "white");
    return drawableFromSvgText (text);
}

std::unique_ptr<juce::Drawable> createSongNotesIconDrawable()
{
    return drawableFromSvgText (songNotesPenSvg);
}

juce::String getIconSetLicenceText()
{
    // Built from the stored byte count rather than by reading up to the terminator.
    return juce::String::fromUTF8 (iconSetLicenceText, iconSetLicenceTextSize);
}
