/*
 * Decides which smart vocal controls are usable for the chosen mixer kind, the song's rack and
 * routing choices and whatever measurement or import is running, and words why a voice capture
 * cannot start. mixerKindEnablement works out whether the kind is XR/MR, FLOW 8 or either, then
 * sets each flag of the result from those and the inputs. It consults voiceCaptureBusyText, so a
 * profile can never be created while a busy text exists.
 */
#include "mixersession/MixerKindEnablement.h"

MixerKindEnablement mixerKindEnablement (const MixerKindEnablementInputs& in)
{
    const bool xr = in.kind == DazodExternalMixerKind::xair;
    const bool flow = in.kind == DazodExternalMixerKind::flow8;
    const bool mixer = xr || flow;
    // The song's rack choice counts only while a mixer is chosen.
    const bool rack = mixer && in.useGlobalRackForSong;
    const bool captureFree = ! in.voiceCaptureRunning && ! in.captureInputOpen;

    MixerKindEnablement e;
    e.useGlobalRackToggle = e.singerProfileBox = e.advancedFxButton = e.viewFxSummaryButton = mixer;
    e.recallGlobalRackToggle = rack;
    e.micInputBox = e.vocalChannelBox = e.routingBox = e.singerUseGlobalRackToggle = xr;
    e.vocalProfileBox = flow;
    // FX feed applies only to the parallel / gated routing (id 2) on XR/MR, so routing 1 leaves it
    // off.
    e.fxFeedBox = xr && in.routingId == 2;
    e.fxRackSlotBox = e.smartEffectBox = e.fxParameterSliders = e.applyCurrentFxSlot = xr && rack;
    for (size_t i = 0; i < e.slotChoiceBoxes.size(); ++i)
        e.slotChoiceBoxes[i] = mixer && (! flow || i < 2);   // the FLOW 8 has two effect slots
    e.sendSlider = false;
    e.designGlobalRack = e.autoSetSends = mixer && rack;
    // On a FLOW 8, profile ids 1..6 qualify: id 7 or 0 allows creation only when the singer page
    // stands alone.
    e.createProfile = captureFree && voiceCaptureBusyText (in).isEmpty()
                   && (xr || (flow && in.singerProfileId >= 1 && in.singerProfileId <= 6) || in.singerSetupPageOnItsOwn);
    e.importAcappella = (mixer || in.singerSetupPageOnItsOwn) && captureFree && ! in.acappellaImportRunning;
    return e;
}

juce::String voiceCaptureBusyText (const MixerKindEnablementInputs& in)
{
    if (in.venueCalibrationRunning)
        return "A venue measurement is running - let it finish, then capture the voice.";
    if (in.autoGainRunning)
        return "AUTO VOCAL GAIN is running - let it finish, then capture the voice.";
    if (in.acappellaImportRunning)
        return "An a cappella import is being analysed - let it finish, then capture the voice.";
    return {};
}
