#pragma once

#include "common/JuceHeaders.h"

// The XML documents carried inside setlist lines (MIDI assignments, mixer element).

// Far above any real document; a setlist line holding more is not ours.
constexpr int maxEmbeddedDocumentChars = 8 * 1024 * 1024;
constexpr int maxEmbeddedDocumentDepth = 64;

// Whether JUCE's parser may be given the text: no document type or entity (nothing is expanded
// or fetched), no processing instruction but a leading XML declaration (one inside the content
// sends the parser round for ever), no reference but amp, lt, gt, quot, apos and complete
// character references (it reads an unknown one as elements), and no elements nested deeper
// than maxDepth (it recurses).
bool isXmlSafeToParse (const juce::String& text, int maxDepth);

// Parses the text; null when it is too long or too deeply nested, carries a document type declaration (entities
// are never expanded), does not parse, or its root tag is not the expected one.
std::unique_ptr<juce::XmlElement> parseEmbeddedDocument (const juce::String& text, juce::StringRef expectedRootTag);

// Attribute readers: a missing attribute gives the default; present text is read leniently
// (the number at its start, 0 when none) and is never infinite.
int intAttributeOr (const juce::XmlElement& e, juce::StringRef name, int defaultValue);
double doubleAttributeOr (const juce::XmlElement& e, juce::StringRef name, double defaultValue);
float floatAttributeOr (const juce::XmlElement& e, juce::StringRef name, float defaultValue);
bool boolAttributeOr (const juce::XmlElement& e, juce::StringRef name, bool defaultValue);

// Numbers are written in their shortest exact form with a "." whatever the locale.
void setNumberAttribute (juce::XmlElement& e, const juce::Identifier& name, double value);
void setNumberAttribute (juce::XmlElement& e, const juce::Identifier& name, float value);

// Booleans are written as 1 or 0.
void setOneOrZeroAttribute (juce::XmlElement& e, const juce::Identifier& name, bool value);
