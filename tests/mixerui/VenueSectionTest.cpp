/*
 * Tests VenueSection with a recording frame, a session listener that counts eqInputs changes and
 * callbacks that store each live-space setting. A venue change made through a combo box is stored,
 * committed through the frame and reported to the EQ page as one eqInputs change. The calibration
 * cases press CALIBRATE VENUE with a dialog answer scheduled on the message loop. They then check
 * whether the capture input on the Replay device was opened and what the status label says.
 */
#include <gtest/gtest.h>

#include "mixerlink/DazodExternalMixerController.h"
#include "mixerui/MixerWindowLook.h"
#include "mixerui/VenueSection.h"
#include "song/PlaylistItem.h"
#include "song/SongStateTransfer.h"
#include "support/ManualClock.h"
#include "support/ModalDialogs.h"
#include "support/RecordingMidiBackend.h"
#include "support/ReplayAudioDevice.h"

// The venue section on a session with no window around it: a venue change is stored, committed
// and told to the EQ page through the session; what only the window has (the commit, the other
// measurements) it asks of its frame, and it listens through a capture input on the "Replay" device.

namespace
{
struct RecordingVenueFrame final : VenueSection::Frame
{
    // Counts commits and remembers whether any of them asked to send to the mixer.
    juce::Result commitSong (bool sendToMixer) override
    {
        ++commits;
        sentToMixer = sentToMixer || sendToMixer;
        return commitResult;
    }
    void showConnectionStatus (const juce::String& text, juce::Colour colour) override
    {
        statusText = text;
        statusColour = colour;
    }
    // Nothing ever counts as pending here.
    bool isPending (const juce::Component&) const override { return false; }
    void pushMixerSettings() override { ++pushes; }
    // Counting the delivery and re-running showLiveSpace on the linked section lets the section
    // show its live space again as a window would; before the rig links it, only the count moves.
    void showLiveDelivery() override
    {
        ++deliveryShown;
        if (section != nullptr)
            section->showLiveSpace();
    }
    void liveSpaceDelivered (const DazodExternalMixerController::LiveSpaceDelivery&) override { ++deliveries; }
    // Set per case to make a voice measurement hold the input.
    bool isVoiceMeasurementBusy() const override { return voiceBusy; }
    void captureUseChanged() override {}

    VenueSection* section = nullptr;
    juce::Result commitResult = juce::Result::ok();
    bool voiceBusy = false, sentToMixer = false;
    int commits = 0, pushes = 0, deliveryShown = 0, deliveries = 0;
    juce::String statusText;
    juce::Colour statusColour;
};

// Counts only eqInputs changes; other session changes are ignored.
struct EqInputsCounter final : MixerSession::Listener
{
    void sessionChanged (MixerSession::Change what) override
    {
        if (what == MixerSession::Change::eqInputs)
            ++count;
    }
    int count = 0;
};

struct VenueSectionRig
{
    // withCommit false leaves commitSongState unset, and
    // WithNoSongToCommitAVenueChangeIsOnlyStored shows that a venue change then never reaches the
    // frame's commit.
    explicit VenueSectionRig (DazodExternalMixerKind kind, bool withCommit = true)
    {
        MixerSession::Opening opening;
        opening.song = buildExternalMixerSongState (PlaylistItem());
        opening.song.kind = kind;
        opening.sourceNames = { "Backing Track" };
        session = std::make_unique<MixerSession> (std::move (opening), nullptr);
        session->addListener (&eqInputs);
        if (withCommit)
            callbacks.commitSongState = [] (const auto&, const auto&, bool) { return juce::Result::ok(); };
        // Records every live space the section stores and accepts it by returning true.
        callbacks.onLiveSpaceChanged = [this] (const DazodLiveSpaceSettings& live)
        {
            stored.push_back (live);
            return true;
        };
        // The capture input asks the rig's programmePlaying flag each time, so a case can set it
        // after construction.
        captureInput.setProgrammePlayingCheck ([this] { return programmePlaying; });
        section = std::make_unique<VenueSection> (*session, callbacks, controller, clock, captureInput, frame);
        // The frame is linked only after the section exists; the window-opening steps below can
        // then already reach it.
        frame.section = section.get();
        // As the window shows the section when it opens.
        section->fillVenueSourceCombo();
        section->showLiveSpace();
    }
    // The listener is removed while the session still exists; the session is destroyed only after
    // this body runs.
    ~VenueSectionRig() { session->removeListener (&eqInputs); }

    template <typename Control>
    Control& control (MixerControl c)
    {
        // A fresh table is filled on each call, so the control found always comes from the live
        // section; Control must be the type the section registers for c.
        std::array<juce::Component*, numMixerControls> table {};
        section->addToControlTable (table);
        return *static_cast<Control*> (table[(size_t) c]);
    }

    // The notification is synchronous, so the section has stored and committed the change before
    // choose returns.
    void choose (MixerControl box, int id) { control<juce::ComboBox> (box).setSelectedId (id, juce::sendNotificationSync); }

    // Presses CALIBRATE VENUE; a microphone chooser it opens is answered (1 = USE THIS INPUT)
    // after the given step.
    void pressCalibrateVenue (int answer, std::function<void()> beforeAnswer)
    {
        // Queued before the click so it runs inside the modal loop the click may open; answering 0
        // declines the input.
        juce::MessageManager::callAsync ([this, answer, beforeAnswer]
        {
            if (auto* dialog = openDialog())
            {
                ++inputChoices;
                if (beforeAnswer != nullptr)
                    beforeAnswer();
                dialog->exitModalState (answer);
            }
        });
        control<juce::Button> (MixerControl::calibrateVenueButton).onClick();
        // An answer that found no dialog goes now, not into a later one.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    // Order matters: replay comes before captureInput, which takes its device manager's address,
    // and clock and midi come before controller.
    ReplayDeviceRig replay;
    bool programmePlaying = false;
    int inputChoices = 0;
    MixerCaptureInput captureInput { &replay.devices, {} };
    ManualClock clock { 1000 };
    RecordingMidiBackend midi;
    DazodExternalMixerController controller { {}, &clock, &midi };
    RecordingVenueFrame frame;
    EqInputsCounter eqInputs;
    MixerWindowCallbacks callbacks;
    std::vector<DazodLiveSpaceSettings> stored;
    std::unique_ptr<MixerSession> session;
    std::unique_ptr<VenueSection> section;
};
} // namespace

TEST (VenueSection, AVenueChoiceIsStoredCommittedAndToldToTheEqPageWithNoWindow)
{
    VenueSectionRig rig (DazodExternalMixerKind::none);

    rig.choose (MixerControl::venueSourceBox, 6);
    const auto& live = rig.session->liveSpace;
    EXPECT_EQ (live.activeBuiltInId, 6);
    EXPECT_TRUE (live.activeCustomName.isEmpty());
    ASSERT_EQ (rig.stored.size(), 1u);
    EXPECT_EQ (rig.stored.back().activeBuiltInId, 6);
    EXPECT_EQ (rig.frame.commits, 1);
    EXPECT_FALSE (rig.frame.sentToMixer);
    EXPECT_EQ (rig.eqInputs.count, 1);
    EXPECT_GE (rig.frame.deliveryShown, 1);
    // No mixer: nothing is pushed or delivered.
    EXPECT_EQ (rig.frame.pushes, 0);
    EXPECT_EQ (rig.frame.deliveries, 0);

    // A commit the host refuses keeps the stored venue and says why on the connection line.
    rig.frame.commitResult = juce::Result::fail ("The song is gone.");
    rig.choose (MixerControl::audienceBox, 3);
    EXPECT_EQ (live.audienceLoadId, 3);
    ASSERT_EQ (rig.stored.size(), 2u);
    EXPECT_EQ (rig.stored.back().audienceLoadId, 3);
    EXPECT_EQ (rig.frame.statusText, "The song could not be updated with the venue: The song is gone.");
    EXPECT_EQ (rig.frame.statusColour, MixerWindowLook::failure);
    EXPECT_EQ (rig.eqInputs.count, 2);
}

TEST (VenueSection, WithNoSongToCommitAVenueChangeIsOnlyStored)
{
    VenueSectionRig rig (DazodExternalMixerKind::none, false);
    // Picks an id other than the current one, so the selection really changes and the section
    // reacts.
    const int other = rig.control<juce::ComboBox> (MixerControl::furnishingBox).getSelectedId() == 4 ? 3 : 4;
    rig.choose (MixerControl::furnishingBox, other);
    EXPECT_EQ (rig.session->liveSpace.furnishingId, other);
    ASSERT_EQ (rig.stored.size(), 1u);
    EXPECT_EQ (rig.frame.commits, 0);
    EXPECT_EQ (rig.eqInputs.count, 1);
}

// The calibration asks the frame and the capture input before it takes the input: what it is
// told decides whether it starts, and the reason is the section's status line.
TEST (VenueSection, TheCalibrationStartsOnlyWhenTheFrameLetsItHaveTheInput)
{
    struct Case
    {
        const char* name;
        DazodExternalMixerKind kind;
        bool voiceBusy, inputChosen, inputPresent, programmePlaying, deviceRefuses;
        int inputChoices;
        bool opened;
        juce::String status;
    };
    // The expected refusal text is built from the Replay studio's own open error.
    const auto refused = venuecalibration::openFailedText (ReplayStudio().openError);
    // Each case stops the calibration at a different point. Voice busy on xair refuses before any
    // chooser opens (0 choices). Answering 0 leaves the status untouched. Only the refusing device
    // actually opens and then fails.
    const Case cases[] = {
        { "XR/MR while the singer is measured", DazodExternalMixerKind::xair, true, false, false, false, false, 0, false, venuecalibration::busyWithSingerText },
        { "no input chosen", DazodExternalMixerKind::none, false, false, false, false, false, 1, false, {} },
        { "the chosen input is gone", DazodExternalMixerKind::flow8, false, true, false, false, false, 1, false, venuecalibration::inputUnavailableText },
        { "the show plays", DazodExternalMixerKind::none, false, true, true, true, false, 1, false, MixerCaptureInput::programmePlayingText },
        { "the device refuses", DazodExternalMixerKind::none, false, true, true, false, true, 1, true, refused },
        { "a voice capture holds the input", DazodExternalMixerKind::flow8, true, true, true, false, false, 1, false, venuecalibration::busyWithAnalysisText },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VenueSectionRig rig (c.kind);
        ASSERT_TRUE (rig.replay.openError.isEmpty()) << rig.replay.openError;
        rig.frame.voiceBusy = c.voiceBusy;
        rig.programmePlaying = c.programmePlaying;
        // Makes exactly the next open of the device fail.
        rig.replay.studio.failNextOpens = c.deviceRefuses ? 1 : 0;
        const int opensBefore = rig.replay.studio.opens;
        const auto before = rig.control<juce::Label> (MixerControl::liveSpaceStatusLabel).getText();

        // The input is unplugged after the chooser opens but before it is answered, so the section
        // sees its chosen input gone.
        rig.pressCalibrateVenue (c.inputChosen ? 1 : 0, [&rig, &c] { rig.replay.studio.unplugged = ! c.inputPresent; });

        // In every case the calibration ends inactive, nothing listens or holds a measurement and
        // nothing is pushed.
        EXPECT_FALSE (rig.section->getVenueCalibration().isActive());
        EXPECT_EQ (rig.inputChoices, c.inputChoices);
        EXPECT_EQ (rig.replay.studio.opens > opensBefore, c.opened);
        // A refused input is closed again: nothing listens and the show's setup is back.
        EXPECT_FALSE (rig.captureInput.isListening());
        EXPECT_FALSE (rig.captureInput.holdsMeasurement());
        EXPECT_EQ (rig.frame.pushes, 0);
        EXPECT_EQ (rig.control<juce::Label> (MixerControl::liveSpaceStatusLabel).getText(), c.status.isEmpty() ? before : c.status);
    }
}
