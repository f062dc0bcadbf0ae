#pragma once

#include "common/JuceHeaders.h"
#include "mixersession/MixerSession.h"
#include "mixersession/VocalProfileLibrary.h"
#include "mixerui/MixerWindowLayout.h"
#include "mixerui/MixerWindowState.h"

#include <array>
#include <memory>

// The vocal profile library's controls as (type, member name), in the window's control order.
#define DAZOD_VOCAL_PROFILE_LIBRARY_CONTROLS(X) \
    X (juce::Label, libraryHeading) X (juce::Viewport, libraryViewport) \
    X (juce::TextButton, openLibraryButton) X (juce::TextButton, backToSingerButton) \
    X (juce::TextButton, newProfileButton) X (juce::TextButton, renameProfileButton) \
    X (juce::TextButton, deleteProfileButton) X (juce::Label, libraryStatusLabel) \
    X (juce::TextButton, createProfileButton) X (juce::TextButton, importAcappellaButton)

// The vocal profile library: its page of saved profiles (a row each, ticked when the profile
// sings in the song), rename and delete, and the ways a profile is made (CREATE PROFILE asks the
// window for a voice capture, IMPORT A CAPPELLA analyses a file), each named and stored at once.
// The opener, the status line and the capture buttons show on the singer set-up page too. It
// covers the whole window (its controls sit where the window's layout puts them) and takes the
// mouse only on its own controls. Message thread only.
class VocalProfileLibraryView final : public juce::Component,
                                      private MixerSession::Listener
{
public:
    // What the view asks of the window it sits in.
    struct Frame
    {
        virtual ~Frame() = default;
        // Collects the song and settings and stores them (sent to the mixer when asked).
        virtual juce::Result commitSong (bool sendToMixer) = 0;
        // The SMART VOCAL status line.
        virtual void showVocalStatus (const juce::String& text, juce::Colour colour) = 0;
        // Whether a control's feature is still to come (it then stays off).
        virtual bool isPending (const juce::Component& control) const = 0;
        // CREATE PROFILE: the window's voice capture for the mixer kind.
        virtual void startVoiceCapture() = 0;
        virtual bool isVoiceCaptureRunning() const = 0;
        // A profile was stored: the mixer and the singer controls take the new library.
        virtual void deliverVocalProfiles() = 0;
        // A profile's name or voice changed: the singer's status line says so.
        virtual void showVocalProfileStatus() = 0;
        // The library's rows or an import changed what is usable or where the rows go.
        virtual void vocalEnablementChanged() = 0;
        virtual void libraryRowsChanged() = 0;
    };

    VocalProfileLibraryView (MixerSession& session, const MixerWindowCallbacks& callbacks, Frame& frame);
    ~VocalProfileLibraryView() override;

    // The controls' places in the window's table.
    void addToControlTable (std::array<juce::Component*, numMixerControls>& table);
    // Where the window's layout put the rows inside the scrolling list.
    void layOutRows (const MixerWindowLayout& layout);

    // The heading, rows, selection and status line from the session.
    void refresh();
    // The capture button's text and tooltip for the mixer kind (null leaves them).
    void showCaptureTexts (const char* text, const char* tooltip);

    // The profile rename, delete and capture work on: 0 for a new one, -1 before the first refresh.
    int getSelectedProfile() const noexcept { return selectedProfile; }
    bool isImportRunning() const noexcept { return importRunning; }

    // A voice captured elsewhere: asks for its name and stores it in the library.
    void saveCapturedProfile (const vocallibrary::Fingerprint& voice, const juce::String& suggestedName, const juce::String& title);
    // The file IMPORT A CAPPELLA chose: the host analyses it, then it is named and stored.
    void analyseAcappellaFile (const juce::File& file);

private:
    void sessionChanged (MixerSession::Change what) override;
    void setUsable (juce::Component& control, bool usable);
    void installHandlers();
    void newProfileClicked();
    void participantToggled (int row);
    void setParticipant (int profile, bool ticked);
    void renameSelected();
    void rename (int profile, const juce::String& previousName, const juce::String& typedText);
    void confirmDeleteSelected();
    void remove (int profile, const juce::String& shownName);
    void storeProfile (int slot, const vocallibrary::Fingerprint& voice, const juce::String& name, const juce::String& title);
    void importAcappella();
    void acappellaAnalysed (const juce::File& file, const juce::Result& result, const DazodSpectralProfile& profile);
    // A library change goes to the host at once; the view keeps the change either way.
    juce::Result commitChange();
    void showCommitFailure (const juce::Result& result);

    MixerSession& session;
    const MixerWindowCallbacks& callbacks;
    Frame& frame;
    int selectedProfile = -1;
    bool refreshing = false;
    bool importRunning = false;

#define DAZOD_DECLARE_LIBRARY_CONTROL(type, name) type name;
    DAZOD_VOCAL_PROFILE_LIBRARY_CONTROLS (DAZOD_DECLARE_LIBRARY_CONTROL)
#undef DAZOD_DECLARE_LIBRARY_CONTROL

    // The scrolling list: a tick and a name button per profile number.
    juce::Component rowContainer;
    std::array<juce::ToggleButton, numSingerProfiles> rowTicks;
    std::array<juce::TextButton, numSingerProfiles> rowNames;
    std::unique_ptr<juce::FileChooser> acappellaChooser;

    JUCE_DECLARE_NON_COPYABLE (VocalProfileLibraryView)
};
