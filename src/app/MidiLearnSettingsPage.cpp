/*
 * Builds the MIDI Learn tab's description and eight learn buttons, and lays the buttons out in two
 * rows of four.
 */
#include "app/MidiLearnSettingsPage.h"

#include "midi/MidiManager.h"

MidiLearnSettingsPage::MidiLearnSettingsPage (MidiManager& midiToUse)
    : midi (midiToUse)
{
    description.setText ("Assign incoming MIDI messages to Dazod's performance controls. MIDI device routes are configured in the separate route tabs.",
                         juce::dontSendNotification);
    addAndMakeVisible (description);

    // One text per button; the array matches learnButtons' eight entries.
    const char* texts[] = { "Learn Play", "Learn Stop", "Learn Previous", "Learn Next",
                            "Learn Blackout", "Learn Show/Edit", "Learn Panic", "Learn Live Extend" };
    for (size_t i = 0; i < learnButtons.size(); ++i)
    {
        learnButtons[i].setButtonText (texts[i]);
        // Button i arms action i + 1, so Learn Play maps to action 1 and no button uses action 0.
        learnButtons[i].onClick = [this, i] { midi.startLearning ((MidiLearnAction) (i + 1)); };
        addAndMakeVisible (learnButtons[i]);
    }
}

void MidiLearnSettingsPage::resized()
{
    auto area = getLocalBounds().reduced (24);
    // The description takes up to 54 px, and less on a very short page.
    description.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), 54)));

    const int widths[] = { 150, 150, 170, 150, 170, 180, 150, 190 };
    for (int row = 0; row < 2; ++row)
    {
        area.removeFromTop (10);
        auto line = area.removeFromTop (38);
        for (int i = row * 4; i < row * 4 + 4; ++i)
        {
            // Each button is cut to the width left in its row. On a narrow page the later buttons
            // shrink, down to zero width.
            learnButtons[(size_t) i].setBounds (line.removeFromLeft (juce::jmin (widths[i], line.getWidth())));
            line.removeFromLeft (8);
        }
    }
}
