// Prints the message thread's CPU use while a song's lyrics are presented: the main screen at
// 1920 x 1080 in Show Mode with the song notes open and scrolling, and the performer's lyrics
// window Full on a second display, scrolling too (the 1 ms main timer runs the scroll and the
// presentation step, the drawer its 30 Hz timer). Next to it the same song played with the
// notes closed and the presentation off, and the cost of one presentation step by itself.
// Each case also gives the X server's CPU over the same stretch (read from /proc of the Xvfb
// serving the display), and the message thread once more with its loop blocking between events
// as the application's does. Run under a display (xvfb-run). The audio callback runs on a thread of its own, paced like a
// 48 kHz device.
#include "common/DazodFolders.h"
#include "app/MainComponent.h"
#include "lyrics/LyricsScroll.h"
#include "BenchMedia.h"
#include "MessageThreadLoad.h"
#include "PrivateHome.h"
#include "support/BareXServer.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <fstream>
#include <string>
#include <unistd.h>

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

// The X server's CPU time so far, in seconds, when it is an Xvfb on this machine serving our
// display (its /proc entry is readable); negative when it cannot be read.
double xServerCpuSeconds()
{
    static const int pid = []
    {
        const auto display = juce::String (std::getenv ("DISPLAY")).upToFirstOccurrenceOf (".", false, false);
        if (! display.startsWithChar (':'))
            return -1;
        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
        {
            const auto name = entry.getFile().getFileName();
            if (! name.containsOnly ("0123456789"))
                continue;
            // Files under /proc report no size: read them to their end.
            std::ifstream in (entry.getFile().getChildFile ("cmdline").getFullPathName().toStdString(), std::ios::binary);
            juce::StringArray args;
            for (std::string arg; std::getline (in, arg, '\0');)
                args.add (arg);
            if (args.size() > 1 && args[0].endsWith ("Xvfb") && args.contains (display))
                return name.getIntValue();
        }
        return -1;
    }();
    if (pid <= 0)
        return -1.0;
    std::ifstream in ("/proc/" + std::to_string (pid) + "/stat");
    std::string text;
    std::getline (in, text);
    const juce::String stat (text);
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {});
    if (fields.size() < 13)
        return -1.0;
    return (fields[11].getDoubleValue() + fields[12].getDoubleValue()) / (double) sysconf (_SC_CLK_TCK);
}

struct Figures
{
    double percent = 0.0, applicationLoopPercent = 0.0, stepMicroseconds = 0.0, xServerPercent = -1.0;
    // How fast the words move in whole pixels: at most this many frames a second show a change.
    double notesPixelsPerSecond = 0.0, windowPixelsPerSecond = 0.0;
};

Figures measure (const juce::File& file, bool notes, bool lyricsWindow, int seconds, int speedPercent = 100)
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
    presentation.setLyricsPresentationMode (lyricsWindow ? PresentationMode::full : PresentationMode::disabled);

    mc->prepareToPlay (block, rate);
    juce::BigInteger two;
    two.setRange (0, 2, true);
    mc->getServices().audioDevices.setEnabledOutputChannels (2, two);

    PlaylistItem item;
    item.path = file;
    item.notes = lyrics();
    item.lyricsScrollEnabled = true;
    item.lyricsScrollSpeedPercent = speedPercent;
    mc->getServices().setlistModel.addSong (item);
    mc->getPlaylistBox().updateContent();
    mc->getPlaylistBox().selectRow (0);
    mc->setShowMode (true);
    if (notes)
        mc->getTransportBar().songNotesButton.onClick();
    mc->startPlaylistItem();

    auto audio = std::make_unique<PacedAudioThread> ([mc] (const juce::AudioSourceChannelInfo& info) { mc->getNextAudioBlock (info); }, block, rate);

    juce::MessageManager::getInstance()->runDispatchLoopUntil (500); // settle
    auto& notesEditor = mc->getMiddlePanel().songNotes.songNotesEditor;
    const auto windowViewY = [&presentation]
    {
        auto* w = presentation.getFloatingLyricsWindow();
        return w != nullptr ? lyricsViewY (w->getEditor()) : 0;
    };
    const int notesY0 = lyricsViewY (notesEditor), windowY0 = windowViewY();
    const double x0 = xServerCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    figures.percent = messageThreadPercentOver (seconds * 1000);
    const double x1 = xServerCpuSeconds();
    const double wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
    if (x0 >= 0.0 && x1 >= 0.0)
        figures.xServerPercent = 100.0 * (x1 - x0) / wall;
    figures.notesPixelsPerSecond = (lyricsViewY (notesEditor) - notesY0) / wall;
    figures.windowPixelsPerSecond = (windowViewY() - windowY0) / wall;
    figures.applicationLoopPercent = messageThreadPercentAsApplicationOver (seconds * 1000);

    if (presenting)
    {
        // One main-timer step of the notes and the presentation, by itself.
        constexpr int steps = 20000;
        const double s0 = threadCpuSeconds();
        for (int i = 0; i < steps; ++i)
        {
            mc->getServices().presentation.updateLyricsAutoScroll();
            mc->getServices().presentation.updateLyricsPresentation();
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

int main (int argc, char** argv)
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

    // One case alone (for a profiler): plain, notes, window or both.
    const juce::String only = argc > 1 ? argv[1] : "";
    const auto run = [&] (const char* name, bool notes, bool lyricsWindow)
    { return only.isEmpty() || only == name ? measure (file, notes, lyricsWindow, seconds) : Figures {}; };
    const auto plain = run ("plain", false, false);
    const auto notes = run ("notes", true, false);
    const auto window = run ("window", false, true);
    const auto presenting = run ("both", true, true);
    // The bench's song scrolls its 96 lines in 40 s; at a quarter of that pace (as the same words
    // would over a 160 s song) the words move less than a pixel in most frames.
    const auto songPace = only.isEmpty() || only == "pace" ? measure (file, true, true, seconds, 25) : Figures {};
    dir.deleteRecursively();

    const auto xServer = [] (const Figures& f)
    { return f.xServerPercent >= 0.0 ? juce::String::formatted ("X server %5.2f %%", f.xServerPercent) : juce::String ("X server not readable"); };
    std::printf ("lyrics presentation, message thread over %d s of playback each (goal: both scrolling <= 10 %%):\n", seconds);
    std::printf ("  notes closed, presentation off:                    %5.2f %% of one core   (%s)\n", plain.percent, xServer (plain).toRawUTF8());
    std::printf ("  notes scrolling, presentation off:                 %5.2f %% of one core   (%s)\n", notes.percent, xServer (notes).toRawUTF8());
    std::printf ("  notes closed, lyrics window Full and scrolling:    %5.2f %% of one core   (%s)\n", window.percent, xServer (window).toRawUTF8());
    std::printf ("  notes scrolling, lyrics window Full and scrolling: %5.2f %% of one core   (%s)  goal <= 10 %%\n", presenting.percent, xServer (presenting).toRawUTF8());
    std::printf ("  both scrolling at a quarter of the pace (speed 25 %%): %5.2f %% of one core   (%s)\n", songPace.percent, xServer (songPace).toRawUTF8());
    std::printf ("  the same, the loop blocking as the application's does (no 1 ms wake-ups):\n");
    std::printf ("    %.2f %% / %.2f %% / %.2f %% / %.2f %% / at a quarter of the pace %.2f %% of one core\n", plain.applicationLoopPercent,
                 notes.applicationLoopPercent, window.applicationLoopPercent, presenting.applicationLoopPercent, songPace.applicationLoopPercent);
    std::printf ("  one scroll and presentation step:                  %.1f us\n", presenting.stepMicroseconds);
    std::printf ("  the words move (whole pixels a second, so at most that many frames a second change): notes %.0f, lyrics window %.0f;\n"
                 "    at a quarter of the pace: notes %.0f, lyrics window %.0f\n",
                 presenting.notesPixelsPerSecond, presenting.windowPixelsPerSecond, songPace.notesPixelsPerSecond, songPace.windowPixelsPerSecond);
    std::printf ("  (the X server's share is read from /proc of the Xvfb serving $DISPLAY; on another server it is not readable)\n");
    return 0;
}
