#include <gtest/gtest.h>

#include "mixerlink/DazodExternalMixerController.h"
#include "mixerlink/Flow8Commands.h"
#include "mixerui/MixerStripsPage.h"
#include "mixerui/MixerWindowLook.h"
#include "song/PlaylistItem.h"
#include "song/SongStateTransfer.h"
#include "support/ManualClock.h"
#include "support/RecordingMidiBackend.h"

// The MIXER page's strips on a session with no window around them: the page rebuilds its strips
// when the session's mixer kind changes, and a strip sends through the controller it was given
// once its frame has handed over the settings, and tells the frame what went wrong.

namespace
{
DazodExternalMixerChannelRecall stripsPageRecall (int channelA, int channelB = 0)
{
    DazodExternalMixerChannelRecall r;
    r.enabled = true;
    r.channelA = channelA;
    r.channelB = channelB;
    r.levelDb = -6.0f;
    return r;
}

struct RecordingStripsFrame final : MixerStripsPage::Frame
{
    void pushMixerSettings() override
    {
        ++pushes;
        if (onPush != nullptr)
            onPush();
    }
    void showConnectionStatus (const juce::String& text, juce::Colour colour) override
    {
        statusText = text;
        statusColour = colour;
    }
    void stripsRebuilt() override { ++rebuilds; }

    std::function<void()> onPush;
    int pushes = 0, rebuilds = 0;
    juce::String statusText;
    juce::Colour statusColour;
};

struct StripsPageRig
{
    StripsPageRig (DazodExternalMixerSongState song, const juce::StringArray& sources, bool multitrack)
    {
        MixerSession::Opening opening;
        opening.song = std::move (song);
        opening.sourceNames = sources;
        opening.multitrack = multitrack;
        session = std::make_unique<MixerSession> (std::move (opening), nullptr);
        page = std::make_unique<MixerStripsPage> (*session, controller, clock, frame);
    }

    ManualClock clock { 1000 };
    RecordingMidiBackend midi;
    DazodExternalMixerController controller { {}, &clock, &midi };
    RecordingStripsFrame frame;
    std::unique_ptr<MixerSession> session;
    std::unique_ptr<MixerStripsPage> page;
};
} // namespace

TEST (MixerStripsPage, TheSessionsKindRebuildsTheStripsFromTheWorkingSong)
{
    auto song = buildExternalMixerSongState (PlaylistItem());
    song.kind = DazodExternalMixerKind::xair;
    song.stems.add (stripsPageRecall (12, 13));
    song.stems.add (stripsPageRecall (5));
    StripsPageRig rig (song, { "Drums", "Bass" }, true);
    auto& page = *rig.page;

    page.rebuild();
    ASSERT_EQ (page.getNumStrips(), 2);
    EXPECT_EQ (rig.frame.rebuilds, 1);
    EXPECT_EQ (page.getStrip (1).titleLabel.getText(), "Bass");
    EXPECT_EQ (page.getStrip (0).channelABox.getText(), "Ch 12");
    EXPECT_EQ (page.getStrip (0).channelBBox.getText(), "Ch 13");
    EXPECT_TRUE (page.getStrip (0).channelBBox.isVisible());

    // FLOW 8: the same recalls under the new kind, with no channel B.
    rig.session->setKind (DazodExternalMixerKind::flow8);
    EXPECT_EQ (rig.frame.rebuilds, 2);
    ASSERT_EQ (page.getNumStrips(), 2);
    EXPECT_EQ (page.getStrip (0).channelABox.getText(), "Choose...");   // channel 12 is no FLOW 8 input
    EXPECT_EQ (page.getStrip (1).channelABox.getText(), "Input 5/6");
    EXPECT_FALSE (page.getStrip (0).channelBBox.isVisible());
    const auto values = page.readStripValues();
    ASSERT_EQ (values.size(), 2u);
    EXPECT_EQ (values[1].channelA(), 5);
    EXPECT_TRUE (values[1].externalControl);

    // The same kind again is no change: the strips stay, with what the user did on them.
    auto* bass = &page.getStrip (1);
    bass->externalControlToggle.setToggleState (false, juce::sendNotificationSync);
    rig.session->setKind (DazodExternalMixerKind::flow8);
    EXPECT_EQ (rig.frame.rebuilds, 2);
    EXPECT_EQ (&page.getStrip (1), bass);
    EXPECT_FALSE (page.readStripValues()[1].externalControl);

    // No mixer: no strips.
    rig.session->setKind (DazodExternalMixerKind::none);
    EXPECT_EQ (rig.frame.rebuilds, 3);
    EXPECT_EQ (page.getNumStrips(), 0);
    EXPECT_TRUE (page.readStripValues().empty());
}

TEST (MixerStripsPage, AStripSendsOnlyAfterItsFrameHandsOverTheSettingsAndShowsAFailureOnTheFrame)
{
    auto song = buildExternalMixerSongState (PlaylistItem());
    song.kind = DazodExternalMixerKind::flow8;
    song.track = stripsPageRecall (2);
    StripsPageRig rig (song, { "Backing Track" }, false);
    rig.midi.outputs.add (juce::MidiDeviceInfo ("USB MIDI", "id-usb"));
    rig.page->rebuild();
    ASSERT_EQ (rig.page->getNumStrips(), 1);
    auto& strip = rig.page->getStrip (0);
    ASSERT_TRUE (strip.externalControlToggle.getToggleState());

    // The frame hands over nothing: the controller has no output, and the frame's line says so.
    strip.fader.setValue (-10.0, juce::sendNotificationSync);
    EXPECT_EQ (rig.frame.pushes, 1);
    EXPECT_EQ (rig.frame.statusText, "FLOW 8 MIDI output is not available.");
    EXPECT_EQ (rig.frame.statusColour, MixerWindowLook::failure);
    EXPECT_TRUE (rig.midi.sentMessages().empty());

    // The frame hands over the chosen output before the send: the drag's end reaches the mixer.
    rig.frame.statusText.clear();
    rig.frame.onPush = [&rig]
    {
        rig.controller.setGlobalSettings (settingsToPush (DazodExternalMixerGlobalSettings(), {}, rig.midi.outputs[0]));
    };
    strip.fader.onDragEnd();
    EXPECT_EQ (rig.frame.pushes, 2);
    EXPECT_TRUE (rig.frame.statusText.isEmpty()) << rig.frame.statusText;
    const auto sent = rig.midi.sentMessages();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].deviceIdentifier, "id-usb");
    EXPECT_EQ (sent[0].message.getChannel(), 2);
    EXPECT_EQ (sent[0].message.getControllerNumber(), Flow8Map::faderCc);
    EXPECT_EQ (sent[0].message.getControllerValue(), flow8FaderDbToMidi (-10.0f));

    // Without external control a fader move sends nothing and asks for no settings.
    strip.externalControlToggle.setToggleState (false, juce::sendNotificationSync);
    strip.fader.setValue (-20.0, juce::sendNotificationSync);
    EXPECT_EQ (rig.frame.pushes, 2);
    EXPECT_EQ (rig.midi.sentMessages().size(), 1u);
}
