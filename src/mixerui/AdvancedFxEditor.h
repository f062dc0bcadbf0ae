#pragma once

#include "mixerui/SmartFxPage.h"

// The Advanced FX Tweaks editor: every rack slot of the song in one window, each with its effect
// choice, APPLY, a status line and its parameter knobs. It holds no song data: it shows the
// SMART FX page's working song and every change goes through the page. Message thread.
class SmartFxPage::AdvancedFxEditor final : public juce::Component,
                                                         private juce::Timer
{
public:
    static constexpr int numRows = 4, knobsPerRow = 16;

    explicit AdvancedFxEditor (SmartFxPage& ownerPage);
    ~AdvancedFxEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Refills every control from the owner's working song state; a knob held by the mouse keeps its value.
    void refreshFromSong();
    void runTimerTick() { timerCallback(); }

    // For tests and pictures; r = 1..4, knob 0..15.
    juce::ComboBox& choiceBox (int r) { return rows[(size_t) r - 1].choice; }
    juce::TextButton& applyButton (int r) { return rows[(size_t) r - 1].apply; }
    juce::Label& statusLabel (int r) { return rows[(size_t) r - 1].status; }
    juce::Label& titleLabelOf (int r) { return rows[(size_t) r - 1].title; }
    juce::Slider& knob (int r, int k) { return rows[(size_t) r - 1].knobs[(size_t) k]; }
    int knobCount (int r) const { return rows[(size_t) r - 1].knobCount; }
    // A knob being dragged (as its drag start and end report it).
    void setKnobHeld (int r, int k, bool held) { rows[(size_t) r - 1].held[(size_t) k] = held; }
    juce::TextButton& getCloseButton() { return closeButton; }
    juce::Label& getTitle() { return title; }
    juce::Label& getSubtitle() { return subtitle; }

private:
    struct Row
    {
        juce::Label title;
        juce::ComboBox choice;
        juce::TextButton apply;
        juce::Label status;
        juce::Viewport viewport;
        juce::Component knobArea;
        std::array<juce::Slider, knobsPerRow> knobs;
        std::array<bool, knobsPerRow> held {};
        int knobCount = 0;
        juce::Rectangle<int> card;
    };

    void timerCallback() override;
    void fillChoices (DazodExternalMixerKind kind);
    void refreshFlowRow (int r, const DazodSmartVocalFxSlotState& slot, bool active);
    void refreshXAirRow (int r, const DazodSmartVocalFxSlotState& slot, bool active);
    void setKnobValue (int r, int k, double value);
    bool isFlowLayout() const;

    SmartFxPage& owner;
    bool editorRefreshing = false;
    bool choicesFilled = false;
    DazodExternalMixerKind choicesKind = DazodExternalMixerKind::none;   // the family the choice lists were filled for
    juce::Label title, subtitle;
    juce::TextButton closeButton { "CLOSE" };
    std::array<Row, numRows> rows;

    JUCE_DECLARE_NON_COPYABLE (AdvancedFxEditor)
};

class SmartFxPage::AdvancedFxDocumentWindow final : public juce::DocumentWindow
{
public:
    explicit AdvancedFxDocumentWindow (SmartFxPage& ownerPage);
    void closeButtonPressed() override;
    AdvancedFxEditor* getEditor() const { return dynamic_cast<AdvancedFxEditor*> (getContentComponent()); }

private:
    SmartFxPage& owner;
};
