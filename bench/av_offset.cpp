// Prints how far the picture is from the sound: picture time minus heard time, in milliseconds,
// for a WAV song with its CDG picture (the picture follows the transport) and for an MP4 video
// (the picture follows the video's own clock), at key 0 / tempo 100 % and key +3 / tempo 80 %.
//
// Heard time: the sound carries markers (tone bursts) at known media times; each is found in the
// rendered output, which gives the media time of the sound leaving the key and tempo stage.
// Picture time: the media time the picture was last asked to show, read after each block and the
// timer ticks that fall into it, against the heard time at the middle of that block. Blocks are
// rendered at the pace of a device, so the read-ahead and the decoder keep up as they would.
// Run it under a display (xvfb-run): the main component makes its video component.
#include "app/MainComponent.h"
#include "PrivateHome.h"
#include "FfmpegBenchmark.h"
#include "support/PlaybackHarness.h"
#include "support/ToneBursts.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr double rate = PlaybackHarness::rate;
constexpr int block = PlaybackHarness::block;
const double markerTimes[] = { 1.0, 1.5, 2.0, 2.5, 3.0 };
constexpr double mediaSeconds = 4.0;

// A 1 kHz burst under a Gaussian of 3 ms at each marker time, silence between.
bool writeMarkerWav (const juce::File& file)
{
    juce::AudioBuffer<float> audio (2, (int) (rate * mediaSeconds));
    audio.clear();
    for (const double at : markerTimes)
        for (int i = (int) ((at - 0.02) * rate); i < (int) ((at + 0.02) * rate); ++i)
        {
            const double t = i / rate - at;
            const float s = (float) (0.8 * std::exp (-t * t / (2.0 * 0.003 * 0.003)) * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * t));
            audio.setSample (0, i, s);
            audio.setSample (1, i, s);
        }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 24, {}, 0));
    return w != nullptr && w->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

// A CDG stream that loads a palette and fills the screen every tenth of a second.
juce::MemoryBlock cdgBytes (int seconds)
{
    juce::MemoryBlock data;
    for (int tenth = 0; tenth < seconds * 10; ++tenth)
        for (int p = 0; p < 30; ++p)
        {
            uint8_t packet[24] = {};
            if (p < 2)
            {
                packet[0] = 0x09;
                packet[1] = (uint8_t) (p == 0 ? 1 : 30); // memory preset, then palette
                packet[4] = (uint8_t) (tenth % 16);
                for (int i = 0; p == 1 && i < 16; ++i)
                    packet[4 + i] = (uint8_t) ((tenth * 7 + i) & 0x3f);
            }
            data.append (packet, sizeof (packet));
        }
    return data;
}

struct Offsets
{
    std::vector<double> ms; // one per marker found
    bool ok = false;
};

Offsets measure (PlaybackHarness& h, const juce::File& media, const juce::File& picture, int key, int tempoPercent)
{
    Offsets result;
    h.mc->getServices().setlistModel.clear();
    h.addSong (media);
    h.giveSong (0, [&] (PlaylistItem& song)
    {
        song.cdgPath = picture;
        song.keyShift = key;
        song.tempoPercent = tempoPercent;
    });
    h.play (0);
    if (! h.mc->getServices().showPlayer.isPlaying())
        return result;

    auto* video = h.mc->getServices().presentation.getVideo();
    const double tempo = tempoPercent / 100.0;
    const int blocks = (int) ((markerTimes[4] / tempo + 0.5) * rate / block);
    std::vector<float> out;
    std::vector<double> pictureTimes;
    const auto ticks = (juce::uint32) std::lround (1000.0 * block / rate);

    juce::Thread::sleep (300); // the read-ahead and the decoder fill, as before a device's first block
    const double start = juce::Time::getMillisecondCounterHiRes();
    for (int k = 0; k < blocks; ++k)
    {
        // At the device's pace.
        const double due = start + 1000.0 * k * block / rate;
        while (juce::Time::getMillisecondCounterHiRes() < due)
            juce::Thread::sleep (1);

        const auto b = h.renderBlock();
        out.insert (out.end(), b.getReadPointer (0), b.getReadPointer (0) + block);
        for (juce::uint32 i = 0; i < ticks; ++i)
        {
            h.clock->advance (1);
            h.mc->timerCallback();
        }
        pictureTimes.push_back (video != nullptr ? video->getPictureTimeSeconds() : -1.0);
    }

    const double latency = 0.12;
    for (const double at : markerTimes)
    {
        const int expected = (int) ((at / tempo + latency) * rate);
        const int heardAt = testsupport::burstCentre (out, expected - (int) (0.1 * rate), expected + (int) (0.1 * rate), rate);
        if (heardAt < 0)
            continue;

        // Block k holds output samples [k * block, (k + 1) * block); its middle is heard when the
        // sound at heardAt is heard, plus the distance between them in media time.
        const int k = heardAt / block;
        if (k >= (int) pictureTimes.size())
            continue;
        const double heard = at + ((k + 0.5) * block - heardAt) / rate * tempo;
        result.ms.push_back (1000.0 * (pictureTimes[(size_t) k] - heard));
    }

    result.ok = result.ms.size() == std::size (markerTimes);
    return result;
}

void print (const char* what, const Offsets& o)
{
    if (o.ms.empty())
    {
        std::printf ("  %-44s no marker found\n", what);
        return;
    }
    double sum = 0.0, worst = 0.0;
    juce::String each;
    for (const double v : o.ms)
    {
        sum += v;
        if (std::abs (v) > std::abs (worst))
            worst = v;
        each << juce::String (v, 1) << " ";
    }
    std::printf ("  %-44s mean %+6.1f ms, worst %+6.1f ms  (markers: %s)%s\n", what, sum / (double) o.ms.size(), worst,
                 each.trimEnd().toRawUTF8(), o.ok ? "" : "  [some markers not found]");
}
} // namespace

int main()
{
    const PrivateHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;

    struct Setting { int key; int tempoPercent; };
    const Setting settings[] = { { 0, 100 }, { 3, 80 } };

    std::printf ("A/V offset: picture time minus heard time, %.0f Hz, %d-sample blocks, %d markers each;\n"
                 "one frame at 30 frames a second is 33.3 ms (a block is %.1f ms, the granularity of the figures)\n",
                 rate, block, (int) std::size (markerTimes), 1000.0 * block / rate);
    {
        PlaybackHarness h;
        const auto wav = h.dir.getChildFile ("markers.wav");
        const auto cdg = h.dir.getChildFile ("markers.cdg");
        const auto bytes = cdgBytes ((int) mediaSeconds);
        const auto mp4 = h.dir.getChildFile ("markers.mp4");
        if (! writeMarkerWav (wav) || ! cdg.replaceWithData (bytes.getData(), bytes.getSize()))
        {
            std::printf ("could not write the media\n");
            return 1;
        }

        for (const auto s : settings)
        {
            const auto label = juce::String ("WAV + CDG picture, key ") + (s.key > 0 ? "+" : "") + juce::String (s.key)
                             + ", tempo " + juce::String (s.tempoPercent) + " %";
            print (label.toRawUTF8(), measure (h, wav, cdg, s.key, s.tempoPercent));
        }

        const bool video = runFfmpeg ({ "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30:duration=" + juce::String (mediaSeconds),
                                        "-i", wav.getFullPathName(), "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "15",
                                        "-c:a", "aac", "-b:a", "192k", "-ar", "48000", "-shortest",
                                        "file:" + mp4.getFullPathName() });
        for (const auto s : settings)
        {
            const auto label = juce::String ("MP4 video (30 fps, AAC), key ") + (s.key > 0 ? "+" : "") + juce::String (s.key)
                             + ", tempo " + juce::String (s.tempoPercent) + " %";
            if (video)
                print (label.toRawUTF8(), measure (h, mp4, {}, s.key, s.tempoPercent));
            else
                std::printf ("  %-44s skipped: the ffmpeg program could not make the video\n", label.toRawUTF8());
        }
    }
    return 0;
}
