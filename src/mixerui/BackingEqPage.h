#pragma once

#include "common/JuceHeaders.h"
#include "mixersession/MixerSession.h"
#include "mixerui/MixerWindowLayout.h"
#include "mixerui/MixerWindowState.h"
#include "mixerui/PerformanceEqPanel.h"

#include <array>
#include <optional>

// The SMART BACKING EQ page's controls as (type, member name), in the window's control order.
#define DAZOD_BACKING_EQ_PAGE_CONTROLS(X) \
    X (juce::Label, eqHeading) X (juce::Label, eqDescription) X (juce::ToggleButton, usePerformanceEqToggle) \
    X (juce::Label, processingModeLabel) X (juce::ComboBox, eqModeBox) \
    X (juce::Label, eqReadiness1) X (juce::Label, eqReadiness2) X (juce::Label, eqReadiness3) \
    X (juce::Label, performanceEqStatusLabel) \
    X (juce::TextButton, processSelectedSongButton) X (juce::TextButton, processPlaylistButton) \
    X (juce::TextButton, abOptimisedButton) X (juce::TextButton, resetEqButton) \
    X (juce::TextButton, voiceVenueSetupButton) X (juce::TextButton, advancedTweaksButton) \
    X (juce::Label, eqGraphCaption) X (juce::Label, eqLayerValueBacking) X (juce::Label, eqLayerValueSinger) \
    X (juce::Label, eqLayerValueVenue) X (juce::Label, eqLayerValueFinal) \
    X (juce::TextButton, eqLayerAll) X (juce::TextButton, eqLayerBacking) X (juce::TextButton, eqLayerSinger) \
    X (juce::TextButton, eqLayerVenue) X (juce::TextButton, eqLayerFinal) \
    X (juce::Label, eqAdvancedHeading) \
    X (juce::Label, eqStrengthCaption) X (juce::Label, eqVoiceSpaceCaption) X (juce::Label, eqVenueAmountCaption) \
    X (juce::Slider, eqStrengthSlider) X (juce::Slider, eqVoiceSpaceSlider) X (juce::Slider, eqVenueAmountSlider) \
    X (juce::Label, eqTrimCaption) \
    X (juce::Label, eqTrimLabel1) X (juce::Label, eqTrimLabel2) X (juce::Label, eqTrimLabel3) \
    X (juce::Label, eqTrimLabel4) X (juce::Label, eqTrimLabel5) \
    X (juce::Slider, eqTrimSlider1) X (juce::Slider, eqTrimSlider2) X (juce::Slider, eqTrimSlider3) \
    X (juce::Slider, eqTrimSlider4) X (juce::Slider, eqTrimSlider5) \
    X (juce::Label, eqSetupSummaryHeading) X (juce::Label, eqSetupSingerLine) X (juce::Label, eqSetupVenueLine)

// The SMART BACKING EQ page: designs the song's Performance EQ from the session's analysis,
// shows its layers on the graph, trims its FINAL points by touch and runs the playlist. It
// covers the whole window (its controls sit where the window's layout puts them) and takes
// the mouse only on its graph and its own controls. Message thread only.
class BackingEqPage final : public juce::Component,
                            private MixerSession::Listener
{
public:
    // What the page asks of the window it sits in.
    struct Frame
    {
        virtual ~Frame() = default;
        // Asks for the song's whole-song analysis (the window's status line says so).
        virtual void requestWholeSongAnalysis() = 0;
        // Collects the song and settings and stores them (sent to the mixer when asked).
        virtual juce::Result commitSong (bool sendToMixer) = 0;
        // Stores a new design without a mixer recall.
        virtual juce::Result commitDesignedSong() = 0;
        // The Live Space settings changed: stores them.
        virtual void commitLiveSpace() = 0;
        virtual void showConnectionStatus (const juce::String& text, juce::Colour colour) = 0;
        // Whether a control's feature is still to come (it then stays off).
        virtual bool isPending (const juce::Component& control) const = 0;
        // The ADVANCED TWEAKS view opened or closed: the window lays itself out again.
        virtual void eqViewChanged() = 0;
    };

    // The page's view and its runs; tests read it.
    struct State
    {
        bool advancedEqOpen = false;
        bool playlistEqProcessing = false;
        int eqGraphLayer = 0;            // 0 all, 1 backing, 2 singer, 3 venue, 4 final
        int eqGraphSelectedPoint = -1;
        bool eqGraphDragging = false;
        // PROCESS SELECTED SONG waits for the analysis on its way.
        bool pendingEqOptimise = false;
        // A playlist run's outcome, shown again once the selected song's waiting design is done,
        // so that design's refresh does not hide it.
        struct HeldStatus { juce::String text; juce::Colour colour; };
        std::optional<HeldStatus> playlistEqStatusAfterDesign;
        // What the last action ended with that the page's own words must not cover (a commit
        // the host refused, a design that could not be made, a playlist run's outcome): the
        // status line keeps saying it through every refresh until the performer's next action
        // on the page, or a design that then succeeds.
        std::optional<HeldStatus> heldOutcome;
    };

    BackingEqPage (MixerSession& session, const MixerWindowCallbacks& callbacks, Frame& frame);
    ~BackingEqPage() override;

    const State& getState() const noexcept { return state; }

    // The controls' places in the window's table.
    void addToControlTable (std::array<juce::Component*, numMixerControls>& table);
    // Where the window's layout put the page's panel and graph.
    void setGraphArea (juce::Rectangle<int> panel, juce::Rectangle<int> graph);

    // What the page shows from the session (values, readiness, status, usable controls).
    void refreshControls();
    void refresh();
    // Leaves the ADVANCED TWEAKS view without touching the graph's layer (another page opens).
    void closeAdvancedView() noexcept { state.advancedEqOpen = false; }
    // The whole-song analysis arrived: a waiting PROCESS SELECTED SONG runs, else the page refreshes.
    void analysisDelivered();
    // A commit of the window failed: the page's status line says why until the next action.
    void showCommitFailure (const juce::String& text);

    // True when the song was designed and stored; false when it failed or waits for the analysis.
    bool optimiseSelectedSong();

    void paint (juce::Graphics&) override;
    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void sessionChanged (MixerSession::Change what) override;
    bool isOpen() const noexcept { return session.getPage() == MixerPage::backingEq; }
    void setUsable (juce::Component& control, bool usable);
    void installHandlers();
    // A press, a choice or a touch of the page: what the last one said gives way to it.
    void beginAction() { state.heldOutcome.reset(); }
    void holdStatus (const juce::String& text, juce::Colour colour);
    void commitWorkingState();
    void commitAfterDrag();
    void selectLayer (int layer);
    void toggleAdvancedView();
    void showPlaylistMenu();
    void playlistMenuChosen (int result, const DazodPerformanceEqState& eqTemplate);
    void playlistRunFinished (const PlaylistEqOutcome& outcome, bool onlyNewOrUnoptimised);
    eq_panel::TouchState touchState() const;
    void keepTouchState (const eq_panel::TouchState& touch);

    MixerSession& session;
    const MixerWindowCallbacks& callbacks;
    Frame& frame;
    State state;
    bool refreshingControls = false;

#define DAZOD_DECLARE_EQ_PAGE_CONTROL(type, name) type name;
    DAZOD_BACKING_EQ_PAGE_CONTROLS (DAZOD_DECLARE_EQ_PAGE_CONTROL)
#undef DAZOD_DECLARE_EQ_PAGE_CONTROL

    std::array<juce::Label*, 3> readinessLabels {};
    std::array<juce::Label*, 4> layerValueLabels {};
    std::array<juce::Slider*, 5> trimSliders {};
    std::array<juce::TextButton*, 5> layerButtons {};
    juce::Rectangle<int> panelBounds, graphBounds;
    // The touch trim's drag, kept between press and release.
    float dragStartY = 0.0f;
    float dragStartTrim = 0.0f;
    float pixelsPerDb = 1.0f;

    JUCE_DECLARE_NON_COPYABLE (BackingEqPage)
};
