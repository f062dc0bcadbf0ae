#pragma once

#include "common/JuceHeaders.h"
#include "settings/GlobalMixerSettings.h"
#include "settings/LiveSpaceSettings.h"
#include "smartvocal/DazodExternalMixerAnalysis.h"
#include "song/SmartVocalSongState.h"

#include <array>

// What the SMART BACKING EQ page shows and how a touch on its graph trims the FINAL points,
// as plain functions of the window's working copies: no window, no controls. Message thread
// callers; any thread would do.
namespace eq_panel
{
constexpr int numPoints = DazodPerformanceEqState::numPoints;
using PointValues = std::array<float, numPoints>;

// The page's two process buttons as they read: the status lines name them so.
inline const juce::String processSelectedSongText { "PROCESS SELECTED SONG" };
inline const juce::String processPlaylistText { "PROCESS PLAYLIST" };

// The graph's layers: the order of the layer buttons and of the value lines.
enum Layer { allLayers = 0, backingLayer = 1, singerLayer = 2, venueLayer = 3, finalLayer = 4 };

// Each layer's share of the final curve, point by point, as the filter adds them up.
struct LayerValues
{
    PointValues backing {}, singer {}, venue {}, final {};
};

LayerValues computeLayerValues (const DazodPerformanceEqState& state);

// 3 dB while every value of the four layers lies within 2.8 dB, else 6 dB.
float displayScaleDb (const LayerValues& values);
// "Zoom ±3 dB" or "Scale ±6 dB".
juce::String displayScaleText (float scaleDb);

// Whether a singer's voice is there to design the voice layer from (the design's own choice of
// voice, without its check that the profile adds up).
bool singerProfileReady (const DazodExternalMixerSongState& song,
                         const DazodExternalMixerGlobalSettings& global,
                         DazodExternalMixerKind mixerKind);

// One value line: the title, then the seven values, or why there are none.
juce::String describePerformanceEqValues (const DazodPerformanceEqState& state,
                                          const juce::String& title,
                                          const PointValues& values,
                                          bool enabled,
                                          const juce::String& disabledText);

// The "EQ VOCALS: ..." caption: the song's saved singers whose voices the EQ makes room for.
juce::String describeEqVocals (const DazodExternalMixerSongState& song,
                               const DazodExternalMixerGlobalSettings& global,
                               DazodExternalMixerKind mixerKind);

// What the page's texts depend on besides the working copies.
struct PanelFlags
{
    DazodExternalMixerKind mixerKind = DazodExternalMixerKind::none;
    bool analysisInFlight = false;
    bool playlistEqProcessing = false;
    bool hasPlaylistEqCallback = false;
};

struct PanelTexts
{
    std::array<juce::String, 3> readiness;     // backing analysis, singer profile, venue
    std::array<juce::String, 4> valueLines;    // BACKING, SINGER, VENUE, FINAL
    juce::String status;

    // PROCESS SELECTED SONG, the mode box, the song's on/off, RESET, the setup button and
    // ADVANCED TWEAKS share one enablement.
    bool songControlsEnabled = true;
    bool processPlaylistEnabled = false;
    std::array<bool, 5> layerButtonsEnabled {};  // indexed by Layer
};

// The state shown is the song's Performance EQ.
PanelTexts describePerformanceEqPanel (const DazodExternalMixerSongState& song,
                                       const DazodExternalMixerGlobalSettings& global,
                                       const DazodExternalMixerAnalysis& analysis,
                                       const DazodLiveSpaceSettings& liveSpace,
                                       const PanelFlags& flags);

// The graph's geometry inside the rectangle the layout gives it.
struct GraphGeometry
{
    juce::Rectangle<float> frame;   // the graph's rectangle inset by 4
    juce::Rectangle<float> plot;    // the frame inset 44 left and right, 21 top and bottom
    float scaleDb = 3.0f;

    float xForFrequency (double hz) const;
    float yForDb (float db) const;
    juce::Point<float> pointAt (int index, float db) const;
};

GraphGeometry graphGeometry (juce::Rectangle<int> graphBounds, float scaleDb);

// The touch trim's own values, kept by the window between press, drag and release.
struct TouchState
{
    int layer = allLayers;
    int selectedPoint = -1;            // -1 none, else 0..6
    bool dragging = false;
    float dragStartY = 0.0f;
    float dragStartTrim = 0.0f;
    float pixelsPerDb = 1.0f;
};

struct PressOutcome
{
    bool handled = false;        // the press belonged to the graph
    bool layerChanged = false;   // the layer switched to FINAL: reload the layer buttons
};

// A press: only on the page's advanced view of a designed song, inside the graph. A layer other
// than ALL or FINAL becomes FINAL; inside the plot it picks the point nearest by x and starts a drag.
PressOutcome pressGraph (TouchState& touch, juce::Rectangle<int> graphBounds,
                         const DazodPerformanceEqState& state, bool advancedEqViewShown,
                         juce::Point<float> position);

// The trim a drag gives: up raises, limited to +-3 dB, in 0.1 dB steps.
float trimForDrag (float dragStartY, float pointerY, float pixelsPerDb, float dragStartTrim);

// A drag moves the selected point's touch trim; true when it did.
bool dragGraph (TouchState& touch, DazodPerformanceEqState& state, float pointerY);

// A release ends a drag; true when one ended, which is when the window commits.
bool releaseGraph (TouchState& touch);
} // namespace eq_panel
