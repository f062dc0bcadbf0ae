#pragma once

#include "platform/DisplayList.h"
#include "common/JuceHeaders.h"

#include <functional>

class PresentationController;
class ShowController;
class SetlistModel;

// "Display 2 - 1920 x 1080 @ 1920,0"; " (Primary)" after the number for the display whose
// total area equals the primary display's.
juce::String describeDisplay (const juce::Array<DisplayInfo>& displays, int index);

// "Detected 2 displays." and whether video and lyrics share a screen.
juce::String displayCountText (int numDisplays);

// The Displays tab: which display shows the video and which the lyrics, how each is presented,
// and what happens to a song after it has played. It edits the presentation and show owners
// and the setlist's played marks; building it changes nothing. Message thread.
class DisplaySettingsPage : public juce::Component
{
public:
    DisplaySettingsPage (PresentationController& presentation, ShowController& show, SetlistModel& setlist);

    // A stored setting changed: the root saves the settings.
    std::function<void()> onSettingsChanged;
    // The played marks or their look changed: the root repaints the setlist.
    std::function<void()> onSetlistLookChanged;
    // A presentation mode changed: the root re-decides the lyrics presentation.
    std::function<void()> onPresentationChanged;

    // Reads the display list again and shows the current values, without notifications.
    void refreshFromSettings();
    void updateDetectionText();

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::ComboBox videoDisplayCombo, lyricsDisplayCombo, videoModeCombo, lyricsModeCombo, afterSongCombo;
    juce::TextButton refreshButton { "Refresh Displays" }, resetPlayedButton { "Reset Played Marks" };
    juce::Label detectionLabel;

private:
    void fillDisplayCombo (juce::ComboBox& combo, int storedIndex);
    void changed();

    PresentationController& presentation;
    ShowController& show;
    SetlistModel& setlist;
    juce::Array<DisplayInfo> displays;

    juce::Label titleLabel, descriptionLabel, videoDisplayLabel, lyricsDisplayLabel,
                videoModeLabel, lyricsModeLabel, afterSongLabel;

    JUCE_DECLARE_NON_COPYABLE (DisplaySettingsPage)
};
