#pragma once

#include <gtest/gtest.h>

#include "mixerlink/FakeXrMixer.h"
#include "mixerui/ExternalMixerSetupWindow.h"
#include "song/PlaylistItem.h"
#include "song/SongStateTransfer.h"
#include "support/ManualClock.h"
#include "support/MessagePump.h"
#include "support/RecordingMidiBackend.h"

#include <functional>
#include <memory>
#include <vector>

// A mixer window on its own clock and FLOW 8 outputs, whose callbacks record what it hands back.
// A callback the window is not offered stays empty, as a host that has none would leave it:
// the window then keeps what depends on it off.
struct MixerWindowTestRig
{
    struct Offers
    {
        bool liveSpaceStore = false, analysis = false, testPlay = false, playlistEq = false, vocalFileAnalysis = false;
    };

    explicit MixerWindowTestRig (juce::uint32 clockStartMs = 50000) : clock (clockStartMs) {}

    std::unique_ptr<ExternalMixerSetupWindow> make (const DazodExternalMixerSongState& song)
    {
        MixerWindowServices services;
        services.clock = systemClock ? nullptr : &clock;
        services.midiBackend = &midi;
        services.socketFactory = sockets;

        LiveSpaceStore store;
        if (offers.liveSpaceStore)
            store = [this] (const DazodLiveSpaceSettings& s) { storedLiveSpace.push_back (s); };
        decltype (MixerWindowCallbacks::requestSongAnalysis) request;
        if (offers.analysis)
            request = [this] (MixerWindowCallbacks::AnalysisReceiver r) { analysisRequests.push_back (std::move (r)); };
        decltype (MixerWindowCallbacks::testPlaySong) testPlay;
        if (offers.testPlay)
            testPlay = [this] (bool play) { plays.push_back (play); };
        decltype (MixerWindowCallbacks::optimisePlaylistEq) playlistEq;
        if (offers.playlistEq)
            playlistEq = [this] (const DazodPerformanceEqState& eqTemplate, bool onlyNew, MixerWindowCallbacks::PlaylistEqReceiver r)
            {
                runTemplate = eqTemplate;
                playlistRuns.push_back (onlyNew);
                playlistReceiver = std::move (r);
            };

        MixerSession::Opening windowOpening;
        windowOpening.song = song;
        windowOpening.settings = global;
        windowOpening.analysis = analysis;
        windowOpening.sourceNames = sources;
        windowOpening.multitrack = multitrack;
        windowOpening.liveSpace = liveSpace;
        MixerWindowCallbacks windowCallbacks;
        windowCallbacks.onLiveSpaceChanged = std::move (store);
        windowCallbacks.commitSongState = [this] (const DazodExternalMixerSongState& s, const DazodExternalMixerGlobalSettings& g, bool send)
        {
            ++commits;
            committed = s;
            committedSettings = g;
            sentToMixer = send;
            anySentToMixer = anySentToMixer || send;
            if (send && commitResult.wasOk() && sendSong != nullptr)
                return sendSong (s);
            return commitResult;
        };
        windowCallbacks.requestSongAnalysis = std::move (request);
        windowCallbacks.testPlaySong = std::move (testPlay);
        windowCallbacks.optimisePlaylistEq = std::move (playlistEq);
        if (offers.vocalFileAnalysis)
            windowCallbacks.analyseVocalFile = [this] (const juce::File& file, MixerWindowCallbacks::VocalFileReceiver r)
            {
                vocalFiles.push_back (file);
                vocalFileReceivers.push_back (std::move (r));
            };
        auto window = std::make_unique<ExternalMixerSetupWindow> (std::move (windowOpening), std::move (windowCallbacks), nullptr, services);
        if (size.x > 0 && size.y > 0)
            window->setSize (size.x, size.y);
        return window;
    }

    std::unique_ptr<ExternalMixerSetupWindow> make (DazodExternalMixerKind kind)
    {
        auto song = buildExternalMixerSongState (PlaylistItem());
        song.kind = kind;
        return make (song);
    }

    // Points the settings at the fake mixer.
    void useMixer (const FakeXrMixer& mixer)
    {
        global.xairHost = "127.0.0.1";
        global.xairPort = mixer.getPort();
    }

    // What the window is made with.
    Offers offers;
    DazodExternalMixerGlobalSettings global;
    DazodExternalMixerAnalysis analysis;
    DazodLiveSpaceSettings liveSpace;
    juce::StringArray sources { "Backing Track" };
    bool multitrack = false;
    // The system clock, for tests that wait out the controller's real pauses.
    bool systemClock = false;
    juce::Point<int> size;
    ManualClock clock;
    RecordingMidiBackend midi;
    // The window's controller's sockets (none: the real ones).
    MixerUdpSocketFactory sockets;
    juce::Result commitResult = juce::Result::ok();
    // SEND SONG TO MIXER NOW's send of the stored song, as the host's controller makes it.
    std::function<juce::Result (const DazodExternalMixerSongState&)> sendSong;

    // What the window handed back.
    int commits = 0;
    bool sentToMixer = false, anySentToMixer = false;
    DazodExternalMixerSongState committed;
    DazodExternalMixerGlobalSettings committedSettings;
    std::vector<DazodLiveSpaceSettings> storedLiveSpace;
    std::vector<MixerWindowCallbacks::AnalysisReceiver> analysisRequests;
    std::vector<juce::File> vocalFiles;
    std::vector<MixerWindowCallbacks::VocalFileReceiver> vocalFileReceivers;
    std::vector<bool> plays;
    DazodPerformanceEqState runTemplate;
    std::vector<bool> playlistRuns;
    MixerWindowCallbacks::PlaylistEqReceiver playlistReceiver;
};

// Chooses item `id` of a window's pop-up menu (PROCESS PLAYLIST's, say) as the performer's keys
// would. The menu opens asynchronously: this waits for it (the window on the desktop is not it).
inline bool chooseFromOpenMenu (int id)
{
    juce::Component* menu = nullptr;
    pumpMessagesUntil ([&menu]
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* c = desktop.getComponent (i); c != nullptr && c->isShowing() && dynamic_cast<juce::ResizableWindow*> (c) == nullptr
                                                    && dynamic_cast<ExternalMixerSetupWindow*> (c) == nullptr)
                menu = c;
        return menu != nullptr;
    }, 10000);
    if (menu == nullptr)
        return false;
    for (int k = 0; k < id; ++k)
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    return true;
}

// Runs a button's handler at once, as its click would: every button of the window, the frame's
// and the pages', has its own.
inline void runClickHandler (ExternalMixerSetupWindow&, juce::Button& button)
{
    if (button.onClick != nullptr)
        button.onClick();
}

// Presses a window button as the user would when it is enabled; a button whose feature is
// shown off (or hidden) is pressed through its handler.
inline void pressButton (ExternalMixerSetupWindow& w, MixerControl c)
{
    auto& button = *static_cast<juce::Button*> (w.getControl (c));
    if (button.isEnabled())
        button.triggerClick();
    else
        runClickHandler (w, button);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

//==============================================================================
// Reaching a window's controls by their place in its table, as the mixer window tests do.
template <typename T>
T& control (const ExternalMixerSetupWindow& w, MixerControl c) { return *static_cast<T*> (w.getControl (c)); }

inline juce::Button& buttonOf (const ExternalMixerSetupWindow& w, MixerControl c) { return control<juce::Button> (w, c); }

// What a label of the window shows.
inline juce::String text (const ExternalMixerSetupWindow& w, MixerControl c) { return control<juce::Label> (w, c).getText(); }

inline juce::String smartVocalStatus (const ExternalMixerSetupWindow& w) { return text (w, MixerControl::smartVocalStatusLabel); }

// Runs a button's handler at once, whether the button is on or not.
inline void press (ExternalMixerSetupWindow& w, MixerControl c) { runClickHandler (w, buttonOf (w, c)); }

// Chooses item `id` of a combo box, as the performer's choice does.
inline void choose (ExternalMixerSetupWindow& w, MixerControl c, int id)
{
    control<juce::ComboBox> (w, c).setSelectedId (id, juce::sendNotificationSync);
}

// Chooses effect `id` in rack slot `n`'s box.
inline void chooseEffect (ExternalMixerSetupWindow& w, int n, int id) { choose (w, mixerControlAt (MixerControl::slotChoice1, n - 1), id); }

// A new song of the kind, as a setlist row without mixer settings gives it.
inline DazodExternalMixerSongState songOf (DazodExternalMixerKind kind)
{
    auto song = buildExternalMixerSongState (PlaylistItem());
    song.kind = kind;
    return song;
}

// The MIXER page's strips, each checked to sit in the viewport the window's table names.
inline std::vector<SourceStrip*> stripsOf (ExternalMixerSetupWindow& w)
{
    std::vector<SourceStrip*> strips;
    auto& page = w.getStripsPage();
    auto* viewport = static_cast<juce::Viewport*> (w.getControl (MixerControl::stripViewport));
    for (int i = 0; i < page.getNumStrips(); ++i)
    {
        auto& strip = page.getStrip (i);
        EXPECT_EQ (strip.getParentComponent(), viewport->getViewedComponent());
        strips.push_back (&strip);
    }
    return strips;
}

// A left-button mouse event at a point of the window.
inline juce::MouseEvent mouseAt (ExternalMixerSetupWindow& w, juce::Point<float> p)
{
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    return juce::MouseEvent (source, p, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &w, &w, juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), 1, false);
}

// Runs the message loop for a moment, for what a click or a timer posts.
inline void pump (int ms = 30) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// Settings whose first singer has a level profile (peak -6, RMS -18, noise -60 dB), as one
// AUTO VOCAL GAIN run leaves them, and which is the current one.
inline void calibrateFirstSinger (DazodExternalMixerGlobalSettings& settings)
{
    settings.levelProfileValid = true;
    settings.performancePeakDb = -6.0f;
    settings.performanceRmsDb = -18.0f;
    settings.noiseFloorDb = -60.0f;
    auto& singer = settings.singers[0];
    singer.configured = true;
    singer.channel = 1;
    singer.levelProfileValid = true;
    singer.performancePeakDb = -6.0f;
    singer.performanceRmsDb = -18.0f;
    singer.noiseFloorDb = -60.0f;
}
