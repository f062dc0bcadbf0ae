#include <gtest/gtest.h>
#include "support/MainScreenTestAccess.h"
#include "support/Screenshots.h"

// Builds the main screen with a five-song setlist, one song playing, and renders it. With
// DAZOD_SCREENSHOT_DIR set the pictures are saved there as PNGs for a person to look at.

namespace
{
juce::Array<juce::File> makeSineWavs (const juce::File& folder, int count)
{
    juce::Array<juce::File> files;
    const char* const names[] { "Opening Number", "Ballad in G", "Up Tempo Medley", "Crowd Favourite", "Encore" };

    for (int i = 0; i < count; ++i)
    {
        auto file = folder.getChildFile (juce::String (names[i % 5]) + ".wav");
        juce::AudioBuffer<float> buffer (2, 4410);
        for (int s = 0; s < buffer.getNumSamples(); ++s)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, s, 0.25f * std::sin (2.0f * juce::MathConstants<float>::pi * 440.0f * (float) s / 44100.0f));

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file),
                                                                               44100.0, 2, 16, {}, 0));
        EXPECT_NE (writer, nullptr);
        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        files.add (file);
    }
    return files;
}

class MainScreenScreenshot : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (folder.getFile().createDirectory()); }

    juce::TemporaryFile folder;
};

// Visible children with a size, and inside the panels their visible children; the drop
// hint deliberately lies over the list, and a panel holds its own controls.
void collectShown (juce::Component& parent, const std::vector<juce::Component*>& panels, juce::Array<juce::Component*>& shown)
{
    for (auto* child : parent.getChildren())
        if (child->isVisible() && ! child->getBounds().isEmpty())
        {
            shown.add (child);
            if (std::find (panels.begin(), panels.end(), child) != panels.end())
                collectShown (*child, panels, shown);
        }
}

void expectNoOverlapsAndNothingOutside (MainComponent& main, MainScreenTestAccess& access, const juce::String& what)
{
    const juce::Component* hint = &main.getSetlistPanel().dropHintLabel;
    const juce::Component* list = &main.getSetlistPanel().playlistBox;
    juce::Array<juce::Component*> shown;
    collectShown (main, access.panels(), shown);
    const auto onScreen = [&main] (juce::Component* c) { return main.getLocalArea (c->getParentComponent(), c->getBounds()); };

    for (int i = 0; i < shown.size(); ++i)
    {
        EXPECT_TRUE (main.getLocalBounds().contains (onScreen (shown[i])))
            << what << ": " << shown[i]->getName() << " at " << onScreen (shown[i]).toString();

        for (int j = i + 1; j < shown.size(); ++j)
        {
            const bool hintOverList = (shown[i] == hint && shown[j] == list) || (shown[j] == hint && shown[i] == list);
            const bool panelAndItsControl = shown[i]->isParentOf (shown[j]) || shown[j]->isParentOf (shown[i]);
            if (! hintOverList && ! panelAndItsControl)
                EXPECT_FALSE (onScreen (shown[i]).intersects (onScreen (shown[j])))
                    << what << ": " << shown[i]->getName() << " " << onScreen (shown[i]).toString()
                    << " overlaps " << shown[j]->getName() << " " << onScreen (shown[j]).toString();
        }
    }
}

TEST_F (MainScreenScreenshot, FiveSongSetlistOnePlaying)
{
    MainComponent main;
    MainScreenTestAccess access (main);
    access.loadSetlist (makeSineWavs (folder.getFile(), 5));
    access.showPlaying (1);


    for (auto [w, h] : { std::pair { 1920, 1080 }, std::pair { 1100, 750 } })
        for (int tab : { 0, 1 })
        {
            main.setSize (w, h);
            access.selectTab (tab);
            const auto what = juce::String (w) + "x" + juce::String (h) + (tab == 0 ? "-track" : "-midi");

            expectNoOverlapsAndNothingOutside (main, access, what);

            const auto image = main.createComponentSnapshot (main.getLocalBounds(), true, 1.0f);
            ASSERT_EQ (image.getWidth(), w);
            ASSERT_EQ (image.getHeight(), h);
            // The header band and the played part of the position bar are drawn.
            EXPECT_EQ (image.getPixelAt (w / 2, 4), juce::Colour (0xff0d131a)) << what;
            EXPECT_NE (image.getPixelAt (100, h - 28), juce::Colour (0xff1b2530)) << what;

            saveScreenshotIfAsked (image, "main-screen-" + what);
        }
}
} // namespace
