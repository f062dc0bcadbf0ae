#pragma once

#include "common/JuceHeaders.h"

#include <limits>

// Helpers for the small XML documents that are kept as the text of one settings key.

// Larger texts are not ours: a stored document is at most a few hundred kilobytes.
constexpr int maxSettingsDocumentChars = 4 * 1024 * 1024;

// The parser appends each reference in an attribute value by measuring and copying what it has
// read so far, so a long value full of references takes time that grows with its square. The
// estimate below adds up, for every quoted value, its length times its references plus one;
// a text over the budget is not given to the parser (a few tenths of a second at most).
constexpr double maxXmlAttributeParseCost = 1.0e9;
double xmlAttributeParseCost (const juce::String& text);

// Parses a stored document. Returns null when the text is empty, too long, carries a
// document type declaration (entities are never expanded), does not parse, or its root
// tag is not the expected one.
std::unique_ptr<juce::XmlElement> parseSettingsDocument (const juce::String& text, juce::StringRef expectedRootTag);

// What could be read of a stored document.
struct SettingsDocument
{
    std::unique_ptr<juce::XmlElement> root;   // null when nothing could be read
    bool readWhole = true;                    // false: writing it back would lose what was not read
    bool overCap = false;                     // it held more than maxChildren children
};

// Reads a stored document as parseSettingsDocument does. One that does not read whole (cut off,
// damaged, too deep, over the size cap or the parser's budget, more than maxChildren children)
// keeps its root's attributes and the complete child elements before the damage, at most
// maxChildren of them; readWhole is then false. A document over maxChildren is found so by
// passing over its first maxChildren + 1 children, before the whole text is checked or parsed.
// An empty text reads whole, as nothing.
SettingsDocument readSettingsDocument (const juce::String& text, juce::StringRef expectedRootTag,
                                       int maxChildren = std::numeric_limits<int>::max());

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

// Keeps the text of a stored document that did not read whole beside the settings file before it
// is written over: "<settings file name>.<key>.damaged", numbered when that name is taken, written
// in full before the name appears and never over another file. Returns the copy, or a
// non-existent file when it could not be written.
juce::File keepDamagedSettingsDocument (const juce::File& settingsFile, juce::StringRef key, const juce::String& text);

// Keeps bytes beside the settings file as "<settings file name><-n>.<extension>", as above.
juce::File keepCopyBesideSettingsFile (const juce::File& settingsFile, const juce::String& baseName,
                                       const juce::String& extension, const std::string& bytes);

// A name as the settings keep it (a venue, a mixer channel): control characters dropped,
// trimmed, at most maxStoredNameLength characters. Names are matched as stored, so two names
// that differ only in blanks around them are one name.
constexpr int maxStoredNameLength = 64;
juce::String storedNameText (const juce::String& name);

// Names as a message lists them: the first `most` quoted, then how many more there are.
juce::String quotedNames (const juce::StringArray& names, int most = 3);
