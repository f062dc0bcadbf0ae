#pragma once

#include "common/JuceHeaders.h"

// The settings window's tab colour, also used by pages with inner tabs.
inline const juce::Colour settingsTabColour { 0xff20242c };

// A settings tab made of two or more pages, one per inner tab; the tab owns the pages.
std::unique_ptr<juce::Component> makeSettingsInnerTabsPage (std::vector<std::pair<juce::String, juce::Component*>> pages);
