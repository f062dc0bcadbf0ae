#pragma once

#include "common/JuceHeaders.h"
#include "common/MillisecondClock.h"
#include "mixersession/MixerValueText.h"
#include "settings/LiveSpaceSettings.h"
#include "song/SmartVocalSongState.h"
#include "song/XAirFxCatalogue.h"

#include <array>
#include <optional>

class DazodExternalMixerController;

// What the mixer setup window says about its live delivery (the mixer gets sends and effect
// parameters translated for the venue; the song keeps its own) and how it follows what the
// mixer reports without fighting its own recent deliveries. Plain code: the window only moves
// values between these and its controls. Message thread.

//==============================================================================
// Delivery texts

struct LiveDeliveryLine
{
    juce::String text;
    juce::Colour colour { 0xffffffff };
};


// A rack slot the song uses: configured and enabled.
bool isFxSlotInUse (const DazodSmartVocalFxSlotState& slot);

// "LIVE MIXER DELIVERY - <singer> | ..." : for each rack slot in use (4 on XR/MR, 2 on FLOW 8)
// the selected singer's send as stored and as it goes out tonight. singerSlot is the selected
// singer (1-based), profileName its profile's name ("Singer " + slot when empty).
LiveDeliveryLine buildSendDeliveryLine (DazodExternalMixerKind kind, int singerSlot, const juce::String& profileName,
                                        const DazodSmartVocalSingerState& singer, const SmartVocalFxSlots& rack,
                                        const DazodLiveSpaceSettings& liveSpace);

// "LIVE FX PARAM DELIVERY - ..." : the decay, pre-delay, damping, cut and feedback parameters of
// the XR/MR rack slots in use that the venue (or the REVERB EQ - WET ONLY choice) changes, at
// most maxFxDeliveryEntries of them.
constexpr int maxFxDeliveryEntries = 5;
juce::String buildFxDeliveryLine (DazodExternalMixerKind kind, const SmartVocalFxSlots& rack,
                                  const DazodLiveSpaceSettings& liveSpace);

// The venue estimate line and the ROOM FURNISHING box that goes with it.
struct VenueEstimateLine
{
    LiveDeliveryLine line;
    bool furnishingEnabled = false;   // only a built-in estimate asks for the furnishing
    juce::String furnishingCaption;
};
VenueEstimateLine buildVenueEstimateLine (const DazodLiveSpaceSettings& liveSpace);

// The venue calibration button's text for the mixer kind in the kind box.
juce::String venueCalibrationButtonText (DazodExternalMixerKind kind);

//==============================================================================
// The live effect sync

// What the sync reads of the mixer: the window controller's monitor values.
class LiveFxReadout
{
public:
    virtual ~LiveFxReadout() = default;
    virtual bool isMonitorRunning() const = 0;
    virtual bool getChannelSendLevel (int channel, int send, float& db) const = 0;
    virtual bool getFxType (int slot, int& type) const = 0;
    virtual bool getFxParameter (int slot, int parameter, float& value, bool& isInteger) const = 0;
    virtual juce::int64 getFxRevision (int slot) const = 0;
};

// The read-out of a mixer controller: its read-backs, which hold no report of a value it sent
// until the mixer has spoken of that value since.
class ControllerFxReadout final : public LiveFxReadout
{
public:
    explicit ControllerFxReadout (const DazodExternalMixerController& c) : controller (c) {}
    bool isMonitorRunning() const override;
    bool getChannelSendLevel (int channel, int send, float& db) const override;
    bool getFxType (int slot, int& type) const override;
    bool getFxParameter (int slot, int parameter, float& value, bool& isInteger) const override;
    juce::int64 getFxRevision (int slot) const override;

private:
    const DazodExternalMixerController& controller;
};

// What the window's controls show when the sync runs.
struct LiveFxControls
{
    bool kindIsXAir = false;
    bool editStaged = false;                        // a rack edit waits for APPLY
    int rackSlot = 1;                               // FX RACK SLOT
    bool rackSlotAppliedLive = false;               // that slot was delivered from this window
    int feedChannel = 1;                            // FX FEED CH when parallel, else SINGER / PROFILE
    int singerIndex = 0;                            // the selected singer's song state, 0-based
    float sendSliderDb = -60.0f;
    bool sendSliderDragging = false;
    int effectBoxId = 100;                          // SMART EFFECT: type + 100, or below 100 for the automatic choices
    std::array<float, smartVocalNumFxParams> parameterSliders {};
    std::array<bool, smartVocalNumFxParams> parameterDragging {};
};

// What the window then changes in its controls (the song state is changed in place).
struct LiveFxControlUpdates
{
    bool songChanged = false;
    std::optional<float> sendSliderDb;
    std::optional<int> effectBoxId;
    bool refreshParameterControls = false;           // the knobs follow the reported type
    std::array<std::optional<float>, smartVocalNumFxParams> parameterSliders;
    std::optional<juce::String> statusText;          // shown in ff49b6ff
};

// The holds of the window's own deliveries, and the sync that reads the mixer back into the
// song's state unless it is a delivery still on its way or Live Space makes them differ.
class LiveFxSync
{
public:
    static constexpr juce::uint32 applyHoldMs = 2500;
    static constexpr juce::uint32 liveEditHoldMs = 1800;
    static constexpr float sendToleranceDb = 0.15f;

    explicit LiveFxSync (const MillisecondClock& clock) : clock (clock) {}

    // An apply just delivered this space (its effect and send) to the mixer.
    void rememberDelivery (const DazodSmartVocalSpaceState& space, const DazodLiveSpaceSettings& liveSpace);
    // A live edit just sent one parameter (1-16) or the send, as translated values.
    void rememberLiveParameterEdit (int parameter, float sentValue);
    void rememberLiveSendEdit (float sentDb);

    // The slot or singer in view changed: the next tick reads the mixer's effect afresh.
    void forgetLastReading() noexcept
    {
        lastSyncedSlot = 0;
        lastSyncedRevision = 0;
    }

    // One timer tick.
    LiveFxControlUpdates sync (const LiveFxReadout& mixer, const LiveFxControls& controls,
                               const DazodLiveSpaceSettings& liveSpace, DazodExternalMixerSongState& song);

    // Read-outs for the window and tests.
    bool isSendHeld() const noexcept { return sendHold.active; }
    bool isTypeHeld() const noexcept { return typeHold.active; }
    bool isParameterHeld (int parameter) const noexcept;
    int getLastSyncedSlot() const noexcept { return lastSyncedSlot; }
    juce::int64 getLastSyncedRevision() const noexcept { return lastSyncedRevision; }

private:
    struct Hold
    {
        bool active = false;
        juce::uint32 until = 0;
    };

    bool syncSend (const LiveFxReadout&, const LiveFxControls&, const DazodLiveSpaceSettings&,
                   DazodExternalMixerSongState&, LiveFxControlUpdates&, int slot, juce::uint32 now);

    const MillisecondClock& clock;
    std::array<float, smartVocalNumFxParams> parameterSent {};
    std::array<Hold, smartVocalNumFxParams> parameterHold {};
    float sendSentDb = -60.0f;
    Hold sendHold;
    int typeSent = 0;
    Hold typeHold;
    int lastSyncedSlot = 0;
    juce::int64 lastSyncedRevision = 0;
};
