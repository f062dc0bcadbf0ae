// The singer set-up page: its controls, what each does when the performer changes it, the
// singer, channel and profile lists it fills for the mixer family, the store of the selected
// singer's set-up and the voice capture.
#include "mixerui/SingerSetupPage.h"
#include "mixerui/MixerWindowLook.h"
#include "mixersession/SingerSetupStore.h"
#include "mixersession/SourceStripLogic.h"

namespace
{
// Sets text without notification so no listener reacts to the page's own labels.
void setSingerPageText (juce::Label& label, const juce::String& text) { label.setText (text, juce::dontSendNotification); }

// The device input channels (0-based) of the selected FLOW 8 strip, or, without a mixer, the
// MEASUREMENT INPUT the chooser names; a pair is averaged.
std::vector<int> singerVoiceInputChannels (DazodExternalMixerKind kind, int strip, int measurementInput)
{
    // Outside FLOW 8 the chooser's input is clamped to 1-16 and made 0-based: input 20 gives
    // channel 15 and input 0 gives channel 0.
    if (kind != DazodExternalMixerKind::flow8)
        return { juce::jlimit (1, 16, measurementInput) - 1 };
    // FLOW strips 1-4 are single inputs on device channels 0-3; strip 5 is the 5/6 pair on
    // channels 4 and 5, and any other strip gets the pair on 6 and 7.
    if (strip <= 4)
        return { strip - 1 };
    return strip == 5 ? std::vector<int> { 4, 5 } : std::vector<int> { 6, 7 };
}
} // namespace

// Texts, looks and list entries come first, then the children, and the handlers are installed
// last.
SingerSetupPage::SingerSetupPage (MixerSession& s, DazodExternalMixerController& mixer, MixerWindowState& windowState,
                                  const MillisecondClock& windowClock, MixerCaptureInput& input, Frame& f)
    : session (s), controller (mixer), state (windowState), clock (windowClock), captureInput (input), frame (f)
{
    using namespace MixerWindowLook;

    // First texts
    setSingerPageText (singerSetupHeading, "SMART SINGER SETUP");
    setSingerPageText (singerProfileLabel, "SINGER / PROFILE");
    setSingerPageText (micInputLabel, "MIC / AUTO GAIN INPUT");
    setSingerPageText (vocalChannelLabel, "LIVE VOCAL / GATE + COMP CH");
    singerUseGlobalRackToggle.setButtonText ("Use Global FX Rack for this singer");
    setSingerPageText (vocalProfileLabel, "VOCAL PROFILE");
    setSingerPageText (routingLabel, "ROUTING");
    setSingerPageText (fxFeedLabel, "PARALLEL FX FEED CHANNEL");
    setSingerPageText (fxRackSlotLabel, "FX RACK SLOT");
    setSingerPageText (smartEffectLabel, "SMART EFFECT");
    setSingerPageText (singerFxHeading, "THIS SINGER -> GLOBAL FX SLOTS  |  SEND AMOUNTS = THIS SONG");

    // Looks and choices
    styleSetupLabel (singerSetupHeading, accent, 14.0f, true);
    styleSetupLabel (singerSetupSummaryLabel, juce::Colours::white.withAlpha (0.78f), 10.5f, false);
    singerSetupSummaryLabel.setMinimumHorizontalScale (0.62f);
    for (auto* l : { &singerProfileLabel, &micInputLabel, &vocalChannelLabel, &vocalProfileLabel, &routingLabel,
                     &fxFeedLabel, &fxRackSlotLabel, &smartEffectLabel })
        styleSetupLabel (*l, juce::Colours::white.withAlpha (0.62f), 9.5f, true);
    singerUseGlobalRackToggle.setTooltip ("Saved immediately per singer and XR/MR mixer model. New songs inherit this and the FX1-FX4 Use choices; only send dB amounts are per-song.");
    vocalProfileBox.setTooltip ("Choose a reusable Dazod Vocal Profile. FLOW users can create one by singing through the FLOW USB audio input or by importing an a cappella recording.");
    routingBox.addItem ("Direct vocal channel", 1);
    routingBox.addItem ("Parallel / gated FX channel", 2);
    // The rack slot ids equal the slot numbers 1-4, which the fxRackSlotBox handler reads back
    // directly.
    for (int id = 1; id <= 4; ++id)
        fxRackSlotBox.addItem ("FX " + juce::String (id), id);
    addXAirEffectChoices (smartEffectBox);
    styleSetupLabel (singerFxHeading, accent, 12.5f, true);

    // Children, in the window's control order; the page itself takes no mouse of its own.
#define DAZOD_ADD_SINGER_SETUP_CONTROL(type, name) addAndMakeVisible (name);
    // The control list macro expands to one addAndMakeVisible per control; addToControlTable
    // expands the same list, so the children and the table name the same controls.
    DAZOD_SINGER_SETUP_PAGE_CONTROLS (DAZOD_ADD_SINGER_SETUP_CONTROL)
#undef DAZOD_ADD_SINGER_SETUP_CONTROL
    setInterceptsMouseClicks (false, true);

    installHandlers();
}

SingerSetupPage::~SingerSetupPage() = default;

void SingerSetupPage::addToControlTable (std::array<juce::Component*, numMixerControls>& table)
{
// Each control is stored at the index of its MixerControl enumerator, so the table must hold
// numMixerControls entries.
#define DAZOD_SINGER_SETUP_CONTROL_ENTRY(type, name) table[(size_t) MixerControl::name] = &name;
    DAZOD_SINGER_SETUP_PAGE_CONTROLS (DAZOD_SINGER_SETUP_CONTROL_ENTRY)
#undef DAZOD_SINGER_SETUP_CONTROL_ENTRY
}

void SingerSetupPage::setUsable (juce::Component& control, bool usable)
{
    // A control whose feature is pending stays off even when the mixer kind allows it.
    control.setEnabled (usable && ! frame.isPending (control));
}

//==============================================================================
// Values in and out
void SingerSetupPage::readValues (MixerControlValues& v) const
{
    // These are raw box ids, 0 where nothing is selected; vocalProfileBox is not read here because
    // its handler writes the choice straight into the song.
    v.singerProfileId = singerProfileBox.getSelectedId();
    v.vocalChannelId = vocalChannelBox.getSelectedId();
    v.micInputId = micInputBox.getSelectedId();
    v.singerUseGlobalRack = singerUseGlobalRackToggle.getToggleState();
    v.routingId = routingBox.getSelectedId();
    v.fxFeedId = fxFeedBox.getSelectedId();
    v.fxRackSlotId = fxRackSlotBox.getSelectedId();
    v.smartEffectId = smartEffectBox.getSelectedId();
}

void SingerSetupPage::showValues (const MixerControlValues& v)
{
    // Leaves the rack slot and smart effect boxes as they are; showRackValues sets those, but not
    // the mic, vocal channel or toggle.
    singerProfileBox.setSelectedId (v.singerProfileId, juce::dontSendNotification);
    micInputBox.setSelectedId (v.micInputId, juce::dontSendNotification);
    vocalChannelBox.setSelectedId (v.vocalChannelId, juce::dontSendNotification);
    fxFeedBox.setSelectedId (v.fxFeedId, juce::dontSendNotification);
    routingBox.setSelectedId (v.routingId, juce::dontSendNotification);
    singerUseGlobalRackToggle.setToggleState (v.singerUseGlobalRack, juce::dontSendNotification);
}

void SingerSetupPage::showRackValues (const MixerControlValues& v)
{
    singerProfileBox.setSelectedId (v.singerProfileId, juce::dontSendNotification);
    routingBox.setSelectedId (v.routingId, juce::dontSendNotification);
    fxFeedBox.setSelectedId (v.fxFeedId, juce::dontSendNotification);
    fxRackSlotBox.setSelectedId (v.fxRackSlotId, juce::dontSendNotification);
    smartEffectBox.setSelectedId (v.smartEffectId, juce::dontSendNotification);
}

void SingerSetupPage::showEnablement (const MixerKindEnablement& e)
{
    setUsable (singerProfileBox, e.singerProfileBox);
    setUsable (micInputBox, e.micInputBox);
    setUsable (vocalChannelBox, e.vocalChannelBox);
    setUsable (routingBox, e.routingBox);
    setUsable (singerUseGlobalRackToggle, e.singerUseGlobalRackToggle);
    setUsable (vocalProfileBox, e.vocalProfileBox);
    setUsable (fxFeedBox, e.fxFeedBox);
    setUsable (fxRackSlotBox, e.fxRackSlotBox);
    setUsable (smartEffectBox, e.smartEffectBox);
}

int SingerSetupPage::getSendFeedChannel() const
{
    // Example: direct routing with profile 3 gives channel 3; parallel routing with no feed
    // selected (id 0) is clamped to 1.
    return juce::jlimit (1, 16, isParallelRouting() ? fxFeedBox.getSelectedId() : singerProfileBox.getSelectedId());
}

//==============================================================================
// What each control does. The handlers ignore the values the page itself loads into their
// controls, except the routing, whose enablement and layout follow either way.
void SingerSetupPage::storeSingerOnSingerPage()
{
    // A change is stored and committed only while a page showing the singer setup is open;
    // otherwise it stays in the controls.
    if (showsSingerSetup (session.getPage()))
        storeSingerSetup (true);
}

void SingerSetupPage::installHandlers()
{
    // Wraps an action so it is skipped while state.refreshingControls is set, that is while the
    // page loads its own values.
    const auto guarded = [this] (std::function<void()> action)
    {
        return [this, action = std::move (action)]
        {
            if (! state.refreshingControls)
                action();
        };
    };

    singerProfileBox.onChange = guarded ([this]
    {
        // The send controls are stored while the old singer is still selected, before the
        // selection moves.
        frame.storeSingerSendControls();
        const int id = singerProfileBox.getSelectedId();
        // Example: id 9 with 4 singer slots selects slot 4; no selection (id 0) selects slot 1.
        const int slot = id > 0 ? juce::jmin (id, session.working.singerSlotCount) : 1;
        frame.selectSingerAndFxSlot (slot, session.working.selectedFxSlot);
        // Only XR/MR loads the singer's stored set-up into the controls, and only on a page
        // showing the singer setup.
        if (showsSingerSetup (session.getPage()) && session.getKind() == DazodExternalMixerKind::xair)
            loadSingerMixerSetupControls();
        frame.followFxSelection (false);
    });
    micInputBox.onChange = guarded ([this] { storeSingerOnSingerPage(); });
    vocalChannelBox.onChange = guarded ([this]
    {
        storeSingerOnSingerPage();
        frame.showSingerDynamics();
    });
    singerUseGlobalRackToggle.onClick = guarded ([this]
    {
        if (showsSingerSetup (session.getPage()))
        {
            // The toggle is stored without a commit, the send is pushed live, and then it is
            // stored again with a commit.
            storeSingerSetup (false);
            frame.sendSingerFxSendLive (true);
            storeSingerSetup (true);
        }
        frame.refreshFxSlotChoices();
    });
    vocalProfileBox.onChange = guarded ([this]
    {
        if (session.getKind() != DazodExternalMixerKind::flow8)
            return;
        // The strip is clamped to 1-7. Profile ids are 1000 + profile number, so 1003 stores
        // source 3, while Generic (id 1) stores 0.
        const int n = juce::jlimit (1, 7, session.working.selectedSingerSlot);
        const int id = vocalProfileBox.getSelectedId();
        auto& singer = session.working.song.singers[(size_t) n - 1];
        singer.profileSourceChannel = id > 1000 ? juce::jlimit (1, 64, id - 1000) : 0;
        singer.configured = true;
        updateVocalProfileStatus();
    });
    // Not guarded: the enablement and the routing layout follow a load by the page too, and only
    // the live send and the store are skipped.
    routingBox.onChange = [this]
    {
        if (! state.refreshingControls)
        {
            frame.sendSingerFxSendLive (false);
            storeSingerOnSingerPage();
        }
        frame.updateMixerKindEnablement();
        frame.routingChanged();
    };
    fxFeedBox.onChange = guarded ([this]
    {
        frame.sendSingerFxSendLive (false);
        storeSingerOnSingerPage();
    });
    fxRackSlotBox.onChange = guarded ([this]
    {
        frame.storeSingerSendControls();
        // The singer stays and the FX slot follows the box; no selection (0) is clamped to slot 1.
        frame.selectSingerAndFxSlot (session.working.selectedSingerSlot, juce::jlimit (1, 4, fxRackSlotBox.getSelectedId()));
        frame.followFxSelection (true);
    });
}

//==============================================================================
// The lists of the mixer family
void SingerSetupPage::updateGlobalSingerSetupHeader()
{
    auto& w = session.working;
    const bool flow8 = session.getKind() == DazodExternalMixerKind::flow8;
    const auto channels = singerHeaderChannels (w, session.getKind());
    const int count = channels.count, h = channels.singer;

    // Holds the page in its refreshing state for this function, so the guarded handlers ignore the
    // clears and selections below.
    RefreshingControls loading (state.refreshingControls);
    for (auto* box : { &singerProfileBox, &micInputBox, &vocalChannelBox, &fxFeedBox })
        box->clear (juce::dontSendNotification);
    // For FLOW 8 only the profile and feed boxes get strip names; the mic and vocal channel boxes
    // stay empty.
    for (int i = 1; i <= count; ++i)
    {
        if (flow8)
        {
            singerProfileBox.addItem (flow8StripName (i), i);
            fxFeedBox.addItem (flow8StripName (i), i);
            continue;
        }
        juce::String channelName;
        // Example: channel 3 named " Lead " lists as "Lead - Ch 3"; a blank or unreadable name
        // lists as "Ch 3".
        const auto channel = controller.getChannelName (i, channelName) && channelName.trim().isNotEmpty()
                           ? channelName.trim() + " - Ch " + juce::String (i) : "Ch " + juce::String (i);
        auto profileName = w.settings.singers[(size_t) i - 1].name.trim();
        if (profileName.isEmpty())
            profileName = "Singer profile " + juce::String (i);
        singerProfileBox.addItem (profileName + " - Profile " + juce::String (i), i);
        micInputBox.addItem (channel, i);
        vocalChannelBox.addItem (channel, i);
        fxFeedBox.addItem (channel, i);
    }

    singerProfileBox.setSelectedId (h, juce::dontSendNotification);
    if (! flow8)
    {
        micInputBox.setSelectedId (channels.micInput, juce::dontSendNotification);
        vocalChannelBox.setSelectedId (channels.vocalChannel, juce::dontSendNotification);
    }
    fxFeedBox.setSelectedId (channels.feed, juce::dontSendNotification);

    if (flow8)
    {
        singerSetupHeading.setText ("GLOBAL SINGER SETUP - FLOW 8 " + flow8StripName (h), juce::dontSendNotification);
        // The vocal profile list is rebuilt for the strip just shown in the heading.
        fillFlowVocalProfileBox();
    }
    else
    {
        auto name = w.settings.singers[(size_t) h - 1].name.trim();
        if (name.isEmpty())
            name = "Singer profile " + juce::String (h);
        // The XR/MR heading names the singer profile and the current mixer model.
        singerSetupHeading.setText ("GLOBAL SINGER SETUP - " + name + " - " + currentMixerModelName (currentMixerModelIndex (w)), juce::dontSendNotification);
    }
}

void SingerSetupPage::fillFlowVocalProfileBox()
{
    if (session.getKind() != DazodExternalMixerKind::flow8)
        return;

    RefreshingControls loading (state.refreshingControls);
    auto& w = session.working;
    const int strip = juce::jlimit (1, 7, w.selectedSingerSlot);
    auto& singer = w.song.singers[(size_t) strip - 1];
    // r is the saved profile number the strip uses, 0 for none.
    const int r = singer.profileSourceChannel;

    vocalProfileBox.clear (juce::dontSendNotification);
    vocalProfileBox.addItem ("Generic / song only", 1);
    bool listed = false;
    // Only profiles that are configured and hold a valid voice are offered, at id 1000 + i;
    // profile 2 gets 1002, clear of Generic's 1.
    for (int i = 1; i <= numSingerProfiles; ++i)
    {
        const auto& profile = w.settings.singers[(size_t) i - 1];
        if (! profile.configured || ! profile.voice.valid)
            continue;
        auto name = profile.name.trim();
        vocalProfileBox.addItem (name.isNotEmpty() ? name : "Saved singer profile " + juce::String (i), 1000 + i);
        listed = listed || i == r;
    }

    // Example: r 2 with profile 2 listed selects 1002; r 2 with profile 2 not offered resets the
    // strip to 0 and selects Generic.
    if (r > 0 && listed)
    {
        vocalProfileBox.setSelectedId (1000 + r, juce::dontSendNotification);
    }
    else
    {
        // A profile that is gone is no longer this strip's.
        if (r > 0)
            singer.profileSourceChannel = 0;
        vocalProfileBox.setSelectedId (1, juce::dontSendNotification);
    }
}

//==============================================================================
// Storing the page (XR/MR): the selected singer's set-up for this mixer model, its defaults,
// the default singer and the song's singer state; the rules are SingerSetupStore's.
juce::Result SingerSetupPage::storeSingerSetup (bool commit)
{
    // Only XR/MR stores anything; the other kinds report success without a change.
    if (session.getKind() != DazodExternalMixerKind::xair)
        return juce::Result::ok();

    auto& w = session.working;
    // The global storeSingerSetup works out new settings, song and singer slot from the control
    // values, and these replace the working copy.
    auto stored = ::storeSingerSetup (w, frame.readControlValues());
    w.settings = std::move (stored.settings);
    w.song = std::move (stored.song);
    w.selectedSingerSlot = stored.singerSlot;
    const int d = stored.singerSlot;

    // The slot the store chose is selected again, keeping the current FX slot, and marked as
    // configured.
    selectSingerSlot (w, d, w.selectedFxSlot);
    ensureSingerSlotConfigured (w, d);
    frame.pushMixerSettings();

    // A commit needs both the request and a callback; without the callback the call succeeds even
    // when commit is true.
    if (commit && state.callbacks.commitSongState != nullptr)
    {
        // The control values are read again for each collection, after the selection above has
        // changed the working state.
        const auto global = collectGlobalSettings (w, frame.readControlValues());
        const auto song = collectSongState (w, frame.readControlValues(), session.getKind());
        const auto result = state.callbacks.commitSongState (song, global, false);
        // The failure is shown on the connection line and also returned, so saveSingerProfile can
        // stop before its success message.
        if (result.failed())
            frame.showConnectionStatus (result.getErrorMessage(), MixerWindowLook::failure);
        return result;
    }
    return juce::Result::ok();
}

void SingerSetupPage::loadSingerMixerSetupControls()
{
    // With no profile selected (id 0), the working singer slot stands in.
    auto v = frame.readControlValues();
    if (v.singerProfileId <= 0)
        v.singerProfileId = session.working.selectedSingerSlot;
    ::loadSingerMixerSetupControls (session.working, session.getKind(), v);
    // The shared loader runs for every kind, but only XR/MR shows its result in the controls.
    if (session.getKind() != DazodExternalMixerKind::xair)
        return;

    RefreshingControls loading (state.refreshingControls);
    showValues (v);
    frame.showSingerDynamicsAndSendRows (v);
}

//==============================================================================
// The selected singer
void SingerSetupPage::showSelectedSinger()
{
    // The settings are pushed first, then the selection controls are reloaded, then the singer's
    // set-up is loaded, and the FX slot choices are refreshed last.
    frame.pushMixerSettings();
    frame.reloadSelectionControls();
    loadSingerMixerSetupControls();
    frame.refreshFxSlotChoices();
}

void SingerSetupPage::showOpeningSinger()
{
    // XR/MR only: without a default singer the controls load from the working selection; with one,
    // the singer is shown only when the window opened on it.
    if (session.getKind() != DazodExternalMixerKind::xair)
        return;
    if (! session.working.settings.defaultSingerConfigured)
        loadSingerMixerSetupControls();
    else if (session.isOpenedOnDefaultSinger())
        showSelectedSinger();
}

void SingerSetupPage::loadDefaultOrSelectedSinger()
{
    // Unlike showOpeningSinger this runs for every kind; the singer is shown only when
    // selectDefaultSinger reports a selection.
    if (! session.working.settings.defaultSingerConfigured)
        loadSingerMixerSetupControls();
    else if (selectDefaultSinger (session.working, session.getKind()))
        showSelectedSinger();
}

void SingerSetupPage::saveSingerProfile()
{
    if (session.getKind() != DazodExternalMixerKind::xair)
        return;

    // The controls are reloaded after the store whether the commit failed or not.
    const auto stored = storeSingerSetup (true);
    loadSingerMixerSetupControls();
    if (stored.failed())
        return;   // the commit's failure stays on the line: nothing was saved

    const auto& w = session.working;
    // Example: default channel 6 with 4 singer slots names singer 4; no default (0) names singer
    // 1. The index is clamped again to the profile count.
    const int n = w.settings.defaultSingerChannel > 0 ? juce::jmin (w.settings.defaultSingerChannel, w.singerSlotCount) : 1;
    auto name = w.settings.singers[(size_t) juce::jlimit (1, numSingerProfiles, n) - 1].name.trim();
    if (name.isEmpty())
        name = "Singer " + juce::String (n);
    frame.showConnectionStatus ("SINGER PROFILE SAVED - " + name + " - " + currentMixerModelName (currentMixerModelIndex (w))
                                    + " - auto-loads for every song",
                                MixerWindowLook::success);
}

//==============================================================================
// CREATE PROFILE - SING 12s

// The device path runs for FLOW 8, and without a mixer only on the singer and venue page; one
// capture or import at a time.
bool SingerSetupPage::startVoiceCaptureAdmitted()
{
    // The device path is admitted for FLOW 8, or with no mixer while the singer page shows alone;
    // XR/MR takes the analyser path in startVoiceCalibration.
    const auto kind = session.getKind();
    const bool singerPage = showsSingerPageAlone (session.getPage());
    if (! (kind == DazodExternalMixerKind::flow8 || (kind == DazodExternalMixerKind::none && singerPage)))
        return false;
    if (state.voiceCaptureRunning)
        return false;
    return ! refusedWhileAnotherMeasurementRuns();
}

// The venue measurement holds the window's one input (and the device set-up it will put back) or
// the mixer's analyser; AUTO VOCAL GAIN has the singer sing into the same channel, and an import
// makes a profile on the same status line. The voice capture waits for each, on either path.
bool SingerSetupPage::refusedWhileAnotherMeasurementRuns()
{
    MixerKindEnablementInputs holds;
    holds.venueCalibrationRunning = frame.isVenueCalibrationActive();
    holds.autoGainRunning = frame.isAutoGainRunning();
    holds.acappellaImportRunning = frame.isAcappellaImportRunning();
    // An empty text means nothing else is holding the input, so the capture may start.
    const auto why = voiceCaptureBusyText (holds);
    if (why.isEmpty())
        return false;
    // The reason goes on the vocal status line, so the performer sees why nothing started.
    frame.showVocalStatus (why, MixerWindowLook::waiting);
    return true;
}

void SingerSetupPage::startVoiceCalibration()
{
    using namespace MixerWindowLook;
    // XR/MR opens no device input: the mixer's analyser is pointed at the mic channel, and
    // runVoiceCaptureStep samples it.
    if (session.getKind() == DazodExternalMixerKind::xair)
    {
        if (state.voiceCaptureRunning || refusedWhileAnotherMeasurementRuns())
            return;
        frame.pushMixerSettings();
        if (! controller.isMonitorRunning())
            controller.startXAirMonitor();
        // The mic id is clamped to 1-16, so with nothing selected the analyser listens to channel
        // 1.
        const auto result = controller.setXAirRtaSource (juce::jlimit (1, 16, micInputBox.getSelectedId()));
        if (result.failed())
        {
            frame.showVocalStatusText (result.getErrorMessage());
            return;
        }
        // The capture keeps the start time and the current analyser revision.
        voiceRtaCapture.start (clock.now(), controller.getRtaRevision());
        state.voiceCaptureRunning = true;
        frame.holdLibraryButtons (false);
        frame.showVocalStatus ("CALIBRATING: sing a comfortable LOW note / phrase...", waiting);
        return;
    }

    if (! startVoiceCaptureAdmitted())
        return;
    // Strip 7 is a playback strip and is refused before the input chooser opens.
    if (session.getKind() == DazodExternalMixerKind::flow8 && juce::jlimit (1, 7, session.working.selectedSingerSlot) == 7)
    {
        frame.showVocalStatus ("FLOW USB/BT is a playback strip, not a FLOW recording input. Select Input 1-4, 5/6 or 7/8, or use IMPORT A CAPPELLA.", waiting);
        return;
    }
    // The capture starts only if the performer confirms an input in the chooser.
    if (captureInput.chooseInput (session.getKind() == DazodExternalMixerKind::flow8))
        startVoiceCaptureFromInput();
}

void SingerSetupPage::startVoiceCaptureFromInput()
{
    using namespace MixerWindowLook;
    const auto kind = session.getKind();
    const int strip = juce::jlimit (1, 7, session.working.selectedSingerSlot);
    // Both checks run again, because a capture or measurement may have started while the chooser
    // was open.
    if (! startVoiceCaptureAdmitted() || (kind == DazodExternalMixerKind::flow8 && strip == 7))
        return;

    const auto channels = singerVoiceInputChannels (kind, strip, frame.getMeasurementInputId());
    // The old restore failure is cleared so only this open's failure is reported.
    captureInput.clearRestoreFailure();
    const auto error = captureInput.open (MixerCaptureInput::Input::voice, channels);
    if (error.isNotEmpty())
    {
        // The input is closed at once so the earlier device set-up is put back, and any failure to
        // restore it is added to the message.
        closeVoiceInput();
        auto text = "Could not open the selected vocal audio input '" + captureInput.getChosenInputName() + "': " + error;
        if (const auto& restoreFailure = captureInput.getRestoreFailure(); restoreFailure.isNotEmpty())
            text << "  " << restoreFailure;
        frame.showVocalStatus (text, failure);
        return;
    }

    // The callback is handed the opened channels only, packed in channel order.
    const auto active = captureInput.getActiveInputChannels();
    // Example: FLOW strip 5 opens channels 4 and 5; with active list [4, 5] the primary index is 0
    // and the secondary is 1. A negative primary falls back to 0, and a mono input keeps the
    // secondary at -1.
    const int primary = juce::jmax (0, packedInputIndex (active, channels.front()));
    const int secondary = channels.size() > 1 ? packedInputIndex (active, channels[1]) : -1;
    captureInput.listenForVoice (primary, secondary);
    state.voiceCaptureRunning = true;
    // The stall timer starts now, at position 0.
    voiceInputProgressMs = clock.now();
    voiceInputLastPosition = 0;
    frame.holdLibraryButtons (true);
    frame.showVocalStatus ((kind == DazodExternalMixerKind::flow8 ? "FLOW PROFILE via " : "VOICE PROFILE via ") + captureInput.getChosenInputName()
                               + ": LOW voice - sing a comfortable low phrase...",
                           waiting);
}

void SingerSetupPage::finishVoiceCaptureFromInput (bool success)
{
    using namespace MixerWindowLook;
    const bool flow8 = session.getKind() == DazodExternalMixerKind::flow8;
    auto& capture = captureInput.getCapture();
    MeasurementCapture::VoiceSegments segments;
    // The segments are taken before the done flag is cleared and the input is closed.
    const bool haveSegments = capture.getVoiceSegments (segments);
    capture.clearVoiceDone();
    state.voiceCaptureRunning = false;
    closeVoiceInput();

    // The capture fails if the caller reports failure or if no segments came back.
    if (! success || ! haveSegments)
    {
        frame.showVocalStatus (flow8 ? "FLOW Vocal Profile needs usable LOW, MID and HIGH voice audio. Check the selected FLOW input and try again."
                                     : "Vocal Profile needs usable LOW, MID and HIGH voice audio. Check the selected audio input and try again.",
                               failure);
        frame.updateMixerKindEnablement();
        return;
    }

    DazodSpectralProfile low, mid, high;
    // All three bands must normalise; the first one that fails ends the capture with no profile
    // saved.
    if (! normaliseBandEnergies (segments.energy[0], low) || ! normaliseBandEnergies (segments.energy[1], mid)
        || ! normaliseBandEnergies (segments.energy[2], high))
    {
        frame.showVocalStatus (flow8 ? "FLOW Vocal Profile did not contain enough usable spectral energy."
                                     : "Vocal Profile did not contain enough usable spectral energy.",
                               failure);
        frame.updateMixerKindEnablement();
        return;
    }

    // Example: FLOW strip 5 suggests "FLOW Vocal 5"; the clamp to 1-6 leaves out strip 7, which is
    // refused before any capture.
    const auto suggested = flow8 ? "FLOW Vocal " + juce::String (juce::jlimit (1, 6, session.working.selectedSingerSlot))
                                 : juce::String ("Performance EQ Vocal Profile");
    // The whole-voice profile is derived from the three band profiles and saved with them.
    frame.saveCapturedProfile ({ low, mid, high, wholeVoiceOf (low, mid, high) }, suggested,
                               flow8 ? "FLOW VOCAL PROFILE CAPTURED" : "VOCAL PROFILE CAPTURED");
    frame.updateMixerKindEnablement();
}

// The input closed and the setup before it put back; what could not be is said on the SMART VOCAL
// status line.
void SingerSetupPage::closeVoiceInput()
{
    // Whatever could not be put back is reported as a failure on the vocal status line.
    if (const auto failure = captureInput.closeVoice(); failure.isNotEmpty())
        frame.showVocalStatus (failure, MixerWindowLook::failure);
}

void SingerSetupPage::runVoiceCaptureStep()
{
    auto& capture = captureInput.getCapture();
    // A device capture that is running or done takes precedence; the XR/MR analyser path below
    // runs only when it is neither.
    if (capture.isVoiceCaptureActive() || capture.isVoiceCaptureDone())
    {
        if (capture.isVoiceCaptureDone())
        {
            MeasurementCapture::VoiceSegments segments;
            // Each of the three segments must hold samples, or the capture fails.
            const bool all = capture.getVoiceSegments (segments)
                          && segments.samples[0] > 0 && segments.samples[1] > 0 && segments.samples[2] > 0;
            finishVoiceCaptureFromInput (all);
            return;
        }
        // A device that stopped goes on where it stopped when it starts again; one that stays
        // stopped, or hands no input, never reaches 12 s, so the capture ends once it has not
        // moved for a while rather than running on without a way to stop it.
        if (const auto position = capture.getVoicePosition(); position != voiceInputLastPosition)
        {
            // Any movement resets the stall timer.
            voiceInputLastPosition = position;
            voiceInputProgressMs = clock.now();
        }
        else if (millisecondsSince (clock.now(), voiceInputProgressMs) >= voiceInputStallMs)
        {
            // voiceInputStallMs without movement ends the capture as failed.
            finishVoiceCaptureFromInput (false);
            return;
        }
        const double rate = capture.getVoiceSampleRate();
        // t is seconds captured; with no sample rate t is 0. Example: 240000 samples at 48000 Hz
        // give 5 s, which asks for the MID voice; under 4 s asks for LOW and from 8 s on for HIGH.
        const double t = rate > 0.0 ? (double) capture.getVoicePosition() / rate : 0.0;
        const juce::String prefix = session.getKind() == DazodExternalMixerKind::flow8 ? "FLOW PROFILE: " : "VOICE PROFILE: ";
        frame.showVocalStatusText (prefix + (t < 4.0 ? "LOW voice - sing a comfortable low phrase..."
                                             : t < 8.0 ? "MID voice - sing comfortably..."
                                                       : "HIGH voice - comfortable, not forced..."));
        return;
    }

    // With neither capture running there is nothing to advance.
    if (! voiceRtaCapture.isRunning())
        return;

    const int mic = juce::jlimit (1, 16, micInputBox.getSelectedId());
    VoiceRtaCapture::Readings readings;
    readings.revision = controller.getRtaRevision();
    readings.meterKnown = controller.hasChannelMeter (mic);
    // A channel with no meter reads as -100 dB.
    readings.meterDb = readings.meterKnown ? controller.getChannelMeterDb (mic) : -100.0f;
    // Frames are read through the controller into 100 bands only when tick asks for them.
    readings.readFrame = [this] (std::array<float, 100>& frameBands) { return controller.getRtaBands (frameBands); };

    // tick either finishes the capture or hands back a progress text for the status line.
    const auto result = voiceRtaCapture.tick (clock.now(), readings);
    if (result.finished)
        finishVoiceProfileCapture (result);
    else
        frame.showVocalStatusText (result.status);
}

void SingerSetupPage::finishVoiceProfileCapture (const VoiceRtaCapture::Result& result)
{
    using namespace MixerWindowLook;
    // The flag is cleared first, so the updates below see no capture running.
    state.voiceCaptureRunning = false;
    auto& w = session.working;
    auto& settings = w.settings;

    if (! result.success)
    {
        // The singer keeps the fingerprint it had: the next collection copies the window's current
        // voice into the singer's saved profile, so an empty one would erase it.
        const auto* saved = juce::isPositiveAndNotGreaterThan (w.selectedSingerSlot, numSingerProfiles)
                                ? &settings.singers[(size_t) w.selectedSingerSlot - 1] : nullptr;
        // The saved profile is used only if the selected slot is within 1 to numSingerProfiles and
        // that profile is configured; otherwise all four voices are reset to empty.
        if (saved != nullptr && saved->configured)
        {
            settings.voiceLow = saved->voiceLow;
            settings.voiceMid = saved->voiceMid;
            settings.voiceHigh = saved->voiceHigh;
            settings.voice = saved->voice;
        }
        else
        {
            settings.voiceLow = settings.voiceMid = settings.voiceHigh = settings.voice = DazodSpectralProfile();
        }
        frame.showVocalStatus (result.failure, failure);
        updateVocalProfileStatus();
        frame.updateMixerKindEnablement();   // the button is usable again at once
        return;
    }

    // On success the four captured profiles replace the window's voice, and the singer slot is
    // marked configured.
    settings.voiceLow = result.low;
    settings.voiceMid = result.mid;
    settings.voiceHigh = result.high;
    settings.voice = result.whole;
    ensureSingerSlotConfigured (w, w.selectedSingerSlot);
    // A new voice makes the song's performance EQ due for reprocessing.
    vocallibrary::markEqForReprocess (w.song.performanceEq, "REPROCESS: Singer Profile changed.");

    // The controller gets the global settings with the new voice before the header and status are
    // rebuilt.
    controller.setGlobalSettings (frame.collectGlobalSettings());
    updateGlobalSingerSetupHeader();
    updateVocalProfileStatus();

    juce::Result committed = juce::Result::ok();
    const bool singerPage = showsSingerPageAlone (session.getPage());
    // The song is committed only while the singer page shows alone and a commit callback exists.
    if (singerPage && state.callbacks.commitSongState != nullptr)
        committed = frame.commitSong (false);

    // EQ inputs are flagged as changed even when the commit fails, since the voice in the working
    // state has changed.
    session.eqInputsChanged();
    if (committed.failed())
        frame.showVocalStatus ("VOICE PROFILE CAPTURED but could not be saved: " + committed.getErrorMessage(), failure);
    else
        frame.showVocalStatus ("VOICE PROFILE CAPTURED - LOW / MID / HIGH stored for this singer", success);
    frame.updateMixerKindEnablement();
}

void SingerSetupPage::updateVocalProfileStatus()
{
    const auto kind = session.getKind();
    const auto& w = session.working;
    // Only FLOW 8 looks up the strip's saved profile, with the strip clamped to 1-7; other kinds
    // pass null.
    const DazodSingerProfile* flowProfile = kind == DazodExternalMixerKind::flow8 ? singerProfileForSlot (session.working, kind, juce::jlimit (1, 7, w.selectedSingerSlot))
                                                      : nullptr;
    // The status text also depends on whether the backing EQ page is the one showing.
    frame.showVocalProfileLine (vocallibrary::statusText (w, kind, session.getPage() == MixerPage::backingEq, flowProfile));
}
