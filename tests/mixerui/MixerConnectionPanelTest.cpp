/*
 * Checks MixerConnectionPanel on a bare MixerSession, with no window around it. A recording Frame
 * stands in for the window, and a DazodExternalMixerController runs on the system clock with a
 * recording MIDI backend. ConnectionPanelRig builds the session from a default PlaylistItem with
 * the chosen kind and a local XR host. It then builds the panel, fills its FLOW 8 output list from
 * the backend and shows the kind. The tests drive the kind box and CONNECT / TEST, then read back
 * the frame's chosen and answered lists and the status line. The XR cases talk to a FakeXrMixer
 * and pump messages until the button is enabled again.
 */
#include <gtest/gtest.h>

#include "mixerlink/DazodExternalMixerController.h"
#include "mixerlink/FakeXrMixer.h"
#include "mixerui/MixerConnectionPanel.h"
#include "song/PlaylistItem.h"
#include "song/SongStateTransfer.h"
#include "common/MillisecondClock.h"
#include "support/MessagePump.h"
#include "support/RecordingMidiBackend.h"

// The mixer kind and connection row on a session with no window around it: the kind box hands
// the chosen kind to its frame, CONNECT / TEST tells the frame only of a mixer that answered for
// the kind still chosen, and the line says what happened.

namespace
{
// Records every kind handed to the frame. isPending answers false, so no control is held back as
// still to come.
struct RecordingConnectionFrame final : MixerConnectionPanel::Frame
{
    void mixerKindChosen (DazodExternalMixerKind kind) override { chosen.push_back (kind); }
    void mixerAnswered (DazodExternalMixerKind kind) override { answered.push_back (kind); }
    bool isPending (const juce::Component&) const override { return false; }

    std::vector<DazodExternalMixerKind> chosen, answered;
};

struct ConnectionPanelRig
{
    // An xairPort of 0 keeps the port the opening settings already hold.
    explicit ConnectionPanelRig (DazodExternalMixerKind kind, int xairPort = 0)
    {
        MixerSession::Opening opening;
        opening.song = buildExternalMixerSongState (PlaylistItem());
        opening.song.kind = kind;
        opening.settings.xairHost = "127.0.0.1";
        if (xairPort > 0)
            opening.settings.xairPort = xairPort;
        // The session is built without a second argument, and the panel keeps references to the
        // session, controller and frame.
        session = std::make_unique<MixerSession> (std::move (opening), nullptr);
        panel = std::make_unique<MixerConnectionPanel> (*session, controller, frame);
        // The panel reads the MIDI outputs only when this is called, so outputs added later need
        // another call.
        panel->refreshFlow8Outputs (&midi);
        panel->showKind();
    }

    // The panel is dropped first, then the XR monitor is stopped, so no monitor reply can reach a
    // half-destroyed panel.
    ~ConnectionPanelRig() { panel.reset(); controller.stopXAirMonitor(); }

    juce::Button& connect() const { return *static_cast<juce::Button*> (control (MixerControl::connectButton)); }
    // CONNECT / TEST as its click runs it (a button's own click arrives through the message loop).
    void clickConnect() const { connect().onClick(); }
    juce::String line() const { return static_cast<juce::Label*> (control (MixerControl::connectionStatusLabel))->getText(); }
    juce::Component* control (MixerControl c) const
    {
        // A fresh table is filled on each call and indexed by the enum value of the control.
        std::array<juce::Component*, numMixerControls> table {};
        panel->addToControlTable (table);
        return table[(size_t) c];
    }

    SystemMillisecondClock clock;
    RecordingMidiBackend midi;
    DazodExternalMixerController controller { {}, &clock, &midi };
    RecordingConnectionFrame frame;
    std::unique_ptr<MixerSession> session;
    std::unique_ptr<MixerConnectionPanel> panel;
};
} // namespace

TEST (MixerConnectionPanel, TheKindBoxHandsEachChosenKindToTheFrameAndTheRowShowsTheSessionsKind)
{
    ConnectionPanelRig rig (DazodExternalMixerKind::none);
    auto& box = *static_cast<juce::ComboBox*> (rig.control (MixerControl::mixerKindBox));
    // Id 1 is the box entry for kind none, the kind this rig opens with.
    EXPECT_EQ (box.getSelectedId(), 1);

    // Box ids 1, 2 and 3 map to none, xair and flow8. Each row also says which of the IP editor,
    // FLOW 8 output box and connect button should be visible.
    const struct { int boxId; DazodExternalMixerKind kind; bool ip, flow8, connect; } cases[] = {
        { 2, DazodExternalMixerKind::xair, true, false, true },
        { 3, DazodExternalMixerKind::flow8, false, true, true },
        { 1, DazodExternalMixerKind::none, false, false, false },
    };
    for (const auto& c : cases)
    {
        // Picking an entry only reports the kind to the frame. The session's kind is set by hand
        // just below.
        box.setSelectedId (c.boxId, juce::sendNotificationSync);
        ASSERT_FALSE (rig.frame.chosen.empty());
        EXPECT_EQ (rig.frame.chosen.back(), c.kind) << c.boxId;

        // The panel shows the kind the session holds, not the box.
        rig.session->setKind (c.kind);
        rig.panel->showKind();
        EXPECT_EQ (rig.control (MixerControl::mixerIpEditor)->isVisible(), c.ip) << c.boxId;
        EXPECT_EQ (rig.control (MixerControl::flow8OutputBox)->isVisible(), c.flow8) << c.boxId;
        EXPECT_EQ (rig.connect().isVisible(), c.connect) << c.boxId;
        EXPECT_EQ (rig.line(), mixerModeDescription (c.kind)) << c.boxId;
    }
    // One report per pick, including going back to none.
    EXPECT_EQ (rig.frame.chosen.size(), 3u);
    EXPECT_TRUE (rig.frame.answered.empty());
}

TEST (MixerConnectionPanel, AFlow8AnswerReachesTheFrameAndAMissingOutputOnlyTheLine)
{
    // With no FLOW 8 output listed, connect changes only the line and reports nothing to the
    // frame.
    ConnectionPanelRig missing (DazodExternalMixerKind::flow8);
    missing.clickConnect();
    EXPECT_EQ (missing.line(), "FLOW 8 MIDI output was not found. Connect the FLOW 8 by USB and choose its MIDI port.");
    EXPECT_TRUE (missing.frame.answered.empty());

    ConnectionPanelRig found (DazodExternalMixerKind::flow8);
    // Adding the output is not enough on its own; refreshFlow8Outputs must run again before
    // connecting.
    found.midi.outputs.add ({ "FLOW 8", "flow-id" });
    found.panel->refreshFlow8Outputs (&found.midi);
    found.clickConnect();
    EXPECT_EQ (found.line(), "CONNECTED OK - FLOW 8 - native gain / compressor / FX controls ready");
    ASSERT_EQ (found.frame.answered.size(), 1u);
    EXPECT_EQ (found.frame.answered[0], DazodExternalMixerKind::flow8);
}

TEST (MixerConnectionPanel, AnXrAnswerTakesTheModelAndOneForAKindNoLongerChosenIsDropped)
{
    // The fake answers with the model name "XR18", which the panel then shows and stores.
    FakeXrMixer mixer ("XR18");
    ASSERT_TRUE (mixer.start());
    {
        ConnectionPanelRig rig (DazodExternalMixerKind::xair, mixer.getPort());
        rig.clickConnect();
        EXPECT_FALSE (rig.connect().isEnabled());   // the mixer is asked off the message thread
        // Waits up to 30000 for the answer to come back, marked by the button being enabled again.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return rig.connect().isEnabled(); }, 30000));
        EXPECT_EQ (rig.line(), "CONNECTED OK - XR18 - live controls ready");
        // The answered model is written into the session's working settings.
        EXPECT_EQ (rig.session->working.settings.lastXAirModel, "XR18");
        EXPECT_TRUE (rig.controller.isMonitorRunning());
        ASSERT_EQ (rig.frame.answered.size(), 1u);
        EXPECT_EQ (rig.frame.answered[0], DazodExternalMixerKind::xair);
    }

    // The user changed the kind while the mixer was asked: the answer changes nothing.
    ConnectionPanelRig rig (DazodExternalMixerKind::xair, mixer.getPort());
    rig.clickConnect();
    // The kind changes while the XR query is still out.
    rig.session->setKind (DazodExternalMixerKind::flow8);
    rig.panel->showStatus ("the new kind's line", juce::Colours::white);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return rig.connect().isEnabled(); }, 30000));
    // The late answer does not overwrite the line the new kind set, reports nothing to the frame
    // and stores no model.
    EXPECT_EQ (rig.line(), "the new kind's line");
    EXPECT_TRUE (rig.frame.answered.empty());
    EXPECT_TRUE (rig.session->working.settings.lastXAirModel.isEmpty());
}
