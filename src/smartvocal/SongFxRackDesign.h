#pragma once

#include "settings/GlobalMixerSettings.h"
#include "settings/LiveSpaceSettings.h"
#include "smartvocal/DazodExternalMixerAnalysis.h"
#include "song/SmartVocalSongState.h"

#include <array>
#include <functional>

/*  The design of a song's effect rack, of one singer's effect sends and of the FLOW 8 vocal
    compressor, as plain functions: the working song, the analysis, the settings and tonight's
    Live Space in; the designed song and the mixer commands out, in the order they go on the
    wire. The caller runs each command on its own controller (a null sink sends nothing, as a
    batch run does). The song keeps the designed values; commands carry the values translated
    for the venue. No window or device; message thread or any thread for its own copies.
*/

// The analysis has the loudness, programme scores, backing bed and programme bands it needs.
bool isAnalysisComplete (const DazodExternalMixerAnalysis& analysis);

// One command for the mixer.
struct SmartVocalMixerCommand
{
    enum class Type
    {
        xairFxSlot,       // fx: type and 16 parameters of rack slot `slot`
        xairFxSend,       // channel (feed) -> slot at db, with routing
        flow8FxSlot,      // fx: preset, controls and tap tempo of engine `slot`
        flow8FxBusLevel,  // bus `slot` at db
        flow8FxSend,      // strip `channel` -> bus `slot` at db
        flow8FxMute       // muted
    };

    Type type = Type::xairFxSlot;
    int slot = 1;
    int channel = 1;
    float db = 0.0f;
    DazodVocalRouting routing = DazodVocalRouting::direct;
    bool muted = false;
    DazodSmartVocalFxSlotState fx;
};

// Runs one command; its error stops the design. Null: nothing is sent.
using SmartVocalCommandSink = std::function<juce::Result (const SmartVocalMixerCommand&)>;

// What the design reads besides the song, analysis, settings and Live Space.
struct SmartVocalRackOptions
{
    int kind = 1;                 // 1 XR/MR (four slots), 2 FLOW 8 (two engines)
    int singerSlotCount = 16;     // XR/MR singer slots 1..count
    bool recallWithSong = true;   // "Recall Global FX Rack with song"
    // FLOW 8: the saved profile each input strip 1-7 maps to, or null.
    std::array<const DazodSingerProfile*, 7> flow8Profiles {};
};

struct SmartVocalDesignOutcome
{
    bool completed = false;            // every step ran (and every command succeeded)
    juce::String error;                // the text to show in red when not completed
    juce::String summary;              // the text to show when completed
    std::array<bool, 4> slotDelivered {};   // rack slot n was delivered by the sink
    juce::StringArray entries;         // send entries ("FX1 design -18.0 -> live -18.0 dB")
};

// The rack slots of a kind: 4 for XR/MR, 2 for FLOW 8.
int rackSizeForKind (int kind) noexcept;
bool isRackSlotInUse (const DazodSmartVocalFxSlotState& slot) noexcept;
bool isXAirDelayEffectType (int fxType) noexcept;

// A designed send as the mixer gets it tonight: -60 stays off, else the venue's compensation
// added, within -60..0 dB.
float liveSendLevelDb (const DazodLiveSpaceSettings& liveSpace, bool isDelay, float sendDb);

// The song tempo folded into 50..250 BPM for a FLOW 8 delay tap (0 when the tempo is not valid).
float foldFlow8TapTempo (const DazodExternalMixerAnalysis& analysis);

// The voices the designs read: copies of `settings` with the voice fields replaced.
// The rack's voice: the mean of the singers that count. wholeVoiceOnly builds the single-slot
// voice (low, mid and high invalid; on a FLOW 8 every mapped configured strip counts).
DazodExternalMixerGlobalSettings makeRackVoice (const DazodExternalMixerGlobalSettings& settings,
                                                const DazodExternalMixerSongState& song,
                                                const SmartVocalRackOptions& options, bool wholeVoiceOnly);
// XR/MR singer slot (1-based): its saved profile's voice and level calibration.
DazodExternalMixerGlobalSettings makeXAirSingerVoice (const DazodExternalMixerGlobalSettings& settings, int slot);
// FLOW 8 strip: the mapped profile's voice (or "Generic") and default levels.
DazodExternalMixerGlobalSettings makeFlow8SingerVoice (const DazodExternalMixerGlobalSettings& settings,
                                                       const DazodSingerProfile* profile, int strip);
// The voice one singer's sends are designed for (profile may be null).
DazodExternalMixerGlobalSettings makeSendDesignVoice (const DazodExternalMixerGlobalSettings& settings,
                                                      const DazodSingerProfile* profile, int slot, bool xair);

// Designs every slot in use and the sends of every configured singer, storing the design in
// `song` as it goes and handing each command to the sink. The first failing command stops it;
// what was designed before stays in the song.
SmartVocalDesignOutcome designSongFxRack (DazodExternalMixerSongState& song,
                                          const DazodExternalMixerAnalysis& analysis,
                                          const DazodExternalMixerGlobalSettings& settings,
                                          const DazodLiveSpaceSettings& liveSpace,
                                          const SmartVocalRackOptions& options,
                                          const SmartVocalCommandSink& sink);

// Designs (when it chooses automatically) and delivers one rack slot (1-based). The summary is
// the slot's effect name. Singer sends are left alone.
SmartVocalDesignOutcome designSongFxRackSlot (DazodExternalMixerSongState& song, int slotNumber,
                                              const DazodExternalMixerAnalysis& analysis,
                                              const DazodExternalMixerGlobalSettings& settings,
                                              const DazodLiveSpaceSettings& liveSpace,
                                              const SmartVocalRackOptions& options,
                                              const SmartVocalCommandSink& sink);

// One singer's sends to the slots in use that it uses. XR/MR: `setup` says which slots it
// uses and feedChannel is where its sends leave; FLOW 8: a send above -60 dB marks a used slot
// and the singer slot is the strip. The entries are filled.
SmartVocalDesignOutcome designSingerFxSends (DazodExternalMixerSongState& song, int singerSlot,
                                             const DazodSingerProfile* profile,
                                             const DazodSingerMixerSetup* setup, int feedChannel,
                                             const DazodExternalMixerAnalysis& analysis,
                                             const DazodExternalMixerGlobalSettings& settings,
                                             const DazodLiveSpaceSettings& liveSpace, int kind,
                                             const SmartVocalCommandSink& sink);

// The FLOW 8 one-knob compressor amount (22..50 %) for the song: 40 for a song measured loud
// after its gain, else 32, nudged by a valid tempo.
float designFlow8CompressorAmount (const DazodExternalMixerAnalysis& analysis);
