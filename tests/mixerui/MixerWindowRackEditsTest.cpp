/*
 * Tests the SMART FX page's rack against a fake XR18 on loopback and a recording FLOW 8 MIDI
 * backend: how rows and send rows show a song, how effect choices are staged, and how live edits
 * reach the mixer. Each test builds a song with oneSingerSong and useSlot, then opens a window
 * through RackRig. XR tests start the fake mixer, wait for the window to subscribe, flush and
 * clear the log so that only the edit's own writes remain. They then act through the window and
 * check the working song, the status text and the writes, flushing again before reading the log.
 */
#include <gtest/gtest.h>

#include "mixerlink/FakeXrMixer.h"
#include "mixerlink/Flow8Commands.h"
#include "mixerlink/MixerTestWaits.h"
#include "mixerlink/XAirModelTables.h"
#include "mixerui/MixerWindowTestRig.h"
#include "mixersession/RackEdits.h"
#include "osc/OscMessage.h"
#include "smartvocal/LiveSpaceTranslation.h"
#include "smartvocal/Flow8FxCatalogue.h"
#include "song/XAirFxCatalogue.h"
#include "support/MessagePump.h"

// The SMART FX page's rack: rows and send rows shown from the song, effect choices staged for
// APPLY, and live edits that reach the mixer (the fake XR18 on loopback, or a FLOW 8 through a
// recording MIDI backend) while the song keeps its own values.

namespace
{
// The system clock: the pause after an effect type change ends. Live Space off, a FLOW 8 output.
struct RackRig : MixerWindowTestRig
{
    // A FLOW 8 test without a MIDI output shows the failure path by clearing the output list this
    // constructor fills.
    RackRig()
    {
        systemClock = true;
        liveSpace.enabled = false;
        midi.outputs.add (juce::MidiDeviceInfo ("FLOW 8", "flow8-port"));
    }

    // Without this call the window has no mixer address, so XR live edits report that the address
    // is not configured. Returns false when the fake mixer cannot start, so callers can ASSERT on
    // it.
    bool startMixer()
    {
        if (! mixer.start())
            return false;
        useMixer (mixer);
        return true;
    }

    // Unset slot types default as the tests expect: the tests that never call setFxType wait for
    // the controller to report type 0.
    FakeXrMixer mixer { "XR18" };
};

// n is the 1-based slot number; the combo boxes sit at consecutive control ids starting from slot
// 1's choice box.
juce::ComboBox& rackBox (ExternalMixerSetupWindow& w, int n) { return control<juce::ComboBox> (w, mixerControlAt (MixerControl::slotChoice1, n - 1)); }

// The knobs are the children of the parameter viewport's viewed component, in parameter order. For
// Hall Reverb, index 0 is the pre-delay and index 1 the knob the tests check against defs[1].
juce::Slider& parameterKnob (ExternalMixerSetupWindow& w, int i)
{
    auto* container = control<juce::Viewport> (w, MixerControl::fxParameterViewport).getViewedComponent();
    return *dynamic_cast<juce::Slider*> (container->getChildComponent (i));
}

// Singer 1 on channel 1 with per-slot sends of -12, -18, -60 and -60 dB, so slot 1 starts at -12
// and slot 2 at -18. Slot 1 is the selected slot.
DazodExternalMixerSongState oneSingerSong (DazodExternalMixerKind kind)
{
    auto song = buildExternalMixerSongState (PlaylistItem());
    song.kind = kind;
    auto& singer = song.singers[0];
    singer.configured = true;
    singer.channel = 1;
    singer.dynamics.vocalChannel = 1;
    singer.fxSend = { -12.0f, -18.0f, -60.0f, -60.0f };
    song.selectedVocalChannel = 1;
    song.selectedFxSlot = 1;
    return song;
}

// n is 1-based: useSlot (song, 2, 6) fills fxSlots[1] with a fixed algorithm 6, sets fxSlot to 2
// and loads that algorithm's default parameters. Automatic choice is turned off.
void useSlot (DazodExternalMixerSongState& song, int n, int algorithm)
{
    auto& slot = song.fxSlots[(size_t) n - 1];
    slot.configured = slot.enabled = true;
    slot.fxSlot = n;
    slot.autoChooseEffect = false;
    slot.algorithm = algorithm;
    slot.effectParam = xairFxDefaultParameters (algorithm);
}

// What was written to the mixer (not the monitor's questions), in arrival order.
juce::StringArray writtenAddresses (const FakeXrMixer& mixer)
{
    // An OSC type tag string starts with ',', so a length above 1 means the message carries at
    // least one argument. Bare queries are left out along with the marker, keep-alive and meter
    // traffic.
    juce::StringArray out;
    for (const auto& m : mixer.getLog())
        if (m.typeTags.length() > 1 && m.address != "/marker" && m.address != "/xremote" && m.address != "/renew"
            && ! m.address.startsWith ("/meters") && ! m.address.startsWith ("/batchsubscribe"))
            out.add (m.address);
    return out;
}

// Keeps only the argument-carrying messages to one exact address, in log order, so a test can
// count the writes and read their values.
std::vector<FakeXrMixer::Logged> writesTo (const FakeXrMixer& mixer, const juce::String& address)
{
    std::vector<FakeXrMixer::Logged> out;
    for (const auto& m : mixer.getLog())
        if (m.address == address && m.typeTags.length() > 1)
            out.push_back (m);
    return out;
}

// Whatever the window sent before this has arrived once the marker has.
bool flush (ExternalMixerSetupWindow& w, FakeXrMixer& mixer)
{
    // The marker travels the controller's own send path after everything queued before it. Once
    // its count rises, the earlier messages are in the log. Returns false if the send fails or if
    // eventually gives up before the count rises.
    const int before = mixer.countReceived ("/marker");
    if (w.getController().sendXAirCommand (buildOscIntMessage ("/marker", 1)).failed())
        return false;
    return eventually ([&] { return mixer.countReceived ("/marker") > before; });
}

// Builds two-digit parameter addresses: fxSlot 3 with count 2 gives /fx/3/par/01 and /fx/3/par/02,
// which matches the order of a whole-slot write.
juce::StringArray parameterAddresses (int fxSlot, int count)
{
    juce::StringArray out;
    for (int p = 1; p <= count; ++p)
        out.add ("/fx/" + juce::String (fxSlot) + "/par/" + juce::String (p).paddedLeft ('0', 2));
    return out;
}
} // namespace

//==============================================================================
// Rows and send rows

TEST (MixerWindowRackEdits, XrRowsShowTheSelectedSlotTheMixersTypesAndTheSingersSends)
{
    // The mixer runs type 10 on slot 1 and type 17 on slot 3. The song uses algorithm 10 on slot 1
    // and algorithm 0 on slot 2.
    RackRig rig;
    rig.mixer.setFxType (1, 10);
    rig.mixer.setFxType (3, 17);   // no XR/MR type: never shown
    ASSERT_TRUE (rig.startMixer());
    auto song = oneSingerSong (DazodExternalMixerKind::xair);
    useSlot (song, 1, 10);
    useSlot (song, 2, 0);
    song.fxSlots[1].autoChooseEffect = song.fxSlots[1].autoDelayOnly = true;   // automatic, delays only
    song.fxSlots[1].recallOnPlay = false;
    song.selectedFxSlot = 2;
    auto window = rig.make (song);

    // The status only names the mixer's type after timer ticks have read the slot types back.
    ASSERT_TRUE (pumpMessagesUntil ([&]
    {
        window->runTimerTick();
        return text (*window, MixerControl::slotStatus1) == "Mixer: " + xairFxTypeName (10);
    }));
    EXPECT_EQ (text (*window, MixerControl::slotStatus3), "Mixer: --");

    juce::StringArray titles;
    for (int n = 1; n <= 4; ++n)
        titles.add (text (*window, mixerControlAt (MixerControl::slotTitle1, n - 1)));
    // Only the selected slot, slot 2 here, carries the EDIT mark.
    EXPECT_EQ (titles, juce::StringArray ({ "FX1", "FX2 - EDIT", "FX3", "FX4" }));
    EXPECT_EQ (rackBox (*window, 2).getSelectedId(), RackChoiceId::autoDelaysOnly);

    // The singer page's loading names the rows for the singer; a rack change names the effects.
    chooseEffect (*window, 2, RackChoiceId::autoReverbAndDelay);
    juce::StringArray sendLabels;
    for (int n = 1; n <= 4; ++n)
        sendLabels.add (text (*window, mixerControlAt (MixerControl::sendLabel1, n - 1)));
    // After the rack change, slot 2's label names its automatic choice and the unused slots read
    // Off / unused.
    const juce::String expectedSends[] = { "FX1 - " + xairFxTypeName (10), "FX2 - Auto Reverb", "FX3 - Off / unused", "FX4 - Off / unused" };
    EXPECT_EQ (sendLabels.joinIntoString ("|"), juce::StringArray (expectedSends, 4).joinIntoString ("|"));
    // XR rack ids are 100 plus the algorithm, so algorithm 10 shows as 110.
    EXPECT_EQ (rackBox (*window, 1).getSelectedId(), 110);
    EXPECT_EQ (rackBox (*window, 3).getSelectedId(), RackChoiceId::off);
    EXPECT_TRUE (control<juce::Button> (*window, MixerControl::useGlobalRackToggle).getToggleState());
    EXPECT_FALSE (control<juce::Button> (*window, MixerControl::recallGlobalRackToggle).getToggleState());

    auto& send1 = control<juce::Slider> (*window, MixerControl::sendSlider1);
    EXPECT_EQ (send1.getValue(), -12.0);
    // An XR send tops out at 0 dB, against +10 on a FLOW 8.
    EXPECT_EQ (send1.getMaximum(), 0.0);
    // The selected-slot slider follows slot 2, so it shows the -18 dB send rather than slot 1's
    // -12.
    EXPECT_EQ (control<juce::Slider> (*window, MixerControl::selectedSlotSendSlider).getValue(), -18.0);   // slot 2's send
}

TEST (MixerWindowRackEdits, AnEmptyRackAndAnUnconfiguredSinger)
{
    // No slot is enabled and the singer is unconfigured, so the rack toggle is off and every send
    // row is disabled at -60 dB.
    RackRig rig;
    auto song = oneSingerSong (DazodExternalMixerKind::xair);
    song.singers[0].configured = false;
    song.fxSlots[0].configured = true;   // a rack, none of it in use
    auto window = rig.make (song);

    EXPECT_FALSE (control<juce::Button> (*window, MixerControl::useGlobalRackToggle).getToggleState());
    EXPECT_TRUE (control<juce::Button> (*window, MixerControl::recallGlobalRackToggle).getToggleState());
    for (int n = 1; n <= 4; ++n)
    {
        auto& slider = control<juce::Slider> (*window, mixerControlAt (MixerControl::sendSlider1, n - 1));
        EXPECT_EQ (slider.getValue(), -60.0);
        EXPECT_FALSE (slider.isEnabled());
    }
    EXPECT_EQ (control<juce::Slider> (*window, MixerControl::selectedSlotSendSlider).getValue(), -60.0);
}

TEST (MixerWindowRackEdits, Flow8RowsShowPresetsTwoRowsAndSendsUpToPlusTen)
{
    // Two FLOW 8 slots on fixed presets 0 and 20, with slot 1 selected.
    RackRig rig;
    auto song = oneSingerSong (DazodExternalMixerKind::flow8);
    useSlot (song, 1, 0);
    useSlot (song, 2, 0);
    song.fxSlots[0].flow8Preset = 0;
    song.fxSlots[1].flow8Preset = 20;
    song.selectedFxSlot = 1;
    auto window = rig.make (song);

    EXPECT_EQ (rackBox (*window, 1).getSelectedId(), 501);
    EXPECT_EQ (rackBox (*window, 2).getSelectedId(), 516);
    // A FLOW 8 slot only shows the song's preset, marked one-way MIDI, because its state is not
    // read back. Rows 3 and 4 stay empty since the expected titles and limits cover two rows.
    EXPECT_EQ (text (*window, MixerControl::slotStatus1), "Song: " + flow8FxPresetName (1, 0) + " | one-way MIDI");
    EXPECT_EQ (text (*window, MixerControl::slotStatus3), "");
    EXPECT_EQ (text (*window, MixerControl::slotStatus4), "");
    EXPECT_EQ (text (*window, MixerControl::slotTitle1), "FX1 - EDIT");
    EXPECT_EQ (text (*window, MixerControl::slotTitle2), "FX2");
    for (int n = 1; n <= 2; ++n)
        EXPECT_EQ (control<juce::Slider> (*window, mixerControlAt (MixerControl::sendSlider1, n - 1)).getMaximum(), 10.0);
}

//==============================================================================
// Rack choices

TEST (MixerWindowRackEdits, ARackChoiceIsStagedForItsOwnSlotAndSendsNothing)
{
    // Slot 2 holds algorithm 6 with a changed first parameter, 77. This shows that picking the
    // same effect again restores the slot's stored values rather than the defaults.
    RackRig rig;
    ASSERT_TRUE (rig.startMixer());
    auto song = oneSingerSong (DazodExternalMixerKind::xair);
    useSlot (song, 2, 6);
    song.fxSlots[1].effectParam[0] = 77.0f;
    auto window = rig.make (song);
    ASSERT_TRUE (eventually ([&] { return rig.mixer.hasSubscriber(); }));
    ASSERT_TRUE (flush (*window, rig.mixer));
    rig.mixer.clearLog();

    EXPECT_TRUE (rackBox (*window, 2).isEnabled());
    // Choosing Off keeps the slot configured but disabled. It stages the edit, moves the selection
    // to slot 2 and turns the rack toggle off, because no slot is enabled any more.
    chooseEffect (*window, 2, RackChoiceId::off);
    const auto& rack = window->getSession().working.song.fxSlots;
    EXPECT_TRUE (rack[1].configured);
    EXPECT_FALSE (rack[1].enabled);
    EXPECT_TRUE (window->getSmartFxPage().isFxEditStaged());
    EXPECT_EQ (window->getSession().working.selectedFxSlot, 2);
    EXPECT_EQ (text (*window, MixerControl::slotTitle2), "FX2 - EDIT");
    EXPECT_EQ (smartVocalStatus (*window), RackEditText::xairRackReady);
    EXPECT_FALSE (control<juce::Button> (*window, MixerControl::useGlobalRackToggle).getToggleState());

    chooseEffect (*window, 2, 106);                 // the same effect again: its values come back
    EXPECT_TRUE (rack[1].enabled);
    EXPECT_EQ (rack[1].effectParam[0], 77.0f);
    EXPECT_FALSE (rack[2].configured);              // the box of slot 2 is slot 2's
    EXPECT_TRUE (control<juce::Button> (*window, MixerControl::useGlobalRackToggle).getToggleState());

    // An automatic choice fills the untouched slot 3 and enables it, with automatic selection
    // allowed to use delays.
    chooseEffect (*window, 3, RackChoiceId::autoReverbAndDelay);
    EXPECT_TRUE (rack[2].configured && rack[2].enabled && rack[2].autoChooseEffect && rack[2].autoMayUseDelay);
    EXPECT_EQ (text (*window, MixerControl::sendLabel3), "FX3 - Auto Reverb");

    // The Advanced FX editor's choice goes the same way.
    window->getSmartFxPage().applyAdvancedFxEditorChoice (4, 110);
    EXPECT_EQ (rack[3].algorithm, 10);
    EXPECT_EQ (rackBox (*window, 4).getSelectedId(), 110);
    EXPECT_EQ (window->getSession().working.selectedFxSlot, 4);

    ASSERT_TRUE (flush (*window, rig.mixer));
    // None of the choices above reached the mixer; staging only changes the working song until it
    // is applied.
    EXPECT_TRUE (writtenAddresses (rig.mixer).isEmpty()) << writtenAddresses (rig.mixer).joinIntoString (" ");
}

TEST (MixerWindowRackEdits, AFlow8DelayPresetTapsTheSongsTempoIntoRange)
{
    // Each pair is an analysed tempo and the tempo expected on the delay preset: 300 BPM is halved
    // to 150 and 40 BPM is doubled to 80.
    for (const auto c : { std::pair { 300.0f, 150.0f }, std::pair { 40.0f, 80.0f } })
    {
        SCOPED_TRACE (c.first);
        RackRig rig;
        rig.analysis.tempoValid = true;
        rig.analysis.bpm = c.first;
        auto window = rig.make (oneSingerSong (DazodExternalMixerKind::flow8));
        // Choice 503 stages preset 3 on slot 2 and sends no MIDI.
        chooseEffect (*window, 2, 503);
        const auto& slot = window->getSession().working.song.fxSlots[1];
        EXPECT_EQ (slot.flow8Preset, 3);
        EXPECT_FLOAT_EQ (slot.flow8TempoBpm, c.second);
        EXPECT_EQ (smartVocalStatus (*window), RackEditText::flow8RackReady);
        EXPECT_TRUE (rig.midi.sentMessages().empty());
    }

    // Without a valid analysed tempo, the slot keeps the tempo already in the song, 97 BPM.
    RackRig none;
    auto song = oneSingerSong (DazodExternalMixerKind::flow8);
    song.fxSlots[1].flow8TempoBpm = 97.0f;
    auto window = none.make (song);
    chooseEffect (*window, 2, 503);
    EXPECT_EQ (window->getSession().working.song.fxSlots[1].flow8TempoBpm, 97.0f);
}

//==============================================================================
// The Global FX section's live edits

TEST (MixerWindowRackEdits, WithLiveSpaceOffAParameterGoesOutAsSavedAndTheSendHeldToItsRange)
{
    // With Live Space off, the mixer gets exactly the saved values, and the edit is stored both in
    // slot 1 and in the song's space values.
    RackRig rig;
    ASSERT_TRUE (rig.startMixer());
    auto song = oneSingerSong (DazodExternalMixerKind::xair);
    useSlot (song, 1, 0);   // Hall Reverb
    auto window = rig.make (song);
    ASSERT_TRUE (eventually ([&] { return rig.mixer.hasSubscriber(); }));
    ASSERT_TRUE (flush (*window, rig.mixer));
    rig.mixer.clearLog();

    const auto defs = buildXAirFxParameterCatalogue (0);
    auto& decay = parameterKnob (*window, 1);
    ASSERT_TRUE (decay.isVisible());
    EXPECT_TRUE (decay.isEnabled());
    // 2.5 is set on the decay knob; the single write to /fx/1/par/02 must carry that value's fader
    // position from the catalogue.
    decay.setValue (2.5, juce::sendNotificationSync);
    EXPECT_EQ (smartVocalStatus (*window), "LIVE EDIT SENT - FX1 " + defs[1].name);
    const auto& w = window->getSession().working.song;
    EXPECT_FLOAT_EQ (w.fxSlots[0].effectParam[1], 2.5f);
    EXPECT_FLOAT_EQ (w.space.effectParam[1], 2.5f);

    auto& send = control<juce::Slider> (*window, MixerControl::selectedSlotSendSlider);
    send.setValue (-7.5, juce::sendNotificationSync);
    EXPECT_EQ (smartVocalStatus (*window), "LIVE EDIT SENT - Ch 1 -> FX1 | song -7.5 -> live -7.5 dB");
    // -59.96 is reported and sent as -60.0 dB, the bottom of the send range.
    send.setValue (-59.96, juce::sendNotificationSync);
    EXPECT_EQ (smartVocalStatus (*window), "LIVE EDIT SENT - Ch 1 -> FX1 | song -60.0 -> live -60.0 dB");

    ASSERT_TRUE (flush (*window, rig.mixer));
    const auto decayWrites = writesTo (rig.mixer, "/fx/1/par/02");
    ASSERT_EQ (decayWrites.size(), 1u);
    EXPECT_FLOAT_EQ (decayWrites[0].floatValue, defs[1].positionFromValue (2.5f));
    EXPECT_FLOAT_EQ (rig.mixer.getSend (1, 1), dbToXAirFader (-60.0f));
    // Editing a parameter of the running type sends no type change.
    EXPECT_FALSE (writtenAddresses (rig.mixer).contains ("/fx/1/type"));
}

TEST (MixerWindowRackEdits, WithLiveSpaceOnTheMixerGetsTheVenuesValuesAndTheSongKeepsItsOwn)
{
    // A 6 dB manual trim makes the venue's values differ from the saved ones, so the test can tell
    // which of the two reached the mixer.
    RackRig rig;
    rig.liveSpace.enabled = true;
    rig.liveSpace.manualTrimDb = 6.0f;
    ASSERT_TRUE (rig.startMixer());
    auto song = oneSingerSong (DazodExternalMixerKind::xair);
    useSlot (song, 1, 0);   // Hall Reverb
    auto window = rig.make (song);
    ASSERT_TRUE (eventually ([&] { return rig.mixer.hasSubscriber(); }));
    ASSERT_TRUE (flush (*window, rig.mixer));
    rig.mixer.clearLog();

    const auto defs = buildXAirFxParameterCatalogue (0);
    auto& preDelay = parameterKnob (*window, 0);
    preDelay.setValue (40.0, juce::sendNotificationSync);
    const auto& w = window->getSession().working.song;
    const float saved = (float) preDelay.getValue();
    EXPECT_FLOAT_EQ (w.fxSlots[0].effectParam[0], saved);
    // The live value is worked out from the song's space parameters with the same translation the
    // window uses, and it must exceed the saved value by more than 3.
    const float live = translateFxParametersForLiveSpace (rig.liveSpace, 0, w.space.effectParam)[0];
    EXPECT_GT (live, saved + 3.0f);   // the trim lengthens the pre-delay

    auto& send = control<juce::Slider> (*window, MixerControl::selectedSlotSendSlider);
    send.setValue (-20.0, juce::sendNotificationSync);
    const float liveDb = liveSpaceAdjustedXAirSendDb (rig.liveSpace, 0, -20.0f);
    EXPECT_GT (liveDb, -20.0f);
    EXPECT_EQ (smartVocalStatus (*window), "LIVE EDIT SENT - Ch 1 -> FX1 | song -20.0 -> live " + juce::String (liveDb, 1) + " dB");
    // The song keeps -20 dB while the mixer receives the adjusted level shown in the status text.
    EXPECT_FLOAT_EQ (w.space.sendDb, -20.0f);

    ASSERT_TRUE (flush (*window, rig.mixer));
    const auto preDelayWrites = writesTo (rig.mixer, "/fx/1/par/01");
    ASSERT_EQ (preDelayWrites.size(), 1u);
    EXPECT_FLOAT_EQ (preDelayWrites[0].floatValue, defs[0].positionFromValue (live));
    EXPECT_NEAR (rig.mixer.getSend (1, 1), dbToXAirFader (liveDb), 1e-6);
}

TEST (MixerWindowRackEdits, AStagedChoiceTurnsLiveEditsIntoPendingValues)
{
    RackRig rig;
    ASSERT_TRUE (rig.startMixer());
    auto song = oneSingerSong (DazodExternalMixerKind::xair);
    useSlot (song, 1, 0);
    auto window = rig.make (song);
    ASSERT_TRUE (eventually ([&] { return rig.mixer.hasSubscriber(); }));

    // Choosing 101 then 100 returns slot 1 to algorithm 0, but the edit stays staged.
    chooseEffect (*window, 1, 101);
    chooseEffect (*window, 1, 100);
    ASSERT_TRUE (window->getSmartFxPage().isFxEditStaged());
    ASSERT_TRUE (flush (*window, rig.mixer));
    rig.mixer.clearLog();

    // While an edit is staged, knob and send changes only update the design values and report
    // designEdited; the flush below proves that nothing was written.
    parameterKnob (*window, 1).setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (smartVocalStatus (*window), RackEditText::designEdited);
    EXPECT_FLOAT_EQ (window->getSession().working.song.space.effectParam[1], 3.0f);
    control<juce::Slider> (*window, MixerControl::selectedSlotSendSlider).setValue (-3.0, juce::sendNotificationSync);
    EXPECT_EQ (smartVocalStatus (*window), RackEditText::designEdited);
    EXPECT_FLOAT_EQ (window->getSession().working.song.space.sendDb, -3.0f);

    ASSERT_TRUE (flush (*window, rig.mixer));
    EXPECT_TRUE (writtenAddresses (rig.mixer).isEmpty()) << writtenAddresses (rig.mixer).joinIntoString (" ");
}

TEST (MixerWindowRackEdits, ALiveEditWithoutAMixerAddressSaysSoAndStoresNothing)
{
    // The fake mixer is never started, so the window has no address to send to.
    RackRig rig;
    auto song = oneSingerSong (DazodExternalMixerKind::xair);
    useSlot (song, 1, 0);
    auto window = rig.make (song);

    parameterKnob (*window, 1).setValue (2.9, juce::sendNotificationSync);
    EXPECT_EQ (smartVocalStatus (*window), "XR/MR IP address is not configured.");
    EXPECT_EQ (control<juce::Label> (*window, MixerControl::smartVocalStatusLabel).findColour (juce::Label::textColourId), juce::Colour (0xffff4d5a));
    // The failed edit leaves slot 1 on its default decay value.
    EXPECT_EQ (window->getSession().working.song.fxSlots[0].effectParam[1], xairFxDefaultParameters (0)[1]);

    control<juce::Slider> (*window, MixerControl::selectedSlotSendSlider).setValue (-3.0, juce::sendNotificationSync);
    EXPECT_EQ (smartVocalStatus (*window), "XR/MR IP address is not configured.");
}

//==============================================================================
// The Advanced FX editor's live song edits

TEST (MixerWindowRackEdits, TheFirstLiveSongEditSendsTheWholeSlotLaterOnesOneParameterAtItsLimit)
{
    RackRig rig;
    ASSERT_TRUE (rig.startMixer());
    auto song = oneSingerSong (DazodExternalMixerKind::xair);
    // Slot 2 is automatic, may use delays and is designed for the track. A knob edit turns it into
    // the fixed algorithm it already runs.
    useSlot (song, 2, 0);
    song.fxSlots[1].autoChooseEffect = song.fxSlots[1].autoMayUseDelay = song.fxSlots[1].designedForTrack = true;
    auto window = rig.make (song);
    // Waits until the controller has read slot 2's type as 0, so the first edit can skip the type
    // write.
    ASSERT_TRUE (eventually ([&] { int t = -1; return window->getController().getFxType (2, t) && t == 0; }));
    ASSERT_TRUE (flush (*window, rig.mixer));
    rig.mixer.clearLog();
    EXPECT_EQ (rackBox (*window, 2).getSelectedId(), RackChoiceId::autoReverbAndDelay);

    const auto defs = buildXAirFxParameterCatalogue (0);
    // The arguments are a 0-based slot, a 0-based parameter and a value. 1e6 is clamped to the
    // parameter's maximum.
    window->getSmartFxPage().applyAdvancedFxEditorKnob (1, 1, 1.0e6f);
    const auto& slot = window->getSession().working.song.fxSlots[1];
    EXPECT_EQ (slot.effectParam[1], defs[1].max);
    EXPECT_FALSE (slot.autoChooseEffect || slot.autoMayUseDelay || slot.designedForTrack);
    EXPECT_EQ (rackBox (*window, 2).getSelectedId(), 100);
    EXPECT_EQ (smartVocalStatus (*window), "LIVE SONG EDIT - FX2 " + defs[1].name + " | saved in this song's rack state");
    EXPECT_TRUE (window->getSmartFxPage().getSlotsAppliedLive()[1]);
    ASSERT_TRUE (flush (*window, rig.mixer));
    // The first live edit of a slot sends all of its parameters in order; the type is left out
    // because the mixer already runs type 0.
    EXPECT_EQ (writtenAddresses (rig.mixer).joinIntoString (" "), parameterAddresses (2, defs.size()).joinIntoString (" "));   // the mixer already runs type 0

    rig.mixer.clearLog();
    // Once the slot has been applied live, a further edit sends only the one parameter.
    window->getSmartFxPage().applyAdvancedFxEditorKnob (1, 1, 2.0f);
    ASSERT_TRUE (flush (*window, rig.mixer));
    EXPECT_EQ (writtenAddresses (rig.mixer), juce::StringArray ({ "/fx/2/par/02" }));
    EXPECT_FLOAT_EQ (writesTo (rig.mixer, "/fx/2/par/02")[0].floatValue, defs[1].positionFromValue (2.0f));

    // Out of range, or a slot not in use: nothing at all.
    rig.mixer.clearLog();
    // In order: a parameter index past 15, slot 1 which is not in use, slot index 4 which is past
    // the last slot, and a parameter index one past the catalogue.
    window->getSmartFxPage().applyAdvancedFxEditorKnob (1, 16, 1.0f);
    window->getSmartFxPage().applyAdvancedFxEditorKnob (0, 1, 1.0f);
    window->getSmartFxPage().applyAdvancedFxEditorKnob (4, 1, 1.0f);
    window->getSmartFxPage().applyAdvancedFxEditorKnob (1, defs.size(), 1.0f);
    ASSERT_TRUE (flush (*window, rig.mixer));
    EXPECT_TRUE (writtenAddresses (rig.mixer).isEmpty());
}

TEST (MixerWindowRackEdits, AnUndeliveredSlotRunningAnotherTypeGetsItsTypeFirst)
{
    // The song wants algorithm 10 on slot 3 while the mixer runs type 0 there.
    RackRig rig;
    ASSERT_TRUE (rig.startMixer());
    auto song = oneSingerSong (DazodExternalMixerKind::xair);
    useSlot (song, 3, 10);
    auto window = rig.make (song);
    ASSERT_TRUE (eventually ([&] { int t = -1; return window->getController().getFxType (3, t) && t == 0; }));
    ASSERT_TRUE (flush (*window, rig.mixer));
    rig.mixer.clearLog();

    // The type write must come before the whole-slot parameter writes, so the parameters land on
    // the new effect.
    window->getSmartFxPage().applyAdvancedFxEditorKnob (2, 0, 100.0f);
    ASSERT_TRUE (flush (*window, rig.mixer));
    auto expected = parameterAddresses (3, buildXAirFxParameterCatalogue (10).size());
    expected.insert (0, "/fx/3/type");
    EXPECT_EQ (writtenAddresses (rig.mixer), expected);
    EXPECT_EQ (rig.mixer.getFxType (3), 10);
}

TEST (MixerWindowRackEdits, Flow8ChoiceThenLiveEditSendsTheProgramChangeThePauseAndTheControls)
{
    RackRig rig;
    // A FLOW 8 song, with the rig's FLOW 8 output available.
    auto window = rig.make (oneSingerSong (DazodExternalMixerKind::flow8));
    const auto before = smartVocalStatus (*window);
    control<juce::Slider> (*window, MixerControl::selectedSlotSendSlider).setValue (-5.0, juce::sendNotificationSync);
    EXPECT_EQ (smartVocalStatus (*window), before);             // the Global FX section's live edits are XR/MR only
    // Choice 505 stages preset 5 on slot 1 and sends nothing until a live edit.
    chooseEffect (*window, 1, 505);
    EXPECT_TRUE (rig.midi.sentMessages().empty());   // staged only

    // 120 percent is clamped to 100: the last message is control 100 and the song stores 100.
    window->getSmartFxPage().applyAdvancedFxEditorKnob (0, 0, 120.0f);
    // The preset, its pause and the controls go out from the send thread; the edit follows them.
    ASSERT_TRUE (eventually ([&] { return window->getController().isSendQueueIdle(); }));
    const auto sent = rig.midi.sentMessages();
    ASSERT_EQ (sent.size(), 4u);
    const auto bytes = [] (const juce::MidiMessage& m) { return juce::MemoryBlock (m.getRawData(), (size_t) m.getRawDataSize()); };
    EXPECT_EQ (bytes (sent[0].message), bytes (flow8ProgramChange (Flow8Map::fxSlot1Channel, 5)));
    // The program change and the first control must be separated by at least the preset pause,
    // with 1 ms of timing tolerance.
    EXPECT_GE (sent[1].timeMs - sent[0].timeMs, Flow8Map::slotPresetPauseMs - 1.0);
    // After the pause, the staged controls follow, 45 and 0, and then the edited value.
    EXPECT_EQ (bytes (sent[1].message), bytes (flow8ControlChange (Flow8Map::fxSlot1Channel, Flow8Map::fxParameter1Cc, 45)));
    EXPECT_EQ (bytes (sent[2].message), bytes (flow8ControlChange (Flow8Map::fxSlot1Channel, Flow8Map::fxParameter2Cc, 0)));
    EXPECT_EQ (bytes (sent[3].message), bytes (flow8ControlChange (Flow8Map::fxSlot1Channel, Flow8Map::fxParameter1Cc, 100)));
    EXPECT_EQ (window->getSession().working.song.fxSlots[0].flow8Parameter1Percent, 100.0f);
    EXPECT_EQ (smartVocalStatus (*window), "LIVE FLOW SONG EDIT - FX1 Parameter 1 | saved in this song's rack state");

    rig.midi.clearSent();
    // Later edits go straight out as one control change: 0.5 on parameter 2 sends 127 and sets the
    // song's parameter 2 flag.
    window->getSmartFxPage().applyAdvancedFxEditorKnob (0, 1, 0.5f);
    const auto second = rig.midi.sentMessages();
    ASSERT_EQ (second.size(), 1u);
    EXPECT_EQ (bytes (second[0].message), bytes (flow8ControlChange (Flow8Map::fxSlot1Channel, Flow8Map::fxParameter2Cc, 127)));
    EXPECT_TRUE (window->getSession().working.song.fxSlots[0].flow8Parameter2B);

    // An automatic slot becomes its preset; the live edits of the Global FX section are XR/MR only.
    rig.midi.clearSent();
    chooseEffect (*window, 2, RackChoiceId::autoReverb);
    window->getSmartFxPage().applyAdvancedFxEditorKnob (1, 0, 10.0f);
    EXPECT_FALSE (window->getSession().working.song.fxSlots[1].autoChooseEffect);
    // FLOW 8 rack ids are 500 plus the preset once the automatic slot has been fixed to its
    // preset.
    EXPECT_EQ (rackBox (*window, 2).getSelectedId(), 500 + window->getSession().working.song.fxSlots[1].flow8Preset);
    ASSERT_TRUE (eventually ([&] { return window->getController().isSendQueueIdle(); }));
    ASSERT_FALSE (rig.midi.sentMessages().empty());
    // Slot 2's messages go out on slot 2's own channel.
    EXPECT_EQ (rig.midi.sentMessages().front().message.getChannel(), Flow8Map::fxSlot2Channel);
}

TEST (MixerWindowRackEdits, AFlow8EditWithoutItsPortStoresNothing)
{
    RackRig rig;
    // With no MIDI outputs the edit has no port to use.
    rig.midi.outputs.clear();
    auto song = oneSingerSong (DazodExternalMixerKind::flow8);
    useSlot (song, 1, 0);
    song.fxSlots[0].flow8Parameter1Percent = 45.0f;
    auto window = rig.make (song);
    window->getSmartFxPage().applyAdvancedFxEditorKnob (0, 0, 80.0f);
    // The failed edit leaves the song's 45 percent unchanged and does not mark slot 1 as applied
    // live.
    EXPECT_EQ (window->getSession().working.song.fxSlots[0].flow8Parameter1Percent, 45.0f);
    EXPECT_FALSE (window->getSmartFxPage().getSlotsAppliedLive()[0]);
    EXPECT_EQ (smartVocalStatus (*window), "FLOW 8 MIDI output is not available.");
}
