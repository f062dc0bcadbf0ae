#include "app/MainComponent.h"
#include "app/PanelPainting.h"
#include "app/SetTime.h"
#include <cmath>

// Everything drawn here comes from the rectangles the layout wrote; painting places nothing.

namespace
{
using Rect = juce::Rectangle<int>;

const juce::Colour accentBlue { 0xff49b6ff };

Rect takeLeft (Rect& r, int n) { return r.removeFromLeft (juce::jmax (n, 0)); }

using PanelPainting::outlineRect;
using PanelPainting::drawMainPanel;

const juce::String wordmark { "Dazod" };
} // namespace

void MainComponent::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff090d12), 0.0f,
                                                       juce::Colour (0xff141b24), (float) H));
    g.fillAll();

    // Most repaints are the meters and the position bar: skip what lies outside the clip.
    if (g.clipRegionIntersects ({ 0, 0, W, juce::jmin (H, 64) }))
        drawHeader (g);

    if (show.isPreShowCheckActive() && ! preShowBannerArea.isEmpty() && g.clipRegionIntersects (preShowBannerArea))
    {
        g.setColour (juce::Colour (0xff6b4100));
        g.fillRoundedRectangle (preShowBannerArea.toFloat(), 7.0f);
        g.setColour (juce::Colour (0xffffb020));
        g.drawRoundedRectangle (outlineRect (preShowBannerArea), 7.0f, 1.0f);
        g.setFont (juce::Font (13.0f, juce::Font::bold));
        g.drawText ("PRE-SHOW CHECK ACTIVE - PLAYED TRACKS WILL REMAIN", preShowBannerArea, juce::Justification::centred);
    }

    drawPanels (g);
}

void MainComponent::drawHeader (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    const int band = juce::jmin (H, 64);

    g.setColour (juce::Colour (0xff0d131a));
    g.fillRect (0, 0, W, band);
    g.setColour (juce::Colour (0xff2f80c9).withAlpha (0.72f));
    g.fillRect (0, juce::jmax (band - 2, 0), W, juce::jmin (band, 2));

    // Wordmark: all letters but the last in white, the last in the accent blue. There is no
    // logo image, so the text starts at the left margin.
    const int textHeight = juce::jmax (juce::jmin (H, 62) - 10, 0);
    int available = juce::jmax (W - 36, 0);
    const int x = 18, y = 5;

    const juce::Font font (27.0f, juce::Font::bold);
    static const int headWidth = juce::roundToInt (std::ceil (font.getStringWidthFloat (wordmark.dropLastCharacters (1))));
    const int head = juce::jmin (headWidth, available);

    g.setFont (font);
    g.setColour (juce::Colours::white.withAlpha (0.96f));
    g.drawText (wordmark.dropLastCharacters (1), x, y, head, textHeight, juce::Justification::centredLeft, false);
    available -= head;
    g.setColour (accentBlue);
    g.drawText (wordmark.getLastCharacters (1), x + head, y, juce::jmin (available, 28), textHeight,
                juce::Justification::centredLeft, false);

    if (headerCaptionArea.isEmpty())
        return;

    auto area = headerCaptionArea;

    if (area.getWidth() > 250)
    {
        g.setColour (juce::Colours::white.withAlpha (0.68f));
        g.setFont (juce::Font (12.5f));
        g.drawFittedText (setlistFiles.getCurrentSetCaption(), takeLeft (area, 150), juce::Justification::centredLeft, 1, 0.68f);
        takeLeft (area, 8);

        if (area.getWidth() > 105)
        {
            juce::String setTime;
            if (playlist.isEmpty())
                setTime = "Set Time: 0:00";
            else if (songAnalysis.isDurationScanRunning() || hasItemsNeedingDurationScan())
                setTime = "Set Time: Calculating...";
            else
            {
                setTime = "Set Time: " + formatSetTime (computeSetTimeSeconds());
                for (const auto& item : playlist)
                    if (item.durationSeconds < 0.0)
                    {
                        setTime << "+";
                        break;
                    }
            }

            g.setColour (accentBlue);
            g.setFont (juce::Font (12.5f, juce::Font::bold));
            g.drawFittedText (setTime, takeLeft (area, 126), juce::Justification::centredLeft, 1, 0.68f);
            takeLeft (area, 8);
        }
    }

    g.setFont (juce::Font (12.5f));
    drawHeaderStatusPill (g, area, "Audio", audioDevices.getAudioStatus(), "Unavailable");
    if (area.getWidth() > 75)
        drawHeaderStatusPill (g, area, "MIDI", midiStatus, "Missing");
}

void MainComponent::drawHeaderStatusPill (juce::Graphics& g, Rect& remaining, const juce::String& label,
                                          int status, const char* missingText)
{
    auto pill = takeLeft (remaining, 128);
    const auto dotArea = takeLeft (pill, 16);

    juce::Colour dot { 0xff66717f };
    juce::String state { "Off" };
    if (status == 1)
    {
        dot = juce::Colour (0xff22c55e);
        state = "Connected";
    }
    else if (status == 2)
    {
        dot = juce::Colour (0xffef4444);
        state = missingText;
    }

    g.setColour (dot);
    g.fillEllipse (juce::Rectangle<float> (9.0f, 9.0f).withCentre (dotArea.toFloat().getCentre()));
    g.setColour (juce::Colours::white.withAlpha (status == 1 ? 0.82f : 0.6f));
    g.drawFittedText (label + ": " + state, pill, juce::Justification::centredLeft, 1, 0.72f);
}

void MainComponent::drawPanels (juce::Graphics& g)
{
    const bool videoDocked = presentation.getVideo() != nullptr && presentation.getVideo()->getParentComponent() == this;
    const auto middleTitle = (! videoDocked || presentation.isSongNotesShown()) ? "SONG NOTES" : "PREVIEW / MEDIA";
    const int grow = showMode ? 4 : 5;
    const auto middleArea = (videoDocked ? presentation.getVideo()->getBounds() : notesPanelArea).expanded (grow);

    // The SETLIST frame is painted by the SetlistPanel.
    if (showMode)
    {
        drawMainPanel (g, middleArea, middleTitle);
        return;
    }

    drawMainPanel (g, middleArea, middleTitle);
    drawMainPanel (g, trackInfoPanelArea, "TRACK INFO");   // its rows and meters: TrackInfoPanel
}
