#pragma once

#include "common/JuceHeaders.h"
#include "show/MultitrackPreview.h"
#include "show/MultitrackStems.h"
#include "song/PlaylistItem.h"

#include <functional>

// The dialog in which a multitrack song is assembled or edited: stem files, how each reaches
// the outputs, gain, mute, solo, level, and an audition of the unsaved list. Saving hands the
// name and the stems back; the window changes no song itself. Message thread.
class MultitrackBuilderWindow : public juce::Component,
                                public juce::Button::Listener,
                                public juce::Timer
{
public:
    static constexpr int defaultWidth = 1180, defaultHeight = 560;

    struct Callbacks
    {
        std::function<void (const juce::String& name, const juce::Array<StemInfo>& stems)> onSave;
        // The edited song while it plays: its live levels and controls.
        std::function<float (int index, const StemInfo& stem)> getLiveStemLevel;
        std::function<void (int index, const StemInfo& stem, float gainDb)> onStemGainChanged;
        std::function<void (int index, const StemInfo& stem, bool muted)> onStemMuteChanged;
        std::function<void (int index, const StemInfo& stem, bool soloed)> onStemSoloChanged;
        std::function<void()> onPreviewStarting;
    };

    // outputs reports the device's outputs as they are now; empty means the device manager's.
    MultitrackBuilderWindow (juce::AudioDeviceManager& deviceManager, const juce::Array<StemInfo>& stems,
                             const juce::String& name, Callbacks callbacks,
                             std::function<DeviceOutputs()> outputs = {});
    ~MultitrackBuilderWindow() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void timerCallback() override;

    class HorizontalLevelMeter : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        void paint (juce::Graphics&) override;
        float level = 0.0f;
    };

    struct StemRow
    {
        juce::Label nameLabel;
        juce::ComboBox modeBox, outputBox;
        juce::TextButton replaceButton { "Replace" }, removeButton { "Remove" };
        juce::ToggleButton muteToggle { "M" }, soloToggle { "S" };
        juce::Slider gainSlider;
        HorizontalLevelMeter meter;
        int channels = 1;
    };

    // What the file choosers hand back (tests call these directly). A file that does not
    // exist is ignored.
    void addStemFile (const juce::File& file);
    void replaceStemFile (int index, const juce::File& file);
    void removeStem (int index);
    // Save Multitrack and Cancel.
    void save();
    void cancel();

    const juce::Array<StemInfo>& getStems() const noexcept { return stems; }
    int getNumRows() const noexcept { return rows.size(); }
    StemRow* getRow (int index) const noexcept { return rows[index]; }
    MultitrackPreview& getPreview() noexcept { return preview; }
    bool wasSaved() const noexcept { return saved; }

    juce::Label titleLabel { {}, "Multitrack Builder" }, nameLabel { {}, "Multitrack Name:" };
    juce::TextEditor nameEditor;
    juce::TextButton addStemButton { "Add Stem" }, previewButton { "Preview" }, pauseButton { "Pause" },
                     stopButton { "Stop" }, saveButton { "Save Multitrack" }, cancelButton { "Cancel" };

private:
    void rebuildStemRows();
    void clearLiveSolo();
    void fillModeCombo (StemRow& row, const StemInfo& stem);
    void fillOutputCombo (StemRow& row, StemInfo& stem);
    void wireRow (StemRow& row, int index);
    void updatePreviewButtons();
    void invalidatePreview();
    void closeDialog (int result);
    void chooseFile (const juce::String& title, std::function<void (const juce::File&)> onChosen);
    void layoutStemList();
    DeviceOutputs currentOutputs() const;

    juce::AudioDeviceManager& deviceManager;
    juce::Array<StemInfo> stems, stemsAtOpen;
    Callbacks callbacks;
    std::function<DeviceOutputs()> outputsNow;
    juce::AudioFormatManager formatManager;
    juce::Viewport stemViewport;
    juce::Component stemList;
    juce::OwnedArray<StemRow> rows;
    bool saved = false;
    MultitrackPreview preview;
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MultitrackBuilderWindow)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultitrackBuilderWindow)
};
