#pragma once

#include "common/JuceHeaders.h"

// Helpers for the small XML documents that are kept as the text of one settings key.

// Larger texts are not ours: a stored document is at most a few hundred kilobytes.
constexpr int maxSettingsDocumentChars = 4 * 1024 * 1024;

// Parses a stored document. Returns null when the text is empty, too long, carries a
// document type declaration (entities are never expanded), does not parse, or its root
// tag is not the expected one.
std::unique_ptr<juce::XmlElement> parseSettingsDocument (const juce::String& text, juce::StringRef expectedRootTag);

// The document as stored: XML declaration and the framework's default text format.
juce::String settingsDocumentText (const juce::XmlElement& root);

// Lenient readers: a missing attribute gives the default, a number text that is not a
// finite number gives the default, and the result is clamped where a range applies.
int readIntAttribute (const juce::XmlElement& e, juce::StringRef name, int defaultValue, int minValue, int maxValue);
float readFloatAttribute (const juce::XmlElement& e, juce::StringRef name, float defaultValue);
float readFloatAttribute (const juce::XmlElement& e, juce::StringRef name, float defaultValue, float minValue, float maxValue);

// 0/1 as written by the documents; reads true for a first character 1, t, T, y or Y.
void setBoolAttribute (juce::XmlElement& e, juce::StringRef name, bool value);

// Stores a document under a settings key. The settings file gives documents back in its own
// layout, so an equivalent stored document is left as it is and the file is not rewritten.
void setSettingsDocument (juce::PropertiesFile& file, juce::StringRef key, const juce::String& documentText);
