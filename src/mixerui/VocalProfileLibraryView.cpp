// The vocal profile library: its rows, naming and storing a fingerprint, rename, delete, who
// sings in the song, the status line, and importing an a cappella file. The rules are
// vocallibrary's; this file moves them into the controls and asks the questions.
#include "mixerui/VocalProfileLibraryView.h"
#include "mixerui/MixerWindowLook.h"
#include "mixerui/PerformanceEqPanel.h"

namespace
{
// refresh gives each configured row's name button the first colour when its profile number equals
// selectedProfile, and the second otherwise.
const juce::Colour libraryRowSelected { 0xff1f4660 }, libraryRowOther { 0xff25303a };
// refresh gives NEW VOCAL PROFILE the first colour when selectedProfile is 0, which means a
// capture or import will make a new profile rather than update one.
const juce::Colour libraryNewSelected { 0xff238653 }, libraryNewOther { 0xff17653f };

// The label is set without notification, so filling the view from the session starts no change of
// its own.
void setLibraryText (juce::Label& label, const juce::String& text) { label.setText (text, juce::dontSendNotification); }

void colourLibraryButton (juce::TextButton& b, juce::Colour c) { b.setColour (juce::TextButton::buttonColourId, c); }

// The text and the colour are set together, and refresh sets the normal colour again each time it
// writes the line. A failure colour therefore does not carry over to the next normal status.
void showLibraryStatus (juce::Label& label, const juce::String& text, juce::Colour colour)
{
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, colour);
}
} // namespace

// The view is registered as a session listener only as the last step, after the controls exist and
// their handlers are wired. So a page change can never refresh a half-built view.
VocalProfileLibraryView::VocalProfileLibraryView (MixerSession& s, const MixerWindowCallbacks& c, Frame& f)
    : session (s), callbacks (c), frame (f)
{
    using namespace MixerWindowLook;

    // First texts
    setLibraryText (libraryHeading, "VOCAL PROFILE LIBRARY - tick everyone singing this song");
    openLibraryButton.setButtonText ("VOCAL PROFILE LIBRARY");
    backToSingerButton.setButtonText ("BACK TO SINGER + VENUE");
    newProfileButton.setButtonText ("NEW VOCAL PROFILE");
    renameProfileButton.setButtonText ("RENAME SELECTED");
    deleteProfileButton.setButtonText ("DELETE SELECTED");
    createProfileButton.setButtonText ("CREATE PROFILE - SING 12s");
    importAcappellaButton.setButtonText ("IMPORT A CAPPELLA...");

    // Looks
    styleSetupLabel (libraryHeading, accent, 11.5f, true);
    // rowTicks and rowNames both hold numSingerProfiles entries, so one index names a profile's
    // tick and its name button. Index i is profile number i + 1.
    for (size_t i = 0; i < rowTicks.size(); ++i)
    {
        rowTicks[i].setColour (juce::ToggleButton::textColourId, juce::Colours::white.withAlpha (0.9f));
        colourLibraryButton (rowNames[i], neutralButton);
        rowNames[i].setColour (juce::TextButton::textColourOffId, juce::Colours::white.withAlpha (0.92f));
    }
    colourLibraryButton (openLibraryButton, positiveButton);
    colourLibraryButton (backToSingerButton, neutralButton);
    colourLibraryButton (newProfileButton, positiveButton);
    colourLibraryButton (renameProfileButton, neutralButton);
    colourLibraryButton (deleteProfileButton, destructiveButton);
    styleSetupLabel (libraryStatusLabel, juce::Colours::white.withAlpha (0.82f), 10.5f, true);
    colourLibraryButton (createProfileButton, neutralButton);
    createProfileButton.setTooltip ("Create/update this singer's reusable Vocal Profile. XR/MR uses the mixer's RTA. FLOW 8 first lets you choose the audio input device, then listens for 12 seconds.");
    colourLibraryButton (importAcappellaButton, neutralButton);
    importAcappellaButton.setTooltip ("Import a dry solo/a cappella vocal recording (MP3, WAV, M4A and other Dazod-readable audio) and analyse it into a reusable Vocal Profile.");

    // Passing false means the viewport does not own rowContainer, which is a member and is
    // destroyed with the view.
    libraryViewport.setViewedComponent (&rowContainer, false);
    libraryViewport.setScrollBarsShown (true, false);
    libraryViewport.setScrollBarThickness (10);
    styleScrollBars (libraryViewport);

    // Children, in the window's control order; the view itself takes no mouse of its own.
#define DAZOD_ADD_LIBRARY_CONTROL(type, name) addAndMakeVisible (name);
    // The children are added in the macro's order, which is the window's control order, so they
    // stack in that order.
    DAZOD_VOCAL_PROFILE_LIBRARY_CONTROLS (DAZOD_ADD_LIBRARY_CONTROL)
#undef DAZOD_ADD_LIBRARY_CONTROL
    for (size_t i = 0; i < rowTicks.size(); ++i)
    {
        // The rows start hidden. refresh shows only the rows of configured profiles.
        rowContainer.addChildComponent (rowTicks[i]);
        rowContainer.addChildComponent (rowNames[i]);
    }
    // The view spans the whole window. It refuses clicks for itself but passes them to its
    // children, so clicks outside its controls reach whatever lies underneath.
    setInterceptsMouseClicks (false, true);

    installHandlers();
    session.addListener (this);
}

VocalProfileLibraryView::~VocalProfileLibraryView()
{
    // Listening stops first, so no session change can reach refresh while the members are being
    // torn down.
    session.removeListener (this);
    // rowContainer is declared after libraryViewport, so it is destroyed first. Detaching it here
    // keeps the viewport from holding a pointer to a destroyed component.
    libraryViewport.setViewedComponent (nullptr, false);
}

void VocalProfileLibraryView::addToControlTable (std::array<juce::Component*, numMixerControls>& table)
{
// Each MixerControl enumerator has the same name as its member, so the macro fills the table by
// name.
#define DAZOD_LIBRARY_CONTROL_ENTRY(type, name) table[(size_t) MixerControl::name] = &name;
    DAZOD_VOCAL_PROFILE_LIBRARY_CONTROLS (DAZOD_LIBRARY_CONTROL_ENTRY)
#undef DAZOD_LIBRARY_CONTROL_ENTRY
}

void VocalProfileLibraryView::layOutRows (const MixerWindowLayout& layout)
{
    // The layout gives the row boxes in rowContainer's coordinates. Index i here matches the tick
    // and name of profile i + 1.
    rowContainer.setBounds (layout.libraryContainer);
    for (size_t i = 0; i < rowTicks.size(); ++i)
    {
        rowTicks[i].setBounds (layout.libraryTicks[i]);
        rowNames[i].setBounds (layout.libraryNames[i]);
    }
}

void VocalProfileLibraryView::sessionChanged (MixerSession::Change what)
{
    // Only a change of page that lands on the library refreshes the view. Other session changes
    // wait until the page is next opened or refresh is called directly.
    if (what == MixerSession::Change::page && session.getPage() == MixerPage::vocalProfileLibrary)
        refresh();
}

void VocalProfileLibraryView::setUsable (juce::Component& control, bool usable)
{
    // A pending feature keeps its control off, whatever usable says.
    control.setEnabled (usable && ! frame.isPending (control));
}

void VocalProfileLibraryView::showCaptureTexts (const char* text, const char* tooltip)
{
    if (text != nullptr)
        createProfileButton.setButtonText (text);
    // A pending capture button keeps the tooltip it already has, though its text still changes.
    if (tooltip != nullptr && ! frame.isPending (createProfileButton))
        createProfileButton.setTooltip (tooltip);
}

//==============================================================================
void VocalProfileLibraryView::installHandlers()
{
    createProfileButton.onClick = [this] { frame.startVoiceCapture(); };
    importAcappellaButton.onClick = [this] { importAcappella(); };
    openLibraryButton.onClick = [this]
    {
        // The library view stands in for the mixer's own singer set-up, so it opens only with Off.
        if (session.getKind() == DazodExternalMixerKind::none)
            session.setPage (MixerPage::vocalProfileLibrary);
    };
    backToSingerButton.onClick = [this] { session.setPage (MixerPage::singerSetup); };
    newProfileButton.onClick = [this] { newProfileClicked(); };
    renameProfileButton.onClick = [this] { renameSelected(); };
    deleteProfileButton.onClick = [this] { confirmDeleteSelected(); };

    // row is captured by value, so each lambda keeps its own row index. Row 0 is profile 1.
    for (int row = 0; row < (int) rowTicks.size(); ++row)
    {
        rowTicks[(size_t) row].onClick = [this, row] { participantToggled (row); };
        rowNames[(size_t) row].onClick = [this, row]
        {
            // A click that arrives while refresh is rewriting the rows is ignored, so the
            // selection cannot move during a refresh.
            if (refreshing)
                return;
            selectedProfile = row + 1;
            refresh();
        };
    }
}

void VocalProfileLibraryView::newProfileClicked()
{
    // The same guard as a row click: a click during refresh is ignored.
    if (refreshing)
        return;
    // Selection 0 tells vocallibrary::slotForCapture, called in saveCapturedProfile, that the next
    // capture or import should make a new profile.
    selectedProfile = 0;
    frame.showVocalStatus ("NEW VOCAL PROFILE selected - Capture or Import will create a new reusable profile.",
                           juce::Colours::white.withAlpha (0.78f));
    refresh();
    // With the mixer Off, leaving the library for the singer set-up keeps the capture and import
    // buttons in view, because they show on that page too.
    if (session.getKind() == DazodExternalMixerKind::none && session.getPage() == MixerPage::vocalProfileLibrary)
        session.setPage (MixerPage::singerSetup);
}

//==============================================================================
void VocalProfileLibraryView::refresh()
{
    // refreshing stays true until this function returns on any path. Every row and NEW handler
    // checks it.
    const juce::ScopedValueSetter<bool> loading (refreshing, true);
    const auto& w = session.working;
    const auto& singers = w.settings.singers;

    // saved counts configured profiles. participants counts those that also have a voice and are
    // used by the song. For example, 3 configured, 2 with voices and 1 of those used gives the
    // heading "3 saved" and the status "(1 selected)".
    int saved = 0, participants = 0;
    for (int n = 1; n <= numSingerProfiles; ++n)
    {
        const auto& p = singers[(size_t) n - 1];
        saved += p.configured ? 1 : 0;
        participants += p.configured && vocallibrary::hasVoice (p) && isVocalProfileUsedBySong (w, n) ? 1 : 0;
    }
    setLibraryText (libraryHeading, "VOCAL PROFILE LIBRARY - " + juce::String (saved) + " saved - tick everyone singing this song");

    // The library rules may move a selection that no longer fits the working state. The settled
    // value drives the row colours and whether rename and delete are usable.
    selectedProfile = vocallibrary::settleSelection (w, selectedProfile);

    for (int n = 1; n <= numSingerProfiles; ++n)
    {
        const auto& p = singers[(size_t) n - 1];
        auto& tick = rowTicks[(size_t) n - 1];
        auto& name = rowNames[(size_t) n - 1];
        // Unconfigured rows are hidden. libraryRowsChanged at the end lets the window place only
        // the visible ones.
        tick.setVisible (p.configured);
        name.setVisible (p.configured);
        if (! p.configured)
            continue;
        name.setButtonText (vocallibrary::rowText (p, n));
        name.setColour (juce::TextButton::buttonColourId, n == selectedProfile ? libraryRowSelected : libraryRowOther);
        // A profile without a voice has its tick turned off. Its tick also shows unticked even
        // when the song uses that profile.
        setUsable (tick, vocallibrary::hasVoice (p));
        tick.setToggleState (vocallibrary::hasVoice (p) && isVocalProfileUsedBySong (w, n), juce::dontSendNotification);
    }

    newProfileButton.setColour (juce::TextButton::buttonColourId, selectedProfile == 0 ? libraryNewSelected : libraryNewOther);
    // Rename and delete need a real profile. A selection of 0 (new) or -1 (before the first
    // refresh) turns them off.
    setUsable (renameProfileButton, selectedProfile >= 1);
    setUsable (deleteProfileButton, selectedProfile >= 1);
    const auto vocals = eq_panel::describeEqVocals (w.song, w.settings, session.getKind());
    showLibraryStatus (libraryStatusLabel, vocals + "  (" + juce::String (participants) + " selected)",
                       juce::Colours::white.withAlpha (0.82f));

    // This is the last step, so the window lays out rows whose visibility and texts are already
    // final.
    frame.libraryRowsChanged();   // lays the configured rows out
}

//==============================================================================
// Naming and storing a fingerprint
void VocalProfileLibraryView::saveCapturedProfile (const vocallibrary::Fingerprint& voice, const juce::String& suggested,
                                                   const juce::String& title)
{
    using namespace MixerWindowLook;
    // A fingerprint whose whole part is not valid stops here, before any slot is chosen or any
    // dialog opens.
    if (! voice.whole.valid)
    {
        frame.showVocalStatus ("Vocal Profile analysis did not contain enough usable vocal energy.", failure);
        return;
    }
    // slotForCapture is given the selection and whether the singer set-up page is showing. A
    // result of 0 means no slot can take the profile.
    const int slot = vocallibrary::slotForCapture (session.working, session.getKind(), selectedProfile,
                                                   showsSingerSetup (session.getPage()));
    if (slot == 0)
    {
        frame.showVocalStatus ("The Vocal Profile library is full. Tap an existing profile name to update it, or DELETE one you no longer need.", failure);
        return;
    }

    // The default name is tried in order: the slot's existing name, then the suggested name, then
    // "Vocal Profile". An import of "take1.wav" into an empty slot suggests "take1".
    auto defaultName = session.working.settings.singers[(size_t) slot - 1].name.trim();
    if (defaultName.isEmpty())
        defaultName = suggested.trim();
    if (defaultName.isEmpty())
        defaultName = "Vocal Profile";

    auto* dialog = new juce::AlertWindow ("Save Vocal Profile", "Give this reusable singer profile a name.",
                                          juce::MessageBoxIconType::NoIcon, this);
    dialog->addTextEditor ("profileName", defaultName, "Singer name");
    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The dialog is modal but asynchronous, so the view may be destroyed before it closes. The
    // SafePointer then returns null and the callback does nothing.
    juce::Component::SafePointer<VocalProfileLibraryView> view (this);
    // The fingerprint and the slot are copied into the callback, so they outlive this call. The
    // final true lets the dialog be deleted when it is dismissed.
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([view, dialog, slot, voice, defaultName, title] (int result)
    {
        auto* v = view.getComponent();
        if (v == nullptr || result != 1)
            return;   // a cancelled save drops the fingerprint
        auto name = dialog->getTextEditorContents ("profileName").trim();
        if (name.isEmpty())
            name = defaultName;
        v->storeProfile (slot, voice, name, title);
    }), true);
}

void VocalProfileLibraryView::storeProfile (int slot, const vocallibrary::Fingerprint& voice, const juce::String& name,
                                            const juce::String& title)
{
    using namespace MixerWindowLook;
    const auto kind = session.getKind();
    // The library's store returns the selection to keep, normally the slot just written.
    selectedProfile = vocallibrary::storeProfile (session.working, kind, slot, voice, name, selectedProfile);
    frame.deliverVocalProfiles();
    frame.showVocalProfileStatus();
    // The rows are refreshed here only with the mixer Off.
    if (kind == DazodExternalMixerKind::none)
        refresh();
    session.eqInputsChanged();

    // Without a commit callback there is nothing to store to, so the success line is shown
    // directly.
    if (callbacks.commitSongState != nullptr)
    {
        // The false argument commits without sending to the mixer. A failure keeps the profile in
        // the working session but reports it as unsaved.
        const auto result = frame.commitSong (false);
        if (result.failed())
        {
            frame.showVocalStatus ("Vocal Profile analysed but could not be saved: " + result.getErrorMessage(), failure);
            return;
        }
    }
    frame.showVocalStatus (title + " - " + name, success);
}

//==============================================================================
// Rename and delete
void VocalProfileLibraryView::renameSelected()
{
    const int n = selectedProfile;
    // A selection of 0, -1 or an unconfigured slot leaves nothing to rename.
    if (n < 1 || n > numSingerProfiles || ! session.working.settings.singers[(size_t) n - 1].configured)
        return;
    const auto& profile = session.working.settings.singers[(size_t) n - 1];
    // The trimmed current name goes to renameProfile together with the typed text, so the library
    // can compare the two.
    const auto previous = profile.name.trim();

    auto* dialog = new juce::AlertWindow ("Rename Vocal Profile", "Change the reusable singer/profile name.",
                                          juce::MessageBoxIconType::NoIcon, this);
    // The editor starts with the shown name, which may differ from the stored one.
    dialog->addTextEditor ("profileName", vocallibrary::shownName (profile, n), "Singer / profile name");
    dialog->addButton ("Rename", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::Component::SafePointer<VocalProfileLibraryView> view (this);
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([view, dialog, n, previous] (int result)
    {
        if (auto* v = view.getComponent(); v != nullptr && result == 1)
            v->rename (n, previous, dialog->getTextEditorContents ("profileName"));
    }), true);
}

void VocalProfileLibraryView::rename (int profileNumber, const juce::String& previousName, const juce::String& typedText)
{
    // When renameProfile reports no change, nothing is committed or refreshed.
    if (! vocallibrary::renameProfile (session.working.settings, profileNumber, previousName, typedText))
        return;
    // The change is committed before refresh, and any failure is shown after it, because refresh
    // rewrites the status line.
    const auto result = commitChange();
    refresh();
    frame.showVocalProfileStatus();
    showCommitFailure (result);
}

void VocalProfileLibraryView::confirmDeleteSelected()
{
    const int n = selectedProfile;
    if (n < 1 || n > numSingerProfiles || ! session.working.settings.singers[(size_t) n - 1].configured)
        return;
    const auto shown = vocallibrary::shownName (session.working.settings.singers[(size_t) n - 1], n);

    juce::String message = "Delete '" + shown + "' from the reusable Vocal Profile Library?\n\n"
                           "Any songs using this profile will no longer be able to use its voice fingerprint.";
    // Slots below firstLibraryOnlySlot also belong to XR/MR channels, so the warning says so.
    if (n < vocallibrary::firstLibraryOnlySlot)
        message << "\n\nThis profile is also an XR/MR channel-owned singer profile.";

    auto* dialog = new juce::AlertWindow ("Delete Vocal Profile", message, juce::MessageBoxIconType::WarningIcon, this);
    dialog->addButton ("Delete", 1);
    dialog->addButton ("Cancel", 0);

    juce::Component::SafePointer<VocalProfileLibraryView> view (this);
    // The slot and shown name come from when the dialog opened, so a selection changed meanwhile
    // does not change which profile is removed.
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([view, n, shown] (int result)
    {
        if (auto* v = view.getComponent(); v != nullptr && result == 1)
            v->remove (n, shown);
    }), true);
}

void VocalProfileLibraryView::remove (int slot, const juce::String& shownName)
{
    vocallibrary::removeProfile (session.working, session.getKind(), slot, shownName);
    // The removed slot can no longer be selected, so the selection falls back to a new profile.
    selectedProfile = 0;
    const auto result = commitChange();
    refresh();
    frame.showVocalProfileStatus();
    session.eqInputsChanged();
    showCommitFailure (result);
}

//==============================================================================
// Who sings in the song
void VocalProfileLibraryView::participantToggled (int row)
{
    // A tick change made by refresh, or an out-of-range row, is ignored.
    if (refreshing || ! juce::isPositiveAndBelow (row, (int) rowTicks.size()))
        return;
    // Ticking a row also selects that profile.
    selectedProfile = row + 1;
    setParticipant (row + 1, rowTicks[(size_t) row].getToggleState());
}

void VocalProfileLibraryView::setParticipant (int slot, bool ticked)
{
    const auto outcome = vocallibrary::setParticipant (session.working, session.getKind(), slot, ticked);
    // When the library reports unchanged, nothing is committed or refreshed.
    if (outcome == vocallibrary::Participation::unchanged)
        return;
    // When the song's participants are full, refresh puts the tick back to its stored state.
    if (outcome == vocallibrary::Participation::full)
    {
        frame.showVocalStatus ("This song already has the maximum number of vocal participants.", MixerWindowLook::failure);
        refresh();
        return;
    }
    const auto result = commitChange();
    refresh();
    session.eqInputsChanged();
    showCommitFailure (result);
}

juce::Result VocalProfileLibraryView::commitChange()
{
    // Without a commit callback the change counts as done. Either way it stays in session.working.
    if (callbacks.commitSongState == nullptr)
        return juce::Result::ok();
    return frame.commitSong (false);
}

// Shown after the library's refresh, which rewrites its status line.
void VocalProfileLibraryView::showCommitFailure (const juce::Result& result)
{
    if (result.wasOk())
        return;
    const auto text = "Could not save the Vocal Profile library: " + result.getErrorMessage();
    showLibraryStatus (libraryStatusLabel, text, MixerWindowLook::failure);
    frame.showVocalStatus (text, MixerWindowLook::failure);
}

//==============================================================================
// Importing an a cappella recording
void VocalProfileLibraryView::importAcappella()
{
    // A capture's input running implies the capture is: one flag covers both.
    if (importRunning || frame.isVoiceCaptureRunning())
        return;

    // The chooser is kept in a member so it stays alive while the asynchronous browser is open.
    acappellaChooser = std::make_unique<juce::FileChooser> ("Import a dry solo / a cappella vocal recording", juce::File(),
                                                            "*.mp3;*.wav;*.m4a;*.aac;*.flac;*.aif;*.aiff;*.ogg", true, false, nullptr);
    juce::Component::SafePointer<VocalProfileLibraryView> view (this);
    acappellaChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                   [view] (const juce::FileChooser& chooser)
    {
        auto* v = view.getComponent();
        if (v == nullptr)
            return;
        const auto file = chooser.getResult();
        // The chooser is released before the analysis starts, so a later import can create a new
        // one.
        v->acappellaChooser.reset();
        // A cancelled browser returns a file that does not exist, which ends the import quietly.
        if (file.existsAsFile())
            v->analyseAcappellaFile (file);
    });
}

void VocalProfileLibraryView::analyseAcappellaFile (const juce::File& file)
{
    using namespace MixerWindowLook;
    if (callbacks.analyseVocalFile == nullptr)
    {
        frame.showVocalStatus ("Vocal file analysis is not available in this build.", failure);
        return;
    }

    // importRunning blocks a second import until acappellaAnalysed clears it. Both buttons stay
    // off until the window next updates their enablement.
    importRunning = true;
    setUsable (importAcappellaButton, false);
    setUsable (createProfileButton, false);
    frame.showVocalStatus ("ANALYSING A CAPPELLA VOCAL: " + file.getFileName(), waiting);

    juce::Component::SafePointer<VocalProfileLibraryView> view (this);
    // The host may answer after the view is gone. The SafePointer then drops the result.
    callbacks.analyseVocalFile (file, [view, file] (juce::Result result, DazodSpectralProfile profile)
    {
        if (auto* v = view.getComponent())
            v->acappellaAnalysed (file, result, profile);
    });
}

void VocalProfileLibraryView::acappellaAnalysed (const juce::File& file, const juce::Result& result, const DazodSpectralProfile& profile)
{
    // The flag is cleared first, on every outcome.
    importRunning = false;
    if (result.failed())
        frame.showVocalStatus (result.getErrorMessage(), MixerWindowLook::failure);
    else if (! profile.valid)
        frame.showVocalStatus ("The imported vocal did not contain enough usable audio.", MixerWindowLook::failure);
    else
        saveCapturedProfile ({ profile, profile, profile, profile }, file.getFileNameWithoutExtension(),
                             "A CAPPELLA VOCAL PROFILE IMPORTED");
    // The window works out what is usable again now that the import is over.
    frame.vocalEnablementChanged();
}
