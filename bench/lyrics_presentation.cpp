// Prints the message thread's CPU use while a song's lyrics are presented: the main screen at
// 1920 x 1080 in Show Mode with the song notes open and scrolling, and the performer's lyrics
// window Full on a second display, scrolling too (the 1 ms main timer runs the scroll and the
// presentation step, the drawer its 30 Hz timer). Next to it the same song played with the
// notes closed and the presentation off, and the cost of one presentation step by itself.
// Run under a display (xvfb-run). The audio callback runs on a thread of its own, paced like a
// 48 kHz device.
#include "common/DazodFolders.h"
#include "app/MainComponent.h"
#include "BenchMedia.h"
#include "MessageThreadLoad.h"
#include "PrivateHome.h"
#include "support/BareXServer.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace
{

juce::String lyrics()
{
    juce::String text;
    for (int verse = 1; verse <= 16; ++verse)
    {
        text << "[Verse " << verse << "]\n";
        for (int line = 1; line <= 4; ++line)
            text << "Line " << line << " of verse " << verse << ", sung over the band\n";
        text << "\n";
    }
    return text;
}

struct Figures
{
    double percent = 0.0, stepMicroseconds = 0.0;
};

Figures measure (const juce::File& file, bool notes, bool lyricsWindow, int seconds)
{
    const bool presenting = notes || lyricsWindow;
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    Figures figures;

    auto* mc = new MainComponent();
    juce::DocumentWindow window ("Dazod bench", juce::Colours::black, 0);
    window.setUsingNativeTitleBar (false);
    window.setContentOwned (mc, false);
    window.setBounds (0, 0, 1920, 1080);
    window.setVisible (true);

    auto& presentation = mc->getServices().presentation;
    juce::Array<DisplayInfo> displays;
    for (int i = 0; i < 2; ++i)
    {
        const juce::Rectangle<int> area (i * 1920, 0, 1920, 1080);
        displays.add ({ area, area, i == 0 });
    }
    presentation.setDisplayList (std::make_unique<FixedDisplayList> (displays));
    presentation.setLyricsOutputDisplayIndex (1);
    presentation.setLyricsPresentationMode (lyricsWindow ? 2 : 0);

    mc->prepareToPlay (block, rate);
    juce::BigInteger two;
    two.setRange (0, 2, true);
    mc->setEnabledOutputChannels (2, two);

    PlaylistItem item;
    item.path = file;
    item.notes = lyrics();
    item.lyricsScrollEnabled = true;
    item.lyricsScrollSpeedPercent = 100;
    mc->getPlaylist().add (item);
    mc->getPlaylistBox().updateContent();
    mc->getPlaylistBox().selectRow (0);
    mc->setShowMode (true);
    if (notes)
        mc->getTransportBar().songNotesButton.onClick();
    mc->startPlaylistItem();

    auto audio = std::make_unique<PacedAudioThread> ([mc] (const juce::AudioSourceChannelInfo& info) { mc->getNextAudioBlock (info); }, block, rate);

    juce::MessageManager::getInstance()->runDispatchLoopUntil (500); // settle
    figures.percent = messageThreadPercentOver (seconds * 1000);

    if (presenting)
    {
        // One main-timer step of the notes and the presentation, by itself.
        constexpr int steps = 20000;
        const double s0 = threadCpuSeconds();
        for (int i = 0; i < steps; ++i)
        {
            mc->updateLyricsAutoScroll();
            mc->updateLyricsPresentation();
        }
        figures.stepMicroseconds = 1.0e6 * (threadCpuSeconds() - s0) / steps;
        const auto* w = presentation.getFloatingLyricsWindow();
        if (lyricsWindow && (w == nullptr || ! w->isVisible()))
            std::printf ("  (the lyrics window was not shown)\n");
    }

    mc->stopPlayback();
    audio.reset();
    return figures;
}
} // namespace

int main()
{
    const PrivateHome home;
    if (! prepareBareXServer())
    {
        std::printf ("lyrics presentation: needs a display (run under xvfb-run)\n");
        return 1;
    }
    juce::ScopedJuceInitialiser_GUI juceInit;
    ::setenv ("JACK_DEFAULT_SERVER", "dazod-bench-no-server", 1);

    constexpr int seconds = 10;
    auto dir = DazodFolders::createPrivateTemporaryFolder ("dazod-bench");
    auto file = dir.getChildFile ("song.wav");
    writeSineWav (file, 48000.0, seconds + 30, 0.5f);

    const auto plain = measure (file, false, false, seconds);
    const auto notes = measure (file, true, false, seconds);
    const auto window = measure (file, false, true, seconds);
    const auto presenting = measure (file, true, true, seconds);
    dir.deleteRecursively();

    std::printf ("lyrics presentation, message thread over %d s of playback each:\n", seconds);
    std::printf ("  notes closed, presentation off:                    %.2f %% of one core\n", plain.percent);
    std::printf ("  notes scrolling, presentation off:                 %.2f %% of one core\n", notes.percent);
    std::printf ("  notes closed, lyrics window Full and scrolling:    %.2f %% of one core\n", window.percent);
    std::printf ("  notes scrolling, lyrics window Full and scrolling: %.2f %% of one core\n", presenting.percent);
    std::printf ("  one scroll and presentation step:                  %.1f us\n", presenting.stepMicroseconds);
    return 0;
}
