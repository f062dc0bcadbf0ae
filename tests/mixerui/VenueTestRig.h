#pragma once

#include <gtest/gtest.h>

#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/MixerWindowTestRig.h"
#include "settings/AppSettings.h"
#include "song/PlaylistItem.h"
#include "song/SongStateTransfer.h"
#include "support/AudioFileWriter.h"
#include "support/ManualClock.h"
#include "support/MediaFixtures.h"
#include "support/ModalDialogs.h"
#include "support/RecordingMidiBackend.h"
#include "support/ReplayAudioDevice.h"

#include <cmath>
#include <random>

// A mixer window on a Replay device, a hand-moved clock, a settings file of its own and
// callbacks that record what the window hands back; and the room recordings it listens to.
namespace venuetest
{
// A room heard through the measurement mic on device input 3 of an eight-channel interface:
// noise at -70 dBFS and claps of white noise at -6 dBFS falling 60 dB per RT seconds. Input 1
// carries a loud tone, so a window listening to the wrong channel hears claps everywhere. From
// noiseStepAt on (when not negative) the noise stands at -20 dBFS: a fan switched on.
inline juce::File makeRoomWav (const juce::File& folder, const std::vector<std::pair<double, double>>& claps, double seconds = 25.0,
                        bool silent = false, double noiseStepAt = -1.0)
{
    const double fs = ReplayStudio::sampleRate;
    const int n = (int) (seconds * fs);
    juce::AudioBuffer<float> audio (8, n);
    audio.clear();
    std::mt19937 random (5);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / fs;
        audio.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * t));
        if (silent)
            continue;
        double power = noiseStepAt >= 0.0 && t >= noiseStepAt ? 0.01 : std::pow (10.0, -7.0);
        for (const auto& [at, rt] : claps)
            if (t >= at && t < at + 4.0)
                power += std::pow (10.0, (-6.0 - 60.0 * (t - at) / rt) / 10.0);
        audio.setSample (2, i, (float) (std::sqrt (3.0 * power) * uniform (random)));
    }
    auto file = folder.getChildFile ("room-" + juce::String (juce::Random::getSystemRandom().nextInt()) + ".wav");
    juce::WavAudioFormat wav;
    EXPECT_TRUE (writeAudioFile (file, wav, audio, fs, 24));
    return file;
}

inline std::vector<std::pair<double, double>> threeClaps (double rt) { return { { 2.5, rt }, { 5.5, rt }, { 8.5, rt } }; }

struct VenueRig
{
    VenueRig()
    {
        auto options = makeSettingsStoreOptions();
        options.folderName = folder.getFolder().getChildFile ("settings").getFullPathName();
        properties.setStorageParameters (options);
        liveSpace.measurementInputChannel = 3;
    }

    // Settings that cannot be written: their folder would have to be made inside a file.
    void makeSettingsUnwritable()
    {
        const auto blocker = folder.getFolder().getChildFile ("blocker");
        blocker.replaceWithText ("not a folder");
        auto options = makeSettingsStoreOptions();
        options.folderName = blocker.getChildFile ("settings").getFullPathName();
        properties.setStorageParameters (options);
    }

    std::unique_ptr<ExternalMixerSetupWindow> make (DazodExternalMixerKind kind = DazodExternalMixerKind::none)
    {
        auto song = songState;
        song.kind = kind;
        MixerWindowServices services;
        services.clock = &clock;
        services.midiBackend = &midi;
        MixerSession::Opening windowOpening;
        windowOpening.song = song;
        windowOpening.settings = global;
        windowOpening.analysis = DazodExternalMixerAnalysis();
        windowOpening.sourceNames = juce::StringArray { "Backing Track" };
        windowOpening.liveSpace = liveSpace;
        MixerWindowCallbacks windowCallbacks;
        windowCallbacks.onLiveSpaceChanged = [this] (const DazodLiveSpaceSettings& s)
        {
            ++liveSpaceWrites;
            stored = s;
            return saveLiveSpaceSettings (properties, s);
        };
        windowCallbacks.commitSongState = [this] (const DazodExternalMixerSongState& s, const DazodExternalMixerGlobalSettings&, bool sendToMixer)
        {
            ++commits;
            committed = s;
            EXPECT_FALSE (sendToMixer);
            return commitResult;
        };
        auto window = std::make_unique<ExternalMixerSetupWindow> (std::move (windowOpening), std::move (windowCallbacks), &replay.devices, services);
        window->setProgrammePlayingCheck ([this] { return playing; });
        return window;
    }

    // Presses CALIBRATE VENUE and answers the microphone chooser (1 = USE THIS INPUT).
    void pressCalibrate (ExternalMixerSetupWindow& w, int answer = 1)
    {
        juce::MessageManager::callAsync ([this, answer]
        {
            if (auto* dialog = openDialog())
            {
                chooserTitle = dialog->getName();
                if (auto* box = dialog->getComboBoxComponent ("vocalAudioInput"))
                    chooserChoice = box->getText();
                dialog->exitModalState (answer);
            }
        });
        pressedAtMs = clock.now();
        static_cast<juce::Button*> (w.getControl (MixerControl::calibrateVenueButton))->onClick();
        // An answer that found no dialog goes now, not into the next one.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    // The window timer at 15 Hz on the hand-moved clock, the device playing up to each tick,
    // until the calibration ends or the time is up.
    void runCalibration (ExternalMixerSetupWindow& w, double seconds)
    {
        const auto start = clock.now();
        for (int tick = 1; tick <= (int) (seconds * 15.0); ++tick)
        {
            const auto now = start + (juce::uint32) std::llround (tick * 1000.0 / 15.0);
            // The device opened as the button was pressed and has played since.
            if (auto* device = replay.device())
                device->pumpUntil ((juce::int64) (now - pressedAtMs) * (juce::int64) ReplayStudio::sampleRate / 1000);
            clock.set (now);
            w.runTimerTick();
            if (! w.getVenueSection().getVenueCalibration().isActive())
                return;
        }
    }

    juce::String status (ExternalMixerSetupWindow& w, MixerControl c = MixerControl::liveSpaceStatusLabel)
    {
        return static_cast<juce::Label*> (w.getControl (c))->getText();
    }

    juce::Colour statusColour (ExternalMixerSetupWindow& w, MixerControl c = MixerControl::liveSpaceStatusLabel)
    {
        return static_cast<juce::Label*> (w.getControl (c))->findColour (juce::Label::textColourId);
    }

    ScopedTempFolder folder;
    ReplayDeviceRig replay;
    juce::ApplicationProperties properties;
    ManualClock clock { 700000 };
    RecordingMidiBackend midi;
    DazodExternalMixerSongState songState = buildExternalMixerSongState (PlaylistItem());
    DazodExternalMixerGlobalSettings global;
    DazodLiveSpaceSettings liveSpace;
    bool playing = false;
    juce::Result commitResult = juce::Result::ok();
    int liveSpaceWrites = 0, commits = 0;
    DazodLiveSpaceSettings stored;
    DazodExternalMixerSongState committed;
    juce::String chooserTitle, chooserChoice;
    juce::uint32 pressedAtMs = 0;
};

inline DazodLiveSpaceVenue measured (const juce::String& name, float rt, float reverbComp = 3.0f)
{
    DazodLiveSpaceVenue v;
    v.name = name;
    v.measured = true;
    v.estimatedRt60Seconds = rt;
    v.reverbCompDb = reverbComp;
    v.confidence = 0.9f;
    v.clapCount = 3;
    return v;
}
} // namespace venuetest
