#include "common/SettingsXml.h"
#include "common/DocumentXml.h"

static std::unique_ptr<juce::XmlElement> parseWithoutDtd (const juce::String& text)
{
    if (text.isEmpty() || text.length() > maxSettingsDocumentChars)
        return {};

    // Our documents never have a DTD (so nothing is expanded) and nest a few levels deep.
    if (! isXmlSafeToParse (text, maxEmbeddedDocumentDepth))
        return {};

    return juce::XmlDocument (text).getDocumentElement();
}

std::unique_ptr<juce::XmlElement> parseSettingsDocument (const juce::String& text, juce::StringRef expectedRootTag)
{
    auto root = parseWithoutDtd (text);

    if (root == nullptr || ! root->hasTagName (expectedRootTag))
        return {};

    // The parser accepts a document cut off at the end; a cut document is not read at all.
    const auto trimmed = text.trimEnd();
    const bool closed = trimmed.endsWith ("</" + juce::String (expectedRootTag) + ">") || (trimmed.endsWith ("/>") && root->getNumChildElements() == 0);
    return closed ? std::move (root) : nullptr;
}

juce::String settingsDocumentText (const juce::XmlElement& root)
{
    return root.toString();
}

static bool readFiniteAttribute (const juce::XmlElement& e, juce::StringRef name, double& result)
{
    if (! e.hasAttribute (name))
        return false;

    const auto value = e.getDoubleAttribute (name);
    if (! std::isfinite (value))
        return false;

    result = value;
    return true;
}

int readIntAttribute (const juce::XmlElement& e, juce::StringRef name, int defaultValue, int minValue, int maxValue)
{
    const int value = e.hasAttribute (name) ? e.getIntAttribute (name) : defaultValue;
    return juce::jlimit (minValue, maxValue, value);
}

float readFloatAttribute (const juce::XmlElement& e, juce::StringRef name, float defaultValue)
{
    double value = defaultValue;
    readFiniteAttribute (e, name, value);
    return (float)juce::jlimit ((double)std::numeric_limits<float>::lowest(),
                                (double)std::numeric_limits<float>::max(), value);
}

float readFloatAttribute (const juce::XmlElement& e, juce::StringRef name, float defaultValue, float minValue, float maxValue)
{
    return juce::jlimit (minValue, maxValue, readFloatAttribute (e, name, defaultValue));
}

void setBoolAttribute (juce::XmlElement& e, juce::StringRef name, bool value)
{
    e.setAttribute (juce::Identifier (juce::String (name)), value ? 1 : 0);
}

void setSettingsDocument (juce::PropertiesFile& file, juce::StringRef key, const juce::String& documentText)
{
    const auto stored = file.getValue (key);

    if (stored != documentText)
    {
        auto storedRoot = parseWithoutDtd (stored);
        auto newRoot = parseWithoutDtd (documentText);

        if (storedRoot != nullptr && newRoot != nullptr && storedRoot->isEquivalentTo (newRoot.get(), false))
            return;
    }

    file.setValue (key, documentText);
}
