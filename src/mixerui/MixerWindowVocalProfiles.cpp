// The vocal profile library in the window: its rows, naming and storing a fingerprint,
// rename, delete, who sings in the song, the status line, and importing an a cappella file.
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/PerformanceEqPanel.h"
#include "mixerui/MixerWindowLook.h"
#include "mixersession/VocalProfileLibrary.h"

namespace
{
// Background of a configured library row: selectedRow for the row whose number equals
// state.selectedLibraryProfile, otherRow for every other row.
const juce::Colour selectedRow { 0xff1f4660 }, otherRow { 0xff25303a };
// Colours of the new-profile button: newSelected when the selection is 0, which stands for a new
// profile, newOther when a stored profile is selected.
const juce::Colour newSelected { 0xff238653 }, newOther { 0xff17653f };
} // namespace

void ExternalMixerSetupWindow::showVocalStatus (const juce::String& text, juce::Colour colour)
{
    // Writes to the vocal status label through the shared showStatus helper, so every vocal
    // message in this file lands in one place.
    showStatus (smartVocalStatusLabel, text, colour);
}

void ExternalMixerSetupWindow::refreshVocalProfileLibrary()
{
    // The guard is tied to state.refreshingControls, which eqVocalParticipantToggled checks before
    // acting on a tick, so the rewrites below are not taken as user input.
    RefreshingControls loading (state.refreshingControls);
    const auto& w = session.working;
    const auto& singers = w.settings.singers;

    // saved counts configured slots; participants counts only those that are configured, have a
    // voice and are used by the song. For example, 3 configured, 2 with a voice and 1 used gives
    // "3 saved" in the heading and "(1 selected)" in the status line.
    int saved = 0, participants = 0;
    for (int n = 1; n <= numSingerProfiles; ++n)
    {
        const auto& p = singers[(size_t) n - 1];
        saved += p.configured ? 1 : 0;
        participants += p.configured && vocallibrary::hasVoice (p) && isVocalProfileUsedBySong (n) ? 1 : 0;
    }
    libraryHeading.setText ("VOCAL PROFILE LIBRARY - " + juce::String (saved) + " saved - tick everyone singing this song",
                            juce::dontSendNotification);

    // The selection is settled before the rows are drawn, so the row colours and the rename and
    // delete buttons all follow the settled value.
    state.selectedLibraryProfile = vocallibrary::settleSelection (w, state.selectedLibraryProfile);

    for (int n = 1; n <= numSingerProfiles; ++n)
    {
        const auto& p = singers[(size_t) n - 1];
        auto& tick = libraryTicks[(size_t) n - 1];
        auto& name = libraryNames[(size_t) n - 1];
        // Unconfigured rows are hidden and skipped. The resized call at the end lays out only the
        // visible rows.
        tick.setVisible (p.configured);
        name.setVisible (p.configured);
        if (! p.configured)
            continue;
        name.setButtonText (vocallibrary::rowText (p, n));
        name.setColour (juce::TextButton::buttonColourId, n == state.selectedLibraryProfile ? selectedRow : otherRow);
        // A profile without a voice keeps a disabled tick that is always unticked, because it
        // cannot take part in the song.
        setUsable (tick, vocallibrary::hasVoice (p));
        tick.setToggleState (vocallibrary::hasVoice (p) && isVocalProfileUsedBySong (n), juce::dontSendNotification);
    }

    newProfileButton.setColour (juce::TextButton::buttonColourId, state.selectedLibraryProfile == 0 ? newSelected : newOther);
    // Rename and delete need a stored profile selected; selection 0, the new-profile entry,
    // disables both.
    setUsable (renameProfileButton, state.selectedLibraryProfile >= 1);
    setUsable (deleteProfileButton, state.selectedLibraryProfile >= 1);
    libraryStatusLabel.setText (describeEqVocals() + "  (" + juce::String (participants) + " selected)", juce::dontSendNotification);
    libraryStatusLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.82f));

    resized();   // lays the configured rows out
}

int ExternalMixerSetupWindow::vocalProfileSlotForCapture() const
{
    // A result of 0 means no slot is free; saveCapturedVocalProfile reports this as a full
    // library.
    return vocallibrary::slotForCapture (session.working, getMixerKindIndex(), state.selectedLibraryProfile,
                                         showsSingerSetup (session.getPage()));
}

void ExternalMixerSetupWindow::saveCapturedVocalProfile (const DazodVoiceBandProfile& low, const DazodVoiceBandProfile& mid,
                                                         const DazodVoiceBandProfile& high, const DazodVoiceBandProfile& whole,
                                                         const juce::String& suggested, const juce::String& title)
{
    using namespace MixerWindowLook;
    // An invalid whole-voice band stops the save before any slot is chosen or any dialog is shown.
    if (! whole.valid)
    {
        showVocalStatus ("Vocal Profile analysis did not contain enough usable vocal energy.", failure);
        return;
    }
    const int slot = vocalProfileSlotForCapture();
    if (slot == 0)
    {
        showVocalStatus ("The Vocal Profile library is full. Tap an existing profile name to update it, or DELETE one you no longer need.", failure);
        return;
    }

    // Default name order: the slot's existing name, then the trimmed suggestion, then "Vocal
    // Profile". For example, an unnamed slot with the suggestion " FLOW Vocal 3 " defaults to
    // "FLOW Vocal 3".
    auto defaultName = session.working.settings.singers[(size_t) slot - 1].name.trim();
    if (defaultName.isEmpty())
        defaultName = suggested.trim();
    if (defaultName.isEmpty())
        defaultName = "Vocal Profile";

    // The last argument to enterModalState is true, so JUCE deletes the dialog after its callback
    // has run. Reading the text editor inside the callback therefore still finds it alive.
    auto* dialog = new juce::AlertWindow ("Save Vocal Profile", "Give this reusable singer profile a name.",
                                          juce::MessageBoxIconType::NoIcon, this);
    dialog->addTextEditor ("profileName", defaultName, "Singer name");
    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The window may be destroyed while the dialog is open; the SafePointer then yields nullptr
    // and the callback does nothing.
    juce::Component::SafePointer<ExternalMixerSetupWindow> window (this);
    // The four bands are copied into the lambda because the parameters are references to the
    // caller's data, which may be gone by the time Save is pressed.
    const vocallibrary::Fingerprint voice { low, mid, high, whole };
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([window, dialog, slot, voice, defaultName, title] (int result)
    {
        auto* w = window.getComponent();
        if (w == nullptr || result != 1)
            return;   // a cancelled save drops the fingerprint
        auto name = dialog->getTextEditorContents ("profileName").trim();
        // Clearing the name field does not store an empty name: the default worked out above is
        // used instead.
        if (name.isEmpty())
            name = defaultName;
        w->storeVocalProfileInLibrary (slot, voice.low, voice.mid, voice.high, voice.whole, name, title);
    }), true);
}

void ExternalMixerSetupWindow::storeVocalProfileInLibrary (int slot, const DazodVoiceBandProfile& low, const DazodVoiceBandProfile& mid,
                                                           const DazodVoiceBandProfile& high, const DazodVoiceBandProfile& whole,
                                                           const juce::String& name, const juce::String& title)
{
    using namespace MixerWindowLook;
    const int kind = getMixerKindIndex();
    // storeProfile returns the selection to keep, and the branches below push the change out
    // according to the kind: 1 sends settings to the controller, 2 refills the FLOW profile box,
    // and 0 redraws the library rows.
    state.selectedLibraryProfile = vocallibrary::storeProfile (session.working, kind, slot, { low, mid, high, whole }, name,
                                                               state.selectedLibraryProfile);
    if (kind == 1)
        pushGlobalSettingsToController (false);
    if (kind == 2)
        fillFlowVocalProfileBox();

    controller->setGlobalSettings (collectGlobalSettings());
    updateVocalProfileStatus();
    if (kind == 0)
        refreshVocalProfileLibrary();
    backingEqPage.refresh();

    // Without a host commit callback the profile stays only in the working session and success is
    // reported. A failed commit keeps the change but replaces the success message with the error.
    if (state.callbacks.commitSongState != nullptr)
    {
        const auto result = commitWithSend (false);
        if (result.failed())
        {
            showVocalStatus ("Vocal Profile analysed but could not be saved: " + result.getErrorMessage(), failure);
            return;
        }
    }
    showVocalStatus (title + " - " + name, success);
}

void ExternalMixerSetupWindow::renameSelectedVocalProfile()
{
    const int n = state.selectedLibraryProfile;
    // Rename does nothing when no stored profile is selected, when the selection is out of range,
    // or when the slot is unconfigured.
    if (n < 1 || n > numSingerProfiles || ! session.working.settings.singers[(size_t) n - 1].configured)
        return;
    const auto& profile = session.working.settings.singers[(size_t) n - 1];
    // The trimmed old name is captured before the dialog opens and handed to renameProfile
    // together with the typed text.
    const auto previous = profile.name.trim();

    auto* dialog = new juce::AlertWindow ("Rename Vocal Profile", "Change the reusable singer/profile name.",
                                          juce::MessageBoxIconType::NoIcon, this);
    dialog->addTextEditor ("profileName", vocallibrary::shownName (profile, n), "Singer / profile name");
    dialog->addButton ("Rename", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::Component::SafePointer<ExternalMixerSetupWindow> window (this);
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([window, dialog, n, previous] (int result)
    {
        if (auto* w = window.getComponent(); w != nullptr && result == 1)
            w->renameVocalProfile (n, previous, dialog->getTextEditorContents ("profileName"));
    }), true);
}

void ExternalMixerSetupWindow::renameVocalProfile (int profileNumber, const juce::String& previousName, const juce::String& typedText)
{
    // When renameProfile returns false, nothing is committed, refreshed or reported.
    if (! vocallibrary::renameProfile (session.working.settings, profileNumber, previousName, typedText))
        return;
    const auto result = commitLibraryChange();
    refreshVocalProfileLibrary();
    updateVocalProfileStatus();
    showLibraryCommitFailure (result);
}

void ExternalMixerSetupWindow::confirmDeleteSelectedVocalProfile()
{
    const int n = state.selectedLibraryProfile;
    if (n < 1 || n > numSingerProfiles || ! session.working.settings.singers[(size_t) n - 1].configured)
        return;
    // The shown name is taken before deletion so the dialog and removeProfile can still name the
    // profile after its slot is cleared.
    const auto shown = vocallibrary::shownName (session.working.settings.singers[(size_t) n - 1], n);

    juce::String message = "Delete '" + shown + "' from the reusable Vocal Profile Library?\n\n"
                           "Any songs using this profile will no longer be able to use its voice fingerprint.";
    // Profiles 1 to 16 get an extra warning line in the dialog.
    if (n <= 16)
        message << "\n\nThis profile is also an XR/MR channel-owned singer profile.";

    auto* dialog = new juce::AlertWindow ("Delete Vocal Profile", message, juce::MessageBoxIconType::WarningIcon, this);
    dialog->addButton ("Delete", 1);
    dialog->addButton ("Cancel", 0);

    juce::Component::SafePointer<ExternalMixerSetupWindow> window (this);
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([window, n, shown] (int result)
    {
        if (auto* w = window.getComponent(); w != nullptr && result == 1)
            w->removeVocalProfileFromLibrary (n, shown);
    }), true);
}

void ExternalMixerSetupWindow::removeVocalProfileFromLibrary (int slot, const juce::String& shownName)
{
    vocallibrary::removeProfile (session.working, getMixerKindIndex(), slot, shownName);
    // The selection returns to the new-profile entry because the deleted slot no longer holds a
    // profile.
    state.selectedLibraryProfile = 0;
    const auto result = commitLibraryChange();
    refreshVocalProfileLibrary();
    updateVocalProfileStatus();
    backingEqPage.refresh();
    showLibraryCommitFailure (result);
}

void ExternalMixerSetupWindow::setEqVocalProfileSelection (int slot, bool ticked)
{
    const auto outcome = vocallibrary::setParticipant (session.working, getMixerKindIndex(), slot, ticked);
    // A tick that changes nothing returns without committing or redrawing.
    if (outcome == vocallibrary::Participation::unchanged)
        return;
    if (outcome == vocallibrary::Participation::full)
    {
        showVocalStatus ("This song already has the maximum number of vocal participants.", MixerWindowLook::failure);
        // The refresh sets the tick back from the song's actual participants, undoing the tick the
        // user just made.
        refreshVocalProfileLibrary();
        return;
    }
    const auto result = commitLibraryChange();
    refreshVocalProfileLibrary();
    backingEqPage.refresh();
    showLibraryCommitFailure (result);
}

// A library change goes to the host at once; the window keeps the change either way.
juce::Result ExternalMixerSetupWindow::commitLibraryChange()
{
    // Without a host callback nothing is sent and the result is ok, so showLibraryCommitFailure
    // stays silent.
    if (state.callbacks.commitSongState == nullptr)
        return juce::Result::ok();
    return commitWithSend (false);
}

// Shown after the library's refresh, which rewrites its status line.
void ExternalMixerSetupWindow::showLibraryCommitFailure (const juce::Result& result)
{
    if (result.wasOk())
        return;
    const auto text = "Could not save the Vocal Profile library: " + result.getErrorMessage();
    // The same error is written to both the library status line and the vocal status line.
    showStatus (libraryStatusLabel, text, MixerWindowLook::failure);
    showVocalStatus (text, MixerWindowLook::failure);
}

void ExternalMixerSetupWindow::updateVocalProfileStatus()
{
    const int kind = getMixerKindIndex();
    // Only FLOW 8 (kind 2) passes a singer profile, for the selected strip clamped to 1..7; for
    // example, slot 9 reads strip 7. Other kinds pass nullptr.
    const DazodSingerProfile* flowProfile = kind == 2 ? singerProfileForSlot (juce::jlimit (1, 7, session.working.selectedSingerSlot)) : nullptr;
    vocalProfileStatusLabel.setText (vocallibrary::statusText (session.working, kind, session.getPage() == MixerPage::backingEq, flowProfile),
                                     juce::dontSendNotification);
}

//==============================================================================
// Importing an a cappella recording
void ExternalMixerSetupWindow::importAcappellaVocal()
{
    // A capture's input running implies the capture is: one flag covers both.
    if (state.acappellaAnalysisRunning || state.voiceCaptureRunning)
        return;

    // The chooser is kept in a member because launchAsync needs it alive until its callback runs;
    // the callback resets it.
    acappellaChooser = std::make_unique<juce::FileChooser> ("Import a dry solo / a cappella vocal recording", juce::File(),
                                                            "*.mp3;*.wav;*.m4a;*.aac;*.flac;*.aif;*.aiff;*.ogg", true, false, nullptr);
    juce::Component::SafePointer<ExternalMixerSetupWindow> window (this);
    acappellaChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                   [window] (const juce::FileChooser& chooser)
    {
        auto* w = window.getComponent();
        if (w == nullptr)
            return;
        const auto file = chooser.getResult();
        w->acappellaChooser.reset();
        // A cancelled chooser gives a file that does not exist, so nothing is analysed.
        if (file.existsAsFile())
            w->analyseAcappellaFile (file);
    });
}

void ExternalMixerSetupWindow::analyseAcappellaFile (const juce::File& file)
{
    using namespace MixerWindowLook;
    // Without an analyser callback the flags and buttons are left untouched.
    if (state.callbacks.analyseVocalFile == nullptr)
    {
        showVocalStatus ("Vocal file analysis is not available in this build.", failure);
        return;
    }

    // The running flag makes importAcappellaVocal return early, and both buttons stay disabled
    // until handleAcappellaProfile clears the flag and updateMixerKindEnablement runs.
    state.acappellaAnalysisRunning = true;
    setUsable (importAcappellaButton, false);
    setUsable (createProfileButton, false);
    showVocalStatus ("ANALYSING A CAPPELLA VOCAL: " + file.getFileName(), waiting);

    juce::Component::SafePointer<ExternalMixerSetupWindow> window (this);
    state.callbacks.analyseVocalFile (file, [window, file] (juce::Result result, DazodSpectralProfile profile)
    {
        if (auto* w = window.getComponent())
        {
            // The file is stored before handling so the save can suggest its name without the
            // extension.
            w->state.acappellaFile = file;
            w->handleAcappellaProfile (result, profile);
        }
    });
}

void ExternalMixerSetupWindow::handleAcappellaProfile (const juce::Result& result, const DazodSpectralProfile& profile)
{
    // The flag is cleared on every outcome: failure, an invalid profile, or a save.
    state.acappellaAnalysisRunning = false;
    if (result.failed())
        showVocalStatus (result.getErrorMessage(), MixerWindowLook::failure);
    else if (! profile.valid)
        showVocalStatus ("The imported vocal did not contain enough usable audio.", MixerWindowLook::failure);
    else
        saveCapturedVocalProfile (profile, profile, profile, profile, state.acappellaFile.getFileNameWithoutExtension(),
                                  "A CAPPELLA VOCAL PROFILE IMPORTED");
    // This runs right after saveCapturedVocalProfile opens its dialog, without waiting for the
    // dialog to close.
    updateMixerKindEnablement();
}

//==============================================================================
void ExternalMixerSetupWindow::eqVocalParticipantToggled (int row)
{
    // Ticks are ignored while refreshVocalProfileLibrary rewrites them, and so is any row outside
    // 0..size-1.
    if (state.refreshingControls || ! juce::isPositiveAndBelow (row, (int) libraryTicks.size()))
        return;
    // Rows are 0-based and profile numbers 1-based: row 0 is profile 1. The ticked row also
    // becomes the selection.
    state.selectedLibraryProfile = row + 1;
    setEqVocalProfileSelection (row + 1, libraryTicks[(size_t) row].getToggleState());
}

juce::String ExternalMixerSetupWindow::describeEqVocals() const
{
    // The EQ panel builds the text from the song, the settings and the mixer kind;
    // refreshVocalProfileLibrary puts it before the selected count.
    return eq_panel::describeEqVocals (session.working.song, session.working.settings, getMixerKindIndex());
}
