#pragma once

#include "common/JuceHeaders.h"
#include "show/MultitrackStems.h"
#include "song/PlaylistItem.h"

#include <functional>

// Assigns each stem of one multitrack song to an output of the current device, without the
// builder. The song is found by its identity at every choice, so rows moved, removed or a new
// set loaded while the window is open never send the choice to another song. Message thread.
class MultitrackRoutingWindow : public juce::Component
{
public:
    static constexpr int width = 500;
    static int heightFor (int stemCount) noexcept { return stemCount * 40 + 50; }

    // onEdited gets the song's row after one of its stems changed output (stored by then).
    MultitrackRoutingWindow (SetlistModel& setlist, juce::uint64 songIdentity,
                             const DeviceOutputs& outputs, std::function<void (int row)> onEdited);

    void resized() override;

    juce::OwnedArray<juce::Label> trackLabels;
    juce::OwnedArray<juce::ComboBox> outputBoxes;

private:
    void outputChosen (int stemIndex);

    SetlistModel& setlist;   // the choice is stored through it
    const juce::uint64 songIdentity;
    const DeviceOutputs outputs;
    juce::Array<juce::File> stemFiles;   // what each row was made for
    std::function<void (int)> onEdited;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultitrackRoutingWindow)
};

// The window around it: closing it asks its owner to delete it from the message loop.
class MultitrackRoutingDocumentWindow : public juce::DocumentWindow
{
public:
    explicit MultitrackRoutingDocumentWindow (std::unique_ptr<MultitrackRoutingWindow> content);
    void closeButtonPressed() override;

    MultitrackRoutingWindow* getRouting() const noexcept { return dynamic_cast<MultitrackRoutingWindow*> (getContentComponent()); }

    // Asks the owner to delete the window (never from inside this callback).
    std::function<void()> onClose;
};
