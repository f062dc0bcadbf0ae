#include <gtest/gtest.h>

#include "mixerlink/DazodExternalMixerController.h"
#include "mixerui/MixerWindowLook.h"
#include "mixerui/MixerWindowTestRig.h"
#include "mixerui/SmartFxPage.h"
#include "mixerui/SmartVocalDesk.h"
#include "mixersession/RackEdits.h"
#include "song/PlaylistItem.h"
#include "song/SongStateTransfer.h"
#include "support/ManualClock.h"
#include "support/RecordingMidiBackend.h"

#include <memory>
#include <vector>

// The SMART FX page sits in the window as its controls did: the same place in the children's
// order (which is what draws over what), the whole window's bounds, and the mouse only on its
// own controls, so the window's controls it covers are still reached.

TEST (SmartFxPage, ItsControlsKeepTheirPlaceInTheWindowAndOnlyTheyTakeTheMouse)
{
    MixerWindowTestRig rig;
    auto window = rig.make (DazodExternalMixerKind::xair);
    auto& page = window->getSmartFxPage();
    window->setVisible (true);
    pressButton (*window, MixerControl::tabSmartFx);
    ASSERT_TRUE (window->getSession().getPage() == MixerPage::smartFx);

    // Every control from the rack heading to APPLY CURRENT FX SLOT is the page's.
    const int first = (int) MixerControl::rackHeading, last = (int) MixerControl::applyFxSlotButton;
    for (int i = 0; i < numMixerControls; ++i)
        EXPECT_EQ (window->getControl ((MixerControl) i)->getParentComponent() == &page, i >= first && i <= last)
            << "control " << i;

    // Between the vocal profile library's controls and the dynamics heading, as they were.
    const int at = window->getIndexOfChildComponent (&page);
    ASSERT_GE (at, 1);
    EXPECT_EQ (window->getChildComponent (at - 1), &window->getVocalProfileLibraryView());
    EXPECT_EQ (window->getChildComponent (at + 1), window->getControl (MixerControl::dynamicsHeading)->getParentComponent());
    EXPECT_EQ (page.getBounds(), window->getLocalBounds());

    // A press on one of its buttons reaches the button; one on a window control beneath the
    // page reaches that control.
    auto* rackButton = window->getControl (MixerControl::designRackButton);
    ASSERT_TRUE (rackButton->isVisible());
    EXPECT_EQ (window->getComponentAt (rackButton->getBounds().getCentre()), rackButton);
    auto* title = window->getControl (MixerControl::title);
    ASSERT_TRUE (title->isVisible());
    EXPECT_EQ (window->getComponentAt (title->getBounds().getCentre()), title);
    auto* tab = window->getControl (MixerControl::tabMixer);
    EXPECT_EQ (window->getComponentAt (tab->getBounds().getCentre()), tab);
}

// Its children are its controls and nothing else, in the window's control order (the send
// rows' and slot cards' controls included, which their rows and cards own).
TEST (SmartFxPage, ItsChildrenAreItsControlsInTheWindowsControlOrder)
{
    MixerWindowTestRig rig;
    auto window = rig.make (DazodExternalMixerKind::xair);
    auto& page = window->getSmartFxPage();
    const int first = (int) MixerControl::rackHeading, last = (int) MixerControl::applyFxSlotButton;
    ASSERT_EQ (page.getNumChildComponents(), last - first + 1);
    for (int i = first; i <= last; ++i)
        EXPECT_EQ (page.getChildComponent (i - first), window->getControl ((MixerControl) i)) << "control " << i;
}

// The page on a session with no window around it: AUTO SET THIS VOCAL'S FX SENDS waits for the
// whole-song analysis it asks for and then designs through the frame's mixer, and the rack
// remembers which slots reached the mixer and whether a hand-chosen effect waits for APPLY.

namespace
{
struct RecordingSmartFxFrame final : SmartFxPage::Frame
{
    void pushMixerSettings() override { ++pushes; }
    bool isPending (const juce::Component&) const override { return false; }
    MixerControlValues readControlValues() const override
    {
        // As the window reads them: the session's kind and the page's own controls.
        MixerControlValues v;
        v.mixerKind = session->getKind();
        page->readValues (v);
        return v;
    }
    void selectSingerAndFxSlot (int, int) override {}
    void updateMixerKindEnablement() override { ++enablements; }
    void runSmartVocalForSong() override {}
    void requestWholeSongAnalysis() override { ++analysisRequests; }
    SmartVocalRackOptions rackDesignOptions (DazodExternalMixerKind kind) override
    {
        SmartVocalRackOptions options;
        options.kind = rackDesignKind (kind);
        return options;
    }
    SmartVocalCommandSink mixerCommandSink() override
    {
        return [this] (const SmartVocalMixerCommand& c)
        {
            commands.push_back (c);
            return juce::Result::ok();
        };
    }
    bool commitRackDesign() override
    {
        ++commits;
        return true;
    }
    void showVocalSentUntilAnswered (const juce::String& sentText, const juce::String&) override { sentLines.add (sentText); }
    void showVocalDoneUnlessASendFails (const juce::String& text) override
    {
        SmartVocalDesk::showStatus (page->getVocalStatusLine(), text, MixerWindowLook::success);
    }
    bool isAwaitingVocalAnswer() const override { return false; }
    void rackChoicesRebuilt() override {}
    void storeSingerSetup (bool) override { ++singerStores; }
    void loadSingerMixerSetupControls() override {}
    void showSingerRackValues (const MixerControlValues&) override {}
    int getSelectedRackSlot() const override { return 1; }
    int getSendFeedChannel() const override { return 1; }
    bool isSendParallel() const override { return false; }
    int getSmartEffectId() const override { return 1; }
    void showSmartEffectId (int) override {}
    void fxParameterCountChanged() override {}
    void showLiveDelivery() override { ++deliveryLines; }

    MixerSession* session = nullptr;
    SmartFxPage* page = nullptr;
    int pushes = 0, enablements = 0, analysisRequests = 0, commits = 0, singerStores = 0, deliveryLines = 0;
    std::vector<SmartVocalMixerCommand> commands;
    juce::StringArray sentLines;
};

struct SmartFxPageRig
{
    explicit SmartFxPageRig (const DazodExternalMixerSongState& song)
    {
        MixerSession::Opening opening;
        opening.song = song;
        opening.sourceNames = { "Backing Track" };
        session = std::make_unique<MixerSession> (std::move (opening), nullptr);
        frame.session = session.get();
        page = std::make_unique<SmartFxPage> (*session, controller, state, clock, frame);
        frame.page = page.get();
        // As the window shows the page when it opens.
        page->rebuildRackChoicesForKind();
        page->refreshFxSlotChoices();
    }

    template <typename Control>
    Control& control (MixerControl c)
    {
        std::array<juce::Component*, numMixerControls> table {};
        page->addToControlTable (table);
        return *static_cast<Control*> (table[(size_t) c]);
    }

    juce::String line() { return control<juce::Label> (MixerControl::smartVocalStatusLabel).getText(); }
    juce::Colour lineColour() { return control<juce::Label> (MixerControl::smartVocalStatusLabel).findColour (juce::Label::textColourId); }

    ManualClock clock { 1000 };
    RecordingMidiBackend midi;
    DazodExternalMixerController controller { {}, &clock, &midi };
    MixerWindowState state;
    RecordingSmartFxFrame frame;
    std::unique_ptr<MixerSession> session;
    std::unique_ptr<SmartFxPage> page;
};

// A song of a kind whose four rack slots are in use as given; singer 1 sends -20 dB to FX1 when asked.
DazodExternalMixerSongState smartFxPageSong (DazodExternalMixerKind kind, std::array<bool, 4> inUse, bool singerSends)
{
    auto song = buildExternalMixerSongState (PlaylistItem());
    song.kind = kind;
    for (size_t n = 0; n < 4; ++n)
        song.fxSlots[n].configured = song.fxSlots[n].enabled = inUse[n];
    song.singers[0].fxSend = { -60.0f, -60.0f, -60.0f, -60.0f };
    if (singerSends)
    {
        song.singers[0].configured = true;
        song.singers[0].fxSend[0] = -20.0f;
    }
    return song;
}

DazodExternalMixerAnalysis smartFxCompleteAnalysis()
{
    DazodExternalMixerAnalysis a;
    a.loudnessValid = a.programmeScoresValid = a.bedValid = true;
    a.programmeBands.valid = true;
    return a;
}
} // namespace

TEST (SmartFxPage, AutoSetSendsWaitsForTheAnalysisItAsksForThenDesignsThroughTheFrame)
{
    const juce::String analysingText { "Analysing the whole song - this vocal's FX sends will apply automatically." };
    const juce::String waitingText { "Waiting for whole-song analysis - this vocal's FX sends will apply automatically." };
    const juce::String noSendsText { "This vocal has no FX sends enabled. Tick Use beside the rack slots you want first." };
    enum class Analysis { complete, none, running };

    struct Case
    {
        const char* name;
        DazodExternalMixerKind kind;
        bool singerSends;
        Analysis analysis;
        juce::String firstLine;   // the line after the press (empty: the design ran at once)
        bool designs;             // a send reaches the frame's mixer once the analysis is there
    };
    const Case cases[] = {
        { "FLOW 8, analysed", DazodExternalMixerKind::flow8, true, Analysis::complete, {}, true },
        { "FLOW 8, never analysed", DazodExternalMixerKind::flow8, true, Analysis::none, analysingText, true },
        { "FLOW 8, analysis on its way", DazodExternalMixerKind::flow8, true, Analysis::running, waitingText, true },
        { "FLOW 8, no send ticked", DazodExternalMixerKind::flow8, false, Analysis::complete, noSendsText, false },
        { "Mixer Off", DazodExternalMixerKind::none, true, Analysis::none, {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SmartFxPageRig rig (smartFxPageSong (c.kind, { true, true, false, false }, c.singerSends));
        auto& session = *rig.session;
        if (c.analysis == Analysis::complete)
            session.analysis = smartFxCompleteAnalysis();
        session.analysisRequested = session.analysisRunning = c.analysis == Analysis::running;
        const auto before = rig.line();

        rig.control<juce::Button> (MixerControl::autoSetFxSendsButton).onClick();
        EXPECT_EQ (rig.frame.analysisRequests, c.kind != DazodExternalMixerKind::none && c.analysis == Analysis::none ? 1 : 0);
        if (c.kind == DazodExternalMixerKind::none)
        {
            EXPECT_EQ (rig.line(), before);
            EXPECT_TRUE (rig.frame.commands.empty());
            continue;
        }
        if (c.firstLine.isNotEmpty())
        {
            EXPECT_EQ (rig.line(), c.firstLine);
            EXPECT_EQ (rig.lineColour(), MixerWindowLook::waiting);
        }
        if (c.analysis != Analysis::complete)
        {
            // Nothing goes out until the analysis arrives; then the sends run once.
            EXPECT_TRUE (rig.frame.commands.empty());
            session.deliverAnalysis (smartFxCompleteAnalysis());
            rig.page->runPendingVocalFxSends();
        }

        if (! c.designs)
        {
            EXPECT_TRUE (rig.frame.commands.empty());
            EXPECT_EQ (rig.frame.commits, 0);
            continue;
        }
        ASSERT_EQ (rig.frame.commands.size(), 1u);
        EXPECT_EQ (rig.frame.commands[0].type, SmartVocalMixerCommand::Type::flow8FxSend);
        EXPECT_EQ (rig.frame.commands[0].channel, 1);
        EXPECT_EQ (rig.frame.commands[0].slot, 1);
        EXPECT_EQ (rig.frame.commits, 1);
        EXPECT_TRUE (rig.line().startsWith ("THIS VOCAL'S FX SENDS APPLIED - FX1 design ")) << rig.line();
        EXPECT_EQ (rig.lineColour(), MixerWindowLook::success);
        // The send row shows the designed send (to the slider's 0.1 dB step).
        EXPECT_NEAR (rig.control<juce::Slider> (MixerControl::sendSlider1).getValue(), session.working.song.singers[0].fxSend[0], 0.05);

        // A later analysis does not send again.
        rig.page->runPendingVocalFxSends();
        EXPECT_EQ (rig.frame.commands.size(), 1u);
    }
}

TEST (SmartFxPage, TheRackRemembersWhichSlotsReachedTheMixerAndWhatWaitsForApply)
{
    struct Case
    {
        const char* name;
        DazodExternalMixerKind kind;
        std::array<bool, 4> appliedAfterSend;
    };
    const Case cases[] = {
        { "XR/MR: every slot in use", DazodExternalMixerKind::xair, { true, false, true, true } },
        { "FLOW 8: its two engines", DazodExternalMixerKind::flow8, { true, false, false, false } },
        { "Mixer Off: nothing", DazodExternalMixerKind::none, { false, false, false, false } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SmartFxPageRig rig (smartFxPageSong (c.kind, { true, false, true, true }, false));
        auto& page = *rig.page;
        EXPECT_FALSE (page.isFxEditStaged());
        EXPECT_EQ (page.getSlotsAppliedLive(), (std::array<bool, 4> {}));

        page.songSentToMixer();
        EXPECT_EQ (page.getSlotsAppliedLive(), c.appliedAfterSend);

        // A design adds the slots it delivered and leaves the others as they were.
        page.designDelivered ({ false, true, false, false }, false);
        auto expected = c.appliedAfterSend;
        expected[1] = true;
        EXPECT_EQ (page.getSlotsAppliedLive(), expected);
    }

    // A hand-chosen effect is staged for APPLY until a whole rack design ends it.
    SmartFxPageRig rig (smartFxPageSong (DazodExternalMixerKind::xair, { true, false, false, false }, false));
    auto& page = *rig.page;
    auto& box = rig.control<juce::ComboBox> (MixerControl::slotChoice2);
    const int enablements = rig.frame.enablements, lines = rig.frame.deliveryLines;
    box.setSelectedId (box.getItemId (1), juce::sendNotificationSync);
    EXPECT_TRUE (page.isFxEditStaged());
    EXPECT_EQ (rig.session->working.selectedFxSlot, 2);
    EXPECT_EQ (rig.line(), RackEditText::xairRackReady);
    EXPECT_EQ (rig.frame.enablements, enablements + 1);
    EXPECT_GT (rig.frame.deliveryLines, lines);
    EXPECT_TRUE (rig.frame.commands.empty()) << "a choice sends nothing before APPLY";

    page.designDelivered ({ true, false, false, false }, false);
    EXPECT_TRUE (page.isFxEditStaged());
    page.designDelivered ({}, true);
    EXPECT_FALSE (page.isFxEditStaged());
}
