/*
 * Builds the header logo from the embedded PNG. The fixed crop is intersected with the logo's
 * bounds; each pixel whose brightest channel is above 125 becomes accent blue with an alpha that
 * rises three steps per level; a white triangle is filled over the result. getHeaderLogoImage
 * keeps the result in a function-local static, so the work runs once.
 */
#include "app/HeaderLogo.h"

#include "app/LogoData.h"

juce::Image createHeaderLogoImage (const juce::Image& logo)
{
    if (! logo.isValid())
        return {};

    // A logo smaller than the crop gives a smaller glow. No overlap at all gives an invalid image.
    const auto crop = juce::Rectangle<int> (170, 145, 700, 415).getIntersection (logo.getBounds());
    if (crop.isEmpty())
        return {};

    juce::Image glow (juce::Image::ARGB, crop.getWidth(), crop.getHeight(), true);
    {
        auto sourceImage = logo;   // shares the pixels; BitmapData takes a non-const image
        const juce::Image::BitmapData source (sourceImage, crop.getX(), crop.getY(), crop.getWidth(), crop.getHeight(),
                                              juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData target (glow, juce::Image::BitmapData::writeOnly);
        const juce::Colour blue (0xff49b6ff);

        for (int y = 0; y < crop.getHeight(); ++y)
            for (int x = 0; x < crop.getWidth(); ++x)
            {
                const auto c = source.getPixelColour (x, y);
                // For example, a brightest channel of 200 gives v = 225 and alpha 225/255, and 210
                // or more is fully opaque. A value of 125 or less leaves the pixel as the glow's
                // cleared transparent colour.
                const int v = 3 * (juce::jmax (c.getRed(), c.getGreen(), c.getBlue()) - 125);
                if (v > 0)
                    target.setPixelColour (x, y, blue.withAlpha ((float) juce::jmin (v, 255) / 255.0f));
            }
    }

    const auto w = (float) glow.getWidth(), h = (float) glow.getHeight();
    juce::Path triangle;
    // The corners are fractions of the glow's size, so the triangle scales with whatever crop was
    // taken.
    triangle.addTriangle (0.395f * w, 0.185f * h, 0.395f * w, 0.815f * h, 0.675f * w, 0.5f * h);
    juce::Graphics g (glow);
    g.setColour (juce::Colours::white.withAlpha (0.98f));
    g.fillPath (triangle);
    return glow;
}

juce::Image createHeaderLogoImage()
{
    return createHeaderLogoImage (juce::ImageFileFormat::loadFrom (embeddedLogoPng, (size_t) embeddedLogoPngSize));
}

const juce::Image& getHeaderLogoImage()
{
    static const juce::Image image = createHeaderLogoImage();
    return image;
}
