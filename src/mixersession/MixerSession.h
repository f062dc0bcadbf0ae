#pragma once

#include "common/JuceHeaders.h"
#include "mixersession/MixerPage.h"
#include "mixersession/MixerWorkingState.h"
#include "settings/LiveSpaceSettings.h"
#include "smartvocal/DazodExternalMixerAnalysis.h"

#include <functional>

// One mixer setup as it is edited, with no window: the working song state and global settings,
// the values the controls show (the session, not a control, is where they live), the song's
// whole-song analysis and whether it is asked for or on its way, the Live Space settings and
// the names of the song's sources. The mixer kind is held as DazodExternalMixerKind; box ids
// appear only in MixerControlValues, where a combo box is filled or read.
//
// open() does to the state what the mixer window does while it opens (the singers and rack
// normalised, the rack, dynamics and singer set-up values loaded, the default singer selected
// on XR/MR), so a session opened from a song holds what a freshly opened window shows.
// Message thread only.
class MixerSession
{
public:
    // What the session asks of its owner. A session without a host stores nothing and cannot ask
    // for an analysis.
    struct Host
    {
        using AnalysisReceiver = std::function<void (DazodExternalMixerAnalysis)>;
        virtual ~Host() = default;
        // Stores the song state and the settings (and sends the song to the mixer when asked).
        virtual juce::Result commitSongState (const DazodExternalMixerSongState& song,
                                              const DazodExternalMixerGlobalSettings& settings, bool sendToMixer) = 0;
        // Starts the whole-song analysis; the receiver gets its result on the message thread
        // (never, once the requester is gone).
        virtual void requestSongAnalysis (AnalysisReceiver onResult) = 0;
    };

    struct Opening
    {
        DazodExternalMixerSongState song;              // its kind is the session's
        DazodExternalMixerGlobalSettings settings;
        DazodExternalMixerAnalysis analysis;           // the seed (a stored or partial analysis)
        juce::StringArray sourceNames;
        bool multitrack = false;
        DazodLiveSpaceSettings liveSpace;
        juce::Array<juce::MidiDeviceInfo> flow8Outputs;
        juce::String detectedModel;                    // the mixer model known now (empty: none)
    };

    // What changed, for the listeners: the open page, the mixer kind, or what the Performance
    // EQ's singer and venue layers are drawn from (a venue, a voice profile, who sings).
    enum class Change { page, kind, eqInputs };

    struct Listener
    {
        virtual ~Listener() = default;
        virtual void sessionChanged (Change what) = 0;
    };

    MixerSession (Opening opening, Host* host);

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    MixerPage getPage() const noexcept { return page; }
    // Opens a page (again, when it is open): the listeners show it.
    void setPage (MixerPage newPage);

    Host* getHost() const noexcept { return host; }
    DazodExternalMixerKind getKind() const noexcept { return kind; }
    // The user chose another mixer kind (the song's kind follows in the caller's collect); the
    // listeners hear of it when it is a different one.
    void setKind (DazodExternalMixerKind newKind);
    // The caller changed the venue, a voice profile or the song's singers: the listeners redraw.
    void eqInputsChanged();

    MixerWorkingState working;
    MixerControlValues controls;
    DazodExternalMixerAnalysis analysis;
    DazodLiveSpaceSettings liveSpace;
    juce::StringArray sourceNames;

    // Whole-song analysis: asked for since the session opened / not back yet, and why the last
    // one delivered came back incomplete (empty when it was complete or none came back).
    bool analysisRequested = false;
    bool analysisRunning = false;
    juce::String analysisFailure;

    //==============================================================================
    // The collect / store / select rules over the session's values.
    DazodExternalMixerGlobalSettings collectGlobalSettings();
    DazodExternalMixerSongState collectSongState();
    DazodSmartVocalDynamicsState collectVocalDynamicsState() const;
    void storeSingerSendControls();
    // Collects the song and settings and hands them to the host (a session without a host
    // collects only), to be sent to the mixer as well when asked. The failure's text when the
    // host refuses.
    juce::Result commit (bool sendToMixer = false);

    // Selects a singer and rack slot and reloads what the controls show for them.
    void selectSingerAndFxSlot (int singerSlot, int fxSlot);
    // The send rows and the slot send for the selected singer (the SMART FX page's rows).
    void refreshSendRows();
    // The rack choices and the two rack toggles from the working rack.
    void refreshRackChoices();
    // Writes the selected singer's sends from the send rows into the working song (nothing is sent).
    void storeSingerSendRows();

    // Marks a whole-song analysis asked for when one can be (a host, none on its way); the
    // caller then asks the host. Returns whether it may.
    bool beginAnalysis();
    // Takes a delivered analysis and remembers why it is incomplete, if it is.
    void deliverAnalysis (DazodExternalMixerAnalysis result);

    // The session's mixer answered CONNECT / TEST: its singer slots are an XR/MR mixer's
    // channels (the count it reports) or a FLOW 8's seven; no kind has none to adopt.
    void adoptAnsweredSingerSlots (int xairChannelCount);

    // The rack slots a kind has on this session's mixer: 2 on a FLOW 8, else 4.
    int rackSlotCount() const noexcept;
    // Whether the opening selected the default singer (XR/MR, set up for the mixer's model).
    bool isOpenedOnDefaultSinger() const noexcept { return openedOnDefaultSinger; }

private:
    void loadRackValues();
    void loadDynamicsValues();
    void loadSingerSetupValues();
    void refreshSingerHeader();
    void reloadSelection();
    bool selectDefaultSinger();

    Host* host = nullptr;
    DazodExternalMixerKind kind = DazodExternalMixerKind::none;
    MixerPage page = MixerPage::mixer;
    juce::ListenerList<Listener> listeners;
    bool openedOnDefaultSinger = false;
};

// Why a delivered whole-song analysis is not complete, in the user's words (empty when it is).
juce::String describeIncompleteAnalysis (const DazodExternalMixerAnalysis& analysis);
