/*
 * Drives the MIXER page of the mixer window through its real controls, then checks what the
 * working session and a fake mixer see in return. MixerPageRig builds each window with a manual
 * clock and a recording MIDI backend, so time moves only when a test advances it and the MIDI
 * outputs are only those a test adds. The kind box is worked by selected id. After each change the
 * tests read back strips, control visibility and the session's working song. writeCount reads the
 * fake mixer's log to tell value writes apart from queries.
 */
#include <gtest/gtest.h>

#include "mixerlink/FakeXrMixer.h"
#include "mixerlink/MixerTestWaits.h"
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/MixerStripsPage.h"
#include "song/PlaylistItem.h"
#include "song/SongStateTransfer.h"
#include "support/ManualClock.h"
#include "support/RecordingMidiBackend.h"
#include "mixerui/MixerWindowTestRig.h"

// The MIXER page of the mixer window as the user works it: the kind box, the connection row,
// the FLOW 8 outputs, and the source strips sending to a fake XR/MR mixer through the window's
// own controller.

namespace
{
// Builds one window per call from the host, port and stored MIDI name set on the rig beforehand;
// these are copied into the window's opening settings, so changing them after make does not affect
// a window already built.
struct MixerPageRig
{
    // The song's own kind is overwritten by kind, so callers supply only its stems and track
    // mapping; the default song comes from an empty PlaylistItem.
    std::unique_ptr<ExternalMixerSetupWindow> make (DazodExternalMixerKind kind, const juce::StringArray& sources,
                                                    bool multitrack, DazodExternalMixerSongState song = buildExternalMixerSongState (PlaylistItem()))
    {
        song.kind = kind;
        DazodExternalMixerGlobalSettings global;
        global.xairHost = host;
        global.xairPort = port;
        global.flow8MidiName = storedFlow8Name;

        // The services hold raw pointers to the rig's clock and MIDI backend, so the rig must
        // outlive every window it makes; the tests declare the rig first, so it is destroyed after
        // the window.
        MixerWindowServices services;
        services.clock = &clock;
        services.midiBackend = &midi;
        MixerSession::Opening windowOpening;
        windowOpening.song = song;
        windowOpening.settings = global;
        windowOpening.analysis = DazodExternalMixerAnalysis();
        windowOpening.sourceNames = sources;
        windowOpening.multitrack = multitrack;
        windowOpening.liveSpace = DazodLiveSpaceSettings();
        MixerWindowCallbacks windowCallbacks;
        // Every commit from the window is kept in committed and reported as success, so no commit
        // path fails in these tests.
        windowCallbacks.commitSongState = [this] (const DazodExternalMixerSongState& s, const DazodExternalMixerGlobalSettings&, bool) { committed = s; return juce::Result::ok(); };
        return std::make_unique<ExternalMixerSetupWindow> (std::move (windowOpening), std::move (windowCallbacks), nullptr, services);
    }

    juce::String host;
    // The window gets this port unless a test replaces it with the fake mixer's port.
    int port = 10024;
    juce::String storedFlow8Name;
    // Starts the manual clock at 10000 ms; only clock.advance moves it.
    ManualClock clock { 10000 };
    RecordingMidiBackend midi;
    DazodExternalMixerSongState committed;
};

// Precondition: control c must be a ComboBox, because the cast is unchecked.
juce::ComboBox& box (ExternalMixerSetupWindow& w, MixerControl c) { return *static_cast<juce::ComboBox*> (w.getControl (c)); }

// Writes of a value to an address (the monitor's queries of the same address carry none).
int writeCount (const FakeXrMixer& mixer, const juce::String& address)
{
    int n = 0;
    // Counts log entries at the address whose typeTags hold more than one character; entries with
    // a shorter tag string are skipped.
    for (const auto& m : mixer.getLog())
        n += m.address == address && m.typeTags.length() > 1 ? 1 : 0;
    return n;
}

// An enabled recall at -6 dB on channelA; channelB stays 0 when only one channel is given.
DazodExternalMixerChannelRecall mappedChannel (int channelA, int channelB = 0)
{
    DazodExternalMixerChannelRecall r;
    r.enabled = true;
    r.channelA = channelA;
    r.channelB = channelB;
    r.levelDb = -6.0f;
    return r;
}
} // namespace

TEST (MixerPageLiveControl, EachKindShowsItsDescriptionConnectionRowAndStrips)
{
    // Each row gives a kind, the expected status text, whether the IP editor, MIDI output box and
    // connect button are visible, and how many strips three sources yield.
    struct Case { DazodExternalMixerKind kind; const char* description; bool ip, flow8, connect; size_t strips; };
    const Case cases[] = {
        { DazodExternalMixerKind::none, "External control off - Dazod's internal mixer is unchanged.", false, false, false, 0 },
        { DazodExternalMixerKind::xair, "MR/XR - live fader/mute + pre-fader meters - DirORUZ/X-TOUCH can stay connected", true, false, true, 3 },
        { DazodExternalMixerKind::flow8, "FLOW 8 - native compressor/FX over USB MIDI + Vocal Profile capture from FLOW USB audio - use mixer EZ-GAIN", false, true, true, 3 },
    };
    // A fresh rig per case, so nothing from one kind carries into the next.
    for (const auto& c : cases)
    {
        MixerPageRig rig;
        auto window = rig.make (c.kind, { "Drums", "Bass", "Keys" }, true);
        EXPECT_EQ (text (*window, MixerControl::connectionStatusLabel), c.description);
        EXPECT_EQ (window->getControl (MixerControl::mixerIpEditor)->isVisible(), c.ip);
        EXPECT_EQ (window->getControl (MixerControl::flow8OutputBox)->isVisible(), c.flow8);
        EXPECT_EQ (window->getControl (MixerControl::connectButton)->isVisible(), c.connect);
        const auto strips = stripsOf (*window);
        // Three source names give three strips for both mixer kinds and none for the none kind.
        ASSERT_EQ (strips.size(), c.strips);
        // Each strip must sit exactly in the layout's rectangle at its index.
        for (size_t i = 0; i < strips.size(); ++i)
            EXPECT_EQ (strips[i]->getBounds(), window->getLayout().strips[i]);
        if (c.strips == 3)
            EXPECT_EQ (strips[1]->titleLabel.getText(), "Bass");
    }
}

TEST (MixerPageLiveControl, ChangingTheKindKeepsTheOldKindsStripEditsAndRebuildsTheStrips)
{
    MixerPageRig rig;
    auto song = buildExternalMixerSongState (PlaylistItem());
    // Working song: stem 0 on channels 12 and 13, stem 1 on channel 3.
    song.stems.add (mappedChannel (12, 13));
    song.stems.add (mappedChannel (3));
    auto window = rig.make (DazodExternalMixerKind::xair, { "Drums", "Bass" }, true, song);

    auto strips = stripsOf (*window);
    ASSERT_EQ (strips.size(), 2u);
    EXPECT_EQ (strips[0]->channelABox.getText(), "Ch 12");
    EXPECT_TRUE (strips[0]->channelBBox.isVisible());
    // An edit on the XR/MR strip: channel 5 for the bass.
    strips[1]->channelABox.setSelectedId (6, juce::sendNotificationSync);

    auto& kindBox = box (*window, MixerControl::mixerKindBox);
    kindBox.setSelectedId (3, juce::sendNotificationSync);   // FLOW 8
    // The switch keeps the xair edits in the working song: stem 1's channel 5 from the id 6
    // selection and stem 0's channel B of 13 both survive the rebuild.
    EXPECT_EQ (window->getSession().working.song.stems[1].channelA, 5);
    EXPECT_EQ (window->getSession().working.song.stems[0].channelB, 13);
    EXPECT_EQ (window->getSession().getKind(), DazodExternalMixerKind::flow8);

    strips = stripsOf (*window);
    ASSERT_EQ (strips.size(), 2u);
    EXPECT_EQ (strips[0]->channelABox.getText(), "Choose...");   // channel 12 is no FLOW 8 input
    EXPECT_EQ (strips[1]->channelABox.getText(), "Input 5/6");
    // The flow8 strips hide the channel B and gain mode boxes that the xair strips show.
    EXPECT_FALSE (strips[0]->channelBBox.isVisible());
    EXPECT_FALSE (strips[0]->gainModeBox.isVisible());

    // Off deletes the strips; back on XR/MR they are rebuilt from the working song.
    auto xrWindow = rig.make (DazodExternalMixerKind::xair, { "Drums", "Bass" }, true, song);
    // A second window built from the unchanged song, which make takes by value; here id 1 is the
    // none kind and id 2 the xair kind.
    auto& xrKindBox = box (*xrWindow, MixerControl::mixerKindBox);
    xrKindBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_TRUE (stripsOf (*xrWindow).empty());
    xrKindBox.setSelectedId (2, juce::sendNotificationSync);
    strips = stripsOf (*xrWindow);
    ASSERT_EQ (strips.size(), 2u);
    // After the off-and-on round trip, the rebuilt strips read 12 and 13 again from the working
    // song.
    EXPECT_EQ (strips[0]->channelABox.getText(), "Ch 12");
    EXPECT_EQ (strips[0]->channelBBox.getText(), "Ch 13");
}

TEST (MixerPageLiveControl, TheFlow8OutputBoxChoosesTheStoredOrTheFirstFlow8Device)
{
    MixerPageRig rig;
    // The outputs are added before make, so the window lists them when it opens.
    for (auto [name, id] : { std::pair { "USB MIDI", "id-usb" }, std::pair { "FLOW8 MIDI", "id-f1" }, std::pair { "FLOW 8 2", "id-f2" } })
        rig.midi.outputs.add ({ name, id });
    {
        auto window = rig.make (DazodExternalMixerKind::flow8, { "Backing Track" }, false);
        // With no stored name the box still selects an entry: id 3 of four items, which are the
        // three outputs plus one more.
        EXPECT_EQ (box (*window, MixerControl::flow8OutputBox).getSelectedId(), 3);
        EXPECT_EQ (box (*window, MixerControl::flow8OutputBox).getNumItems(), 4);
    }
    // A stored name that matches no output leaves the box on its prompt instead of falling back to
    // another output.
    rig.storedFlow8Name = "Gone";
    {
        auto window = rig.make (DazodExternalMixerKind::flow8, { "Backing Track" }, false);
        EXPECT_EQ (box (*window, MixerControl::flow8OutputBox).getText(), "Choose MIDI output...");
    }
}

TEST (MixerPageLiveControl, AStripsFaderAndMuteReachTheMixerOnItsStoredPortAndTheStripFollowsTheMixer)
{
    FakeXrMixer mixer;
    ASSERT_TRUE (mixer.start());
    // The fake mixer must listen on a port other than the rig's default 10024, so a write reaching
    // it proves the window used the port stored in its settings.
    ASSERT_NE (mixer.getPort(), 10024);

    MixerPageRig rig;
    rig.host = "127.0.0.1";
    rig.port = mixer.getPort();
    auto song = buildExternalMixerSongState (PlaylistItem());
    song.track = mappedChannel (3);
    auto window = rig.make (DazodExternalMixerKind::xair, { "Backing Track" }, false, song);
    auto strips = stripsOf (*window);
    ASSERT_EQ (strips.size(), 1u);
    auto& strip = *strips[0];

    // A fader move goes out at once; one 10 ms later waits for a later tick.
    strip.fader.setValue (-10.0, juce::sendNotificationSync);
    // The first move is sent with no clock advance, at clock 10000.
    ASSERT_TRUE (eventually ([&] { return writeCount (mixer, "/ch/03/mix/fader") >= 1; }));
    // Clock at 10010: the second move falls inside the send interval and is held.
    rig.clock.advance (10);
    strip.fader.setValue (-20.0, juce::sendNotificationSync);
    // A real sleep, since the manual clock does not move with it; 100 ms gives a stray write time
    // to arrive, so a count of 1 shows the second move was held.
    juce::Thread::sleep (100);
    EXPECT_EQ (writeCount (mixer, "/ch/03/mix/fader"), 1);
    // Clock at 10050; the timer tick sends the held value, so the hold lasts more than 10 ms and
    // at most 50.
    rig.clock.advance (40);
    window->runTimerTick();
    EXPECT_TRUE (eventually ([&] { return writeCount (mixer, "/ch/03/mix/fader") >= 2; }));

    strip.muteButton.triggerClick();
    // triggerClick acts asynchronously in JUCE, so the dispatch loop runs for 20 ms to let the
    // click reach the controller.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (eventually ([&] { return writeCount (mixer, "/ch/03/mix/on") >= 1; }));

    // The mixer's own fader comes back into the strip while the monitor runs.
    window->getController().startXAirMonitor();
    // The mixer sets channel 3's fader on its own side and announces it.
    mixer.setFader (3, 0.75f);
    mixer.announce ("/ch/03/mix/fader");
    EXPECT_TRUE (eventually ([&]
    {
        window->runTimerTick();
        // Passes once the strip holds a value more than 0.2 away from both of the test's own
        // moves, so the value can only have come from the mixer; each try runs one window tick,
        // for up to 10000 ms.
        return std::abs (strip.fader.getValue() - -10.0) > 0.2 && std::abs (strip.fader.getValue() - -20.0) > 0.2;
    }, 10000));
    // The fake mixer's port reached the working settings unchanged.
    EXPECT_EQ (window->getSession().working.settings.xairPort, mixer.getPort());
}

TEST (MixerPageLiveControl, OffStripsAndCollectionGiveTheSongBackItsRecalls)
{
    MixerPageRig rig;
    auto song = buildExternalMixerSongState (PlaylistItem());
    // Three stems: channel 2, the pair 4 and 5, and channel 7.
    song.stems.add (mappedChannel (2));
    song.stems.add (mappedChannel (4, 5));
    song.stems.add (mappedChannel (7));
    auto window = rig.make (DazodExternalMixerKind::xair, { "A", "B", "C" }, true, song);
    window->getLayout();

    // What the strips hold is the song's stem list again, in strip order.
    auto strips = stripsOf (*window);
    ASSERT_EQ (strips.size(), 3u);
    // Turning external control off on strip 2 disables its fader and channel box, and later shows
    // up as stem 2 disabled.
    strips[2]->externalControlToggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (strips[2]->fader.isEnabled());
    EXPECT_FALSE (strips[2]->channelABox.isEnabled());

    // Kind Off: the song keeps its stems in the working state while the window shows none.
    box (*window, MixerControl::mixerKindBox).setSelectedId (1, juce::sendNotificationSync);
    const auto& kept = window->getSession().working.song.stems;
    // All three stems survive: stem 1 keeps its pair and stem 2 keeps the disabled state from the
    // toggle.
    ASSERT_EQ (kept.size(), 3);
    EXPECT_EQ (kept[1].channelB, 5);
    EXPECT_FALSE (kept[2].enabled);
}
