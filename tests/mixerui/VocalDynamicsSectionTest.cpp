#include <gtest/gtest.h>

#include "mixerlink/DazodExternalMixerController.h"
#include "mixerui/MixerWindowLook.h"
#include "mixerui/MixerWindowTestRig.h"
#include "mixerui/VocalDynamicsSection.h"
#include "song/PlaylistItem.h"
#include "song/SongStateTransfer.h"
#include "support/ManualClock.h"
#include "support/RecordingMidiBackend.h"

#include <memory>
#include <vector>

// The vocal dynamics section on a session with no window around it: its toggles reach the
// session and the frame, its level line follows the session's mixer kind, and DESIGN + APPLY
// waits for the whole-song analysis on the frame's smart vocal run.

namespace
{
struct RecordingDynamicsFrame final : VocalDynamicsSection::Frame
{
    explicit RecordingDynamicsFrame (MixerSession& s) : session (s)
    {
        SmartVocalRun::MixerSink sink;
        sink.xairDynamics = [this] (const DazodSmartVocalDynamicsState& d)
        {
            sentDynamics.push_back (d);
            return juce::Result::ok();
        };
        run = std::make_unique<SmartVocalRun> (session, std::move (sink));
    }

    bool isPending (const juce::Component&) const override { return false; }
    MixerControlValues readControlValues() const override
    {
        // As the window reads them: the session's kind, the singer page's boxes, the section's toggles.
        MixerControlValues v;
        v.mixerKind = session.getKind();
        v.singerProfileId = singer;
        v.vocalChannelId = vocalChannel;
        v.micInputId = micInput;
        section->readValues (v);
        return v;
    }
    void showVocalChannelId (int id) override { vocalChannel = id; }
    void storeDynamicsOnSingerPage() override { ++stores; }
    void showSingerHeader() override { ++headers; }
    void showVocalProfileStatus() override { ++profileLines; }
    void pushMixerSettings() override { ++pushes; }
    void dynamicsEnablementChanged() override { ++layouts; }
    void autoGainRunChanged() override { ++autoGainChanges; }
    void takeControlsIntoSession() override
    {
        // As the window does: what the controls show goes into the session first.
        ++preparations;
        session.controls = readControlValues();
    }
    SmartVocalRun& smartVocal() override { return *run; }
    void showRunResult (const SmartVocalRun::Result& result) override { results.push_back (result); }
    void showDynamicsRunStatus (const SmartVocalRun::Status& status) override { statuses.push_back (status); }
    void requestWholeSongAnalysis() override { ++analysisRequests; }

    MixerSession& session;
    VocalDynamicsSection* section = nullptr;
    std::unique_ptr<SmartVocalRun> run;
    int micInput = 1, singer = 1, vocalChannel = 1;
    int stores = 0, headers = 0, profileLines = 0, pushes = 0, layouts = 0, preparations = 0, analysisRequests = 0, autoGainChanges = 0;
    std::vector<SmartVocalRun::Result> results;
    std::vector<SmartVocalRun::Status> statuses;
    std::vector<DazodSmartVocalDynamicsState> sentDynamics;
};

struct DynamicsSectionRig
{
    explicit DynamicsSectionRig (DazodExternalMixerKind kind, const DazodExternalMixerGlobalSettings& settings = {})
    {
        MixerSession::Opening opening;
        opening.song = buildExternalMixerSongState (PlaylistItem());
        opening.song.kind = kind;
        opening.settings = settings;
        opening.sourceNames = { "Backing Track" };
        session = std::make_unique<MixerSession> (std::move (opening), nullptr);
        frame = std::make_unique<RecordingDynamicsFrame> (*session);
        section = std::make_unique<VocalDynamicsSection> (*session, controller, clock, *frame);
        frame->section = section.get();
        // As the window shows the section when it opens.
        section->loadDynamicsControls();
        section->updateEnablement();
        section->updateSingerLevelStatus();
    }

    template <typename Control>
    Control& control (MixerControl c)
    {
        std::array<juce::Component*, numMixerControls> table {};
        section->addToControlTable (table);
        return *static_cast<Control*> (table[(size_t) c]);
    }

    void toggle (MixerControl c, bool on) { control<juce::Button> (c).setToggleState (on, juce::sendNotificationSync); }
    juce::String line() { return control<juce::Label> (MixerControl::dynamicsStatusLabel).getText(); }

    ManualClock clock { 1000 };
    RecordingMidiBackend midi;
    DazodExternalMixerController controller { {}, &clock, &midi };
    std::unique_ptr<MixerSession> session;
    std::unique_ptr<RecordingDynamicsFrame> frame;
    std::unique_ptr<VocalDynamicsSection> section;
};

DazodExternalMixerAnalysis completeDynamicsAnalysis()
{
    DazodExternalMixerAnalysis a;
    a.loudnessValid = a.programmeScoresValid = a.bedValid = true;
    a.programmeBands.valid = true;
    return a;
}
} // namespace

TEST (VocalDynamicsSection, AToggleReachesTheSessionAndTheFrameWithNoWindow)
{
    DynamicsSectionRig rig (DazodExternalMixerKind::xair);
    auto& gate = rig.control<juce::Button> (MixerControl::includeGateToggle);
    auto& recall = rig.control<juce::Button> (MixerControl::recallDynamicsToggle);
    auto& design = rig.control<juce::Button> (MixerControl::designDynamicsButton);
    ASSERT_FALSE (gate.getToggleState());
    ASSERT_FALSE (rig.session->controls.includeGate);
    EXPECT_FALSE (recall.isEnabled());
    EXPECT_FALSE (design.isEnabled());
    const int layouts = rig.frame->layouts;

    rig.toggle (MixerControl::includeGateToggle, true);
    EXPECT_TRUE (rig.session->controls.includeGate);
    EXPECT_EQ (rig.frame->stores, 1);
    // The gate opens the recall and the design, and the window lays them out again.
    EXPECT_TRUE (recall.isEnabled());
    EXPECT_TRUE (design.isEnabled());
    EXPECT_EQ (rig.frame->layouts, layouts + 1);
    EXPECT_TRUE (rig.line().contains (" | Gate ")) << rig.line();

    // The recall is stored as well, but changes nothing that may be used.
    const bool recalled = ! recall.getToggleState();
    rig.toggle (MixerControl::recallDynamicsToggle, recalled);
    EXPECT_EQ (rig.session->controls.recallDynamics, recalled);
    EXPECT_EQ (rig.frame->stores, 2);
    EXPECT_EQ (rig.frame->layouts, layouts + 1);

    // What the window collects is what the toggles show.
    MixerControlValues collected;
    rig.section->readValues (collected);
    EXPECT_TRUE (collected.includeGate);
    EXPECT_FALSE (collected.includeCompressor);
    EXPECT_EQ (collected.recallDynamics, recalled);

    // The vocal lead goes into the settings at once.
    rig.control<juce::Slider> (MixerControl::vocalLeadSlider).setValue (6.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (rig.session->working.settings.preferredVocalLeadDb, 6.5f);

    // A load from the working song shows the song's dynamics and tells the frame the channel.
    rig.session->working.song.dynamics.gateEnabled = false;
    rig.session->working.song.dynamics.compressorEnabled = true;
    rig.session->working.song.dynamics.vocalChannel = 3;
    rig.frame->vocalChannel = 1;
    rig.section->loadDynamicsControls();
    EXPECT_FALSE (gate.getToggleState());
    EXPECT_TRUE (rig.control<juce::Button> (MixerControl::includeCompressorToggle).getToggleState());
    EXPECT_EQ (rig.frame->vocalChannel, 3);
    EXPECT_EQ (rig.frame->stores, 2) << "a load stores nothing";
}

TEST (VocalDynamicsSection, TheLevelLineAndTheAutoGainFollowTheSessionsKind)
{
    DazodExternalMixerGlobalSettings calibrated;
    calibrateFirstSinger (calibrated);

    const juce::String notCalibrated { "Singer level not calibrated - AUTO VOCAL GAIN measures the real mic input once." };
    const juce::String flowInput2 { "FLOW Input 2 | native compressor 100% | input gain is left to FLOW EZ-GAIN; Dazod does not overwrite it." };
    const juce::String flowUsb { "FLOW USB/BT: FX1/FX2 sends available; this strip has no compressor or analogue gain control." };

    struct Case
    {
        const char* name;
        DazodExternalMixerKind kind;
        bool calibrated;
        int strip;
        bool gate, compressor;
        juce::String expected;
        bool autoGainUsable, compressorUsable;
    };
    const Case cases[] = {
        { "XR/MR, nothing ticked", DazodExternalMixerKind::xair, false, 1, false, false, notCalibrated, true, true },
        { "XR/MR, gate and compressor", DazodExternalMixerKind::xair, false, 1, true, true,
          notCalibrated + " | Gate -58.0 dB | Comp -22.4 dB @ 2.0:1", true, true },
        { "XR/MR, calibrated, compressor", DazodExternalMixerKind::xair, true, 1, false, true,
          "Singer level ready: peak -6.0 dB | RMS -18.0 dB | noise -60.0 dB | Comp -18.4 dB @ 2.0:1", true, true },
        // The strip box's choice means nothing to an XR/MR line.
        { "XR/MR, singer 7", DazodExternalMixerKind::xair, false, 7, false, false, notCalibrated, true, true },
        { "FLOW 8, input 2", DazodExternalMixerKind::flow8, false, 2, true, true, flowInput2, false, true },
        // A calibrated level profile is the XR/MR's: a FLOW 8 line never shows it, nor the gate.
        { "FLOW 8, input 2, calibrated", DazodExternalMixerKind::flow8, true, 2, true, true, flowInput2, false, true },
        { "FLOW 8, USB/BT strip", DazodExternalMixerKind::flow8, false, 7, false, true, flowUsb, false, false },
        { "Mixer Off", DazodExternalMixerKind::none, false, 1, false, false, notCalibrated, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DynamicsSectionRig rig (c.kind, c.calibrated ? calibrated : DazodExternalMixerGlobalSettings {});
        rig.frame->singer = c.strip;
        rig.toggle (MixerControl::includeGateToggle, c.gate);
        rig.toggle (MixerControl::includeCompressorToggle, c.compressor);
        rig.section->updateEnablement();
        rig.section->updateSingerLevelStatus();

        EXPECT_EQ (rig.line(), c.expected);
        EXPECT_EQ (rig.control<juce::Label> (MixerControl::dynamicsStatusLabel).findColour (juce::Label::textColourId),
                   juce::Colours::white.withAlpha (0.78f));
        EXPECT_EQ (rig.control<juce::Button> (MixerControl::autoVocalGainButton).isEnabled(), c.autoGainUsable);
        EXPECT_EQ (rig.control<juce::Button> (MixerControl::includeCompressorToggle).isEnabled(), c.compressorUsable);

        // AUTO VOCAL GAIN starts only on an XR/MR, and there waits for the channel's meter.
        rig.control<juce::Button> (MixerControl::autoVocalGainButton).onClick();
        EXPECT_FALSE (rig.section->isAutoGainRunning());
        if (c.kind == DazodExternalMixerKind::xair)
        {
            EXPECT_EQ (rig.line(), "Waiting for live vocal meter telemetry - CONNECT / TEST, then try again.");
            EXPECT_EQ (rig.frame->pushes, 1);
        }
        else
        {
            EXPECT_EQ (rig.line(), c.expected);
            EXPECT_EQ (rig.frame->pushes, 0);
        }
    }
}

TEST (VocalDynamicsSection, TheDesignWaitsForTheAnalysisItAsksForAndTheOneClickRunCanTakeItOver)
{
    const juce::String analysingText { "Analysing the whole song - Vocal Dynamics will apply automatically when ready." };
    const juce::String waitingText { "Waiting for whole-song analysis - Vocal Dynamics will apply automatically when ready." };

    for (const bool takenOver : { false, true })
    {
        SCOPED_TRACE (takenOver ? "the one-click run took over" : "left to itself");
        DynamicsSectionRig rig (DazodExternalMixerKind::xair);
        auto& design = rig.control<juce::Button> (MixerControl::designDynamicsButton);

        // Nothing ticked: the run's hint, and nothing asked.
        design.onClick();
        ASSERT_EQ (rig.frame->statuses.size(), 1u);
        EXPECT_EQ (rig.frame->statuses[0].text, "Tick Include Smart Gate and/or Include Smart Compressor first.");
        EXPECT_EQ (rig.frame->analysisRequests, 0);

        // With the gate ticked and no analysis: one is asked for, and the design waits.
        rig.toggle (MixerControl::includeGateToggle, true);
        design.onClick();
        EXPECT_EQ (rig.frame->analysisRequests, 1);
        EXPECT_EQ (rig.line(), analysingText);
        EXPECT_EQ (rig.control<juce::Label> (MixerControl::dynamicsStatusLabel).findColour (juce::Label::textColourId),
                   MixerWindowLook::waiting);
        EXPECT_TRUE (rig.frame->results.empty());

        // Pressed again while it is on its way: it waits without asking again.
        rig.session->analysisRequested = rig.session->analysisRunning = true;
        design.onClick();
        EXPECT_EQ (rig.frame->analysisRequests, 1);
        EXPECT_EQ (rig.line(), waitingText);
        // Each press took what the controls show into the session first.
        EXPECT_EQ (rig.frame->preparations, 3);

        if (takenOver)
            rig.section->dropPendingDesign();
        rig.session->deliverAnalysis (completeDynamicsAnalysis());
        rig.section->analysisDelivered();
        if (takenOver)
        {
            EXPECT_TRUE (rig.frame->results.empty());
            EXPECT_TRUE (rig.frame->sentDynamics.empty());
            continue;
        }

        // The design ran once, with the gate the toggle shows, and reached the mixer.
        ASSERT_EQ (rig.frame->results.size(), 1u);
        EXPECT_TRUE (rig.frame->results[0].dynamics.text.startsWith ("VOCAL DYNAMICS SENT - Ch 1")) << rig.frame->results[0].dynamics.text;
        ASSERT_EQ (rig.frame->sentDynamics.size(), 1u);
        EXPECT_TRUE (rig.frame->sentDynamics[0].gateEnabled);
        EXPECT_FALSE (rig.frame->sentDynamics[0].compressorEnabled);

        // A later analysis does not design again.
        rig.section->analysisDelivered();
        EXPECT_EQ (rig.frame->results.size(), 1u);
    }
}

// In the window the section sits as its controls did: between the SMART FX page and the footer
// in the children's order, over the whole window, taking the mouse only on its own controls.
TEST (VocalDynamicsSection, ItsControlsKeepTheirPlaceInTheWindowAndOnlyTheyTakeTheMouse)
{
    MixerWindowTestRig rig;
    auto window = rig.make (DazodExternalMixerKind::xair);
    auto& section = window->getVocalDynamicsSection();
    window->setVisible (true);
    pressButton (*window, MixerControl::tabSingerSetup);
    ASSERT_TRUE (window->getSession().getPage() == MixerPage::singerSetup);

    // Every control from the dynamics heading to the dynamics status line is the section's.
    const int first = (int) MixerControl::dynamicsHeading, last = (int) MixerControl::dynamicsStatusLabel;
    for (int i = 0; i < numMixerControls; ++i)
        EXPECT_EQ (window->getControl ((MixerControl) i)->getParentComponent() == &section, i >= first && i <= last)
            << "control " << i;

    const int at = window->getIndexOfChildComponent (&section);
    ASSERT_GE (at, 1);
    EXPECT_EQ (window->getChildComponent (at - 1), &window->getSmartFxPage());
    EXPECT_EQ (window->getChildComponent (at + 1), window->getControl (MixerControl::saveCloseButton));
    EXPECT_EQ (section.getBounds(), window->getLocalBounds());

    // Its button takes its own press; a window control and a page beneath it still take theirs.
    const auto reaches = [&window] (juce::Component* control)
    {
        auto* hit = window->getComponentAt (control->getBounds().getCentre());
        return hit == control || control->isParentOf (hit);
    };
    auto* autoGain = window->getControl (MixerControl::autoVocalGainButton);
    ASSERT_TRUE (autoGain->isVisible());
    EXPECT_EQ (window->getComponentAt (autoGain->getBounds().getCentre()), autoGain);
    auto* tab = window->getControl (MixerControl::tabMixer);
    EXPECT_EQ (window->getComponentAt (tab->getBounds().getCentre()), tab);
    auto* singerBox = window->getControl (MixerControl::singerProfileBox);
    ASSERT_TRUE (singerBox->isVisible());
    EXPECT_TRUE (reaches (singerBox));
    auto* trim = window->getControl (MixerControl::liveSpaceTrimSlider);
    ASSERT_TRUE (trim->isVisible());
    EXPECT_TRUE (reaches (trim));
}
