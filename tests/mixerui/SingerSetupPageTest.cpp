/*
 * Drives the singer set-up page against a real MixerSession, with a recording frame standing in
 * for the window. The rig builds the session from a default playlist item with one backing source
 * and one saved profile, opens the page on the given mixer page, fills it and collects its
 * controls in a table indexed by MixerControl. Each case picks a singer in the box and checks, in
 * order, the frame calls, the session's selection, the box and the heading. It then checks that a
 * value loaded while controls refresh does nothing, and ends with the mic input handler on XR/MR
 * or the vocal profile handler on FLOW 8.
 */
#include <gtest/gtest.h>

#include "mixerlink/DazodExternalMixerController.h"
#include "mixersession/SourceStripLogic.h"
#include "mixerui/SingerSetupPage.h"
#include "song/PlaylistItem.h"
#include "song/SongStateTransfer.h"
#include "support/ManualClock.h"
#include "support/RecordingMidiBackend.h"

// The singer set-up page on a session with no window around it: a singer chosen in its box
// reaches the session's selection through the frame, the page's lists then show the session's
// selected singer, and what only the window does (the store, the selection, the live sync) is
// asked of the frame in the order the page's handlers ask it.

namespace
{
// Each window call becomes a string in calls, so a case can compare the whole ordered list.
// session and page must be set before any handler runs, because readControlValues and
// selectSingerAndFxSlot dereference them.
struct RecordingSingerFrame final : SingerSetupPage::Frame
{
    bool isPending (const juce::Component&) const override { return false; }
    // The window's values are the page's here: the other pages' controls are not there.
    MixerControlValues readControlValues() const override
    {
        MixerControlValues values;
        page->readValues (values);
        return values;
    }
    // The page's settings come straight from the session's working settings, so what it commits is
    // what it has written there.
    DazodExternalMixerGlobalSettings collectGlobalSettings() override { return session->working.settings; }
    // No expected call list holds "song committed": committing in these cases goes through
    // state.callbacks.commitSongState, not through the frame.
    juce::Result commitSong (bool) override
    {
        calls.add ("song committed");
        return juce::Result::ok();
    }
    void showConnectionStatus (const juce::String& text, juce::Colour) override { calls.add ("line: " + text); }
    void pushMixerSettings() override { calls.add ("settings pushed"); }
    void storeSingerSendControls() override { calls.add ("sends stored"); }
    void selectSingerAndFxSlot (int singerSlot, int fxSlot) override
    {
        calls.add ("select " + juce::String (singerSlot) + "/" + juce::String (fxSlot));
        // As the window does: the session selects, then every page shows the selection.
        ::selectSingerAndFxSlot (session->working, session->getKind(), singerSlot, fxSlot);
        // Refilling the page after the session selects is what sets the box and the heading to the
        // new singer.
        page->updateGlobalSingerSetupHeader();
    }
    void reloadSelectionControls() override { calls.add ("selection shown"); }
    void showSingerDynamicsAndSendRows (const MixerControlValues&) override { calls.add ("singer rows shown"); }
    // The flag is recorded so a case can tell an immediate send from a plain one.
    void sendSingerFxSendLive (bool sendNow) override { calls.add (sendNow ? "send now" : "send"); }
    void refreshFxSlotChoices() override { calls.add ("send rows"); }
    void updateMixerKindEnablement() override { calls.add ("enablement"); }
    void followFxSelection (bool slotChanged) override { calls.add (slotChanged ? "follow slot" : "follow singer"); }
    void showSingerDynamics() override { calls.add ("dynamics"); }
    void routingChanged() override { calls.add ("routing"); }
    void showVocalStatus (const juce::String& text, juce::Colour) override { calls.add ("vocal line: " + text); }
    // Both vocal line calls record the same text, so the cases do not tell them apart.
    void showVocalStatusText (const juce::String& text) override { calls.add ("vocal line: " + text); }
    void showVocalProfileLine (const juce::String& text) override
    {
        calls.add ("profile status");
        // Kept so the FLOW 8 case can check that the line names the chosen profile.
        profileLine = text;
    }
    bool isAcappellaImportRunning() const override { return false; }
    bool isVenueCalibrationActive() const override { return false; }
    bool isAutoGainRunning() const override { return false; }
    int getMeasurementInputId() const override { return 1; }
    void holdLibraryButtons (bool) override {}
    void saveCapturedProfile (const vocallibrary::Fingerprint&, const juce::String&, const juce::String&) override {}

    juce::StringArray calls;
    juce::String profileLine;
    MixerSession* session = nullptr;
    SingerSetupPage* page = nullptr;
};

// Members are declared before session and page, so they exist before the page takes references to
// them and are destroyed after it.
struct SingerSetupPageRig
{
    SingerSetupPageRig (DazodExternalMixerKind kind, MixerPage openPage)
    {
        MixerSession::Opening opening;
        // The song state starts from an empty playlist item; only its kind is set from the case.
        opening.song = buildExternalMixerSongState (PlaylistItem());
        opening.song.kind = kind;
        opening.sourceNames = { "Backing Track" };
        // A saved profile with a voice, which the FLOW 8 vocal profile box lists.
        auto& anna = opening.settings.singers[1];
        anna.configured = true;
        anna.name = "Anna";
        anna.voice.valid = true;
        session = std::make_unique<MixerSession> (std::move (opening), nullptr);
        session->setPage (openPage);
        page = std::make_unique<SingerSetupPage> (*session, controller, state, clock, captureInput, frame);
        frame.session = session.get();
        frame.page = page.get();
        // As the window fills the page when it opens.
        page->updateGlobalSingerSetupHeader();
        // Only the page's own controls are written into the table; every other entry stays null.
        page->addToControlTable (table);
    }

    template <typename Control>
    Control& control (MixerControl c) { return *static_cast<Control*> (table[(size_t) c]); }

    // A synchronous notification runs the page's handler before choose returns, so calls and the
    // session can be checked right after.
    void choose (MixerControl box, int id) { control<juce::ComboBox> (box).setSelectedId (id, juce::sendNotificationSync); }

    ManualClock clock { 1000 };
    RecordingMidiBackend midi;
    DazodExternalMixerController controller { {}, &clock, &midi };
    MixerWindowState state;
    // No device manager: nothing opens.
    MixerCaptureInput captureInput { nullptr, {} };
    RecordingSingerFrame frame;
    std::array<juce::Component*, numMixerControls> table {};
    std::unique_ptr<MixerSession> session;
    std::unique_ptr<SingerSetupPage> page;
};
} // namespace

TEST (SingerSetupPage, TheSingerBoxReachesTheSessionsSelectionAndTheListsShowIt)
{
    struct Case
    {
        const char* name;
        DazodExternalMixerKind kind;
        MixerPage page;
        int singersListed, chosen;
        juce::StringArray expectedCalls;
        juce::String heading;
    };
    // XR/MR lists 16 singers and FLOW 8 lists 7. "singer rows shown" is expected only for XR/MR
    // when the singer controls are open, not on the MIXER page and not on FLOW 8.
    const Case cases[] = {
        { "XR/MR on the singer page", DazodExternalMixerKind::xair, MixerPage::singerSetup, 16, 3,
          { "sends stored", "select 3/1", "singer rows shown", "follow singer" },
          "GLOBAL SINGER SETUP - Singer profile 3 - " },
        { "XR/MR beside SMART FX", DazodExternalMixerKind::xair, MixerPage::singerOnSmartFx, 16, 2,
          { "sends stored", "select 2/1", "singer rows shown", "follow singer" },
          "GLOBAL SINGER SETUP - Anna - " },
        { "XR/MR on the MIXER page", DazodExternalMixerKind::xair, MixerPage::mixer, 16, 4,
          { "sends stored", "select 4/1", "follow singer" },
          "GLOBAL SINGER SETUP - Singer profile 4 - " },
        { "FLOW 8", DazodExternalMixerKind::flow8, MixerPage::singerSetup, 7, 5,
          { "sends stored", "select 5/1", "follow singer" },
          "GLOBAL SINGER SETUP - FLOW 8 " + flow8StripName (5) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SingerSetupPageRig rig (c.kind, c.page);
        // Holds the settings of each commit made through the state's callback, one entry per
        // commit.
        std::vector<DazodExternalMixerGlobalSettings> committed;
        rig.state.callbacks.commitSongState = [&] (const DazodExternalMixerSongState&, const DazodExternalMixerGlobalSettings& settings, bool)
        {
            committed.push_back (settings);
            return juce::Result::ok();
        };
        auto& singerBox = rig.control<juce::ComboBox> (MixerControl::singerProfileBox);
        ASSERT_EQ (singerBox.getNumItems(), c.singersListed);
        // Before any choice, the box shows the session's current selection.
        EXPECT_EQ (singerBox.getSelectedId(), rig.session->working.selectedSingerSlot);

        rig.choose (MixerControl::singerProfileBox, c.chosen);
        EXPECT_EQ (rig.frame.calls, c.expectedCalls);
        EXPECT_EQ (rig.session->working.selectedSingerSlot, c.chosen);
        EXPECT_EQ (singerBox.getSelectedId(), c.chosen);
        EXPECT_TRUE (rig.control<juce::Label> (MixerControl::singerSetupHeading).getText().startsWith (c.heading))
            << rig.control<juce::Label> (MixerControl::singerSetupHeading).getText();
        MixerControlValues values;
        rig.page->readValues (values);
        EXPECT_EQ (values.singerProfileId, c.chosen);

        // A value the window loads into the box is not a choice.
        rig.frame.calls.clear();
        {
            // While this guard lives, the page treats a box change as loaded. Choosing 1 must
            // record no call and leave the selected slot at the chosen one.
            RefreshingControls loading (rig.state.refreshingControls);
            rig.choose (MixerControl::singerProfileBox, 1);
        }
        EXPECT_TRUE (rig.frame.calls.isEmpty());
        EXPECT_EQ (rig.session->working.selectedSingerSlot, c.chosen);
        // The page shows the session's selection again when it refills its lists.
        rig.page->updateGlobalSingerSetupHeader();
        EXPECT_EQ (singerBox.getSelectedId(), c.chosen);

        if (c.kind == DazodExternalMixerKind::xair)
        {
            // The mic input is stored for the chosen singer and committed only while the singer
            // controls are open.
            rig.choose (MixerControl::micInputBox, 6);
            // The setup is read from the chosen singer's entry (slot c.chosen at index c.chosen -
            // 1) for the session's current mixer model.
            const auto& setup = currentModelMixerSetup (rig.session->working.settings.singers[(size_t) c.chosen - 1],
                                                        currentMixerModelIndex (rig.session->working));
            if (c.page == MixerPage::mixer)
            {
                // On the MIXER page the mic input change is neither stored nor committed, and the
                // frame is not called.
                EXPECT_TRUE (rig.frame.calls.isEmpty());
                EXPECT_TRUE (committed.empty());
                EXPECT_NE (setup.micInputChannel, 6);
            }
            else
            {
                // Elsewhere the frame is asked only to push settings; the single commit goes
                // through the state callback and carries channel 6.
                EXPECT_EQ (rig.frame.calls, juce::StringArray { "settings pushed" });
                ASSERT_EQ (committed.size(), 1u);
                EXPECT_EQ (currentModelMixerSetup (committed.back().singers[(size_t) c.chosen - 1],
                                                   currentMixerModelIndex (rig.session->working)).micInputChannel, 6);
                EXPECT_EQ (setup.micInputChannel, 6);
                EXPECT_EQ (rig.session->working.selectedSingerSlot, c.chosen);
            }
        }
        else
        {
            // The FLOW 8 strip takes the saved profile chosen for it.
            auto& profileBox = rig.control<juce::ComboBox> (MixerControl::vocalProfileBox);
            // Only Anna has a saved voice, so the list holds one other entry plus Anna at index 1.
            ASSERT_EQ (profileBox.getNumItems(), 2);
            EXPECT_EQ (profileBox.getItemText (1), "Anna");
            // Id 1002 is taken as Anna's entry; choosing it links the strip to profile slot 2,
            // which the strip records as profileSourceChannel 2 and marks configured.
            rig.choose (MixerControl::vocalProfileBox, 1002);
            const auto& strip = rig.session->working.song.singers[(size_t) c.chosen - 1];
            EXPECT_EQ (strip.profileSourceChannel, 2);
            EXPECT_TRUE (strip.configured);
            EXPECT_EQ (rig.frame.calls, juce::StringArray { "profile status" });
            EXPECT_TRUE (rig.frame.profileLine.contains ("Anna")) << rig.frame.profileLine;
        }
    }
}
