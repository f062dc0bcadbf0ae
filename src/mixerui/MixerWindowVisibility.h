#pragma once

#include "common/JuceHeaders.h"
#include "mixerui/MixerWindowLayout.h"
#include "mixersession/MixerPage.h"

#include <array>
#include <bitset>

// Which page controls of the mixer setup window are shown, how the tabs look and what the smart
// vocal buttons say, for one page and one mixer kind. Plain values in and out: no
// window, no allocation; the window applies the result (setVisible on every governed control,
// the tab colours, the texts) and carries out the actions it asks for.

struct MixerVisibilityInput
{
    DazodExternalMixerKind mixerKind = DazodExternalMixerKind::none;   // a cast number is read within the kinds
    MixerPage page = MixerPage::mixer;
    bool advancedEqOpen = false;            // the SMART BACKING EQ page's ADVANCED TWEAKS view
    bool parallelRouting = false;           // ROUTING has id 2
    bool advancedFxEditorOpen = false;
    bool advancedFxWindowVisible = false;   // the Advanced FX window exists and is visible
    int reverbWetEqPreset = 1;
};

// The tabs in their row order.
enum class MixerTab : int { mixer, singerSetup, smartFx, backingEq, count };

struct MixerVisibility
{
    // The views the page and the kind make.
    bool mixerPage = false, singerView = false, libraryView = false, rackView = false;
    bool eqPage = false, advancedEq = false;
    // The singer panel on the SMART FX page (with a mixer kind): shows what the
    // layout places there, so the one-click run's instructions are seen.
    bool singerPanelOnSmartFx = false;

    // Shown or hidden, for the controls isVoiceSectionControl names; the rest are left alone.
    std::bitset<numMixerControls> visible;
    // Controls that also get bounds (0, 0, 0, 0) (slot cards 3 and 4 and their send rows on FLOW 8).
    std::bitset<numMixerControls> zeroBounds;

    std::array<bool, (size_t) MixerTab::count> tabActive {};
    bool smartFxTabEnabled = false;

    // Actions for the window: close the Advanced FX window (leave its modal state, hide it,
    // clear advancedFxEditorOpen); set the wet-only reverb EQ back to 1 and its box to id 1
    // without notification; refresh the vocal profile library.
    bool closeAdvancedFxWindow = false;
    bool resetReverbWetEqPreset = false;
    bool refreshVocalProfileLibrary = false;

    // Texts of the current kind. nullptr: leave the control's text as it is (kind Off has no
    // rack, so its rack texts are never shown).
    const char* captureButtonText = nullptr;
    const char* captureButtonTooltip = nullptr;
    const char* rackHeadingText = nullptr;
    const char* designRackButtonText = nullptr;
    const char* advancedFxButtonText = nullptr;

    bool isVisible (MixerControl c) const noexcept { return visible[(size_t) c]; }
    juce::Colour tabColour (MixerTab tab) const noexcept;
};

// True for the controls whose visibility computeMixerVisibility decides: the tabs, SAVE SINGER
// PROFILE, the strip area and every page control; false for the header and the footer.
bool isVoiceSectionControl (MixerControl c) noexcept;

MixerVisibility computeMixerVisibility (const MixerVisibilityInput& input) noexcept;
