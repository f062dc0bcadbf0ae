#include "common/DocumentXml.h"
#include "common/TextNumbers.h"

#include <string_view>

namespace
{
// The parser descends recursively; count open elements roughly (comments, CDATA and quoted
// values skipped).
bool nestsDeeperThan (const juce::String& text, int maxDepth)
{
    const auto utf32 = text.toUTF32();
    const std::u32string_view t (reinterpret_cast<const char32_t*> (utf32.getAddress()));
    const auto skipPast = [&t] (size_t from, std::u32string_view end)
    {
        const auto at = t.find (end, from);
        return at == std::u32string_view::npos ? t.size() : at + end.size();
    };
    const auto isNameStart = [] (char32_t c) { return juce::CharacterFunctions::isLetter ((juce::juce_wchar) c) || c == '_' || c == ':'; };

    int depth = 0;
    size_t i = 0;
    while (i < t.size())
    {
        if (t[i] != '<')
        {
            ++i;
            continue;
        }

        if (t.compare (i, 4, U"<!--") == 0)              { i = skipPast (i + 4, U"-->"); continue; }
        if (t.compare (i, 9, U"<![CDATA[") == 0)         { i = skipPast (i + 9, U"]]>"); continue; }
        if (t.compare (i, 2, U"<?") == 0)                { i = skipPast (i + 2, U"?>"); continue; }

        const bool closing = i + 1 < t.size() && t[i + 1] == '/';
        const bool opening = i + 1 < t.size() && isNameStart (t[i + 1]);
        if (opening && ++depth > maxDepth)
            return true;

        // To the end of the tag, past quoted attribute values.
        char32_t quote = 0, previous = 0;
        for (++i; i < t.size(); ++i)
        {
            const auto c = t[i];
            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '>')
            {
                if (closing || (opening && previous == '/'))
                    --depth;
                ++i;
                break;
            }
            previous = c;
        }
    }
    return false;
}

// Ours only ever start with the XML declaration.
bool hasProcessingInstructionAfterDeclaration (const juce::String& text)
{
    auto rest = text.trimStart();
    if (rest.startsWith ("<?"))
        rest = rest.fromFirstOccurrenceOf ("?>", false, false);
    return rest.contains ("<?");
}
} // namespace

bool isXmlSafeToParse (const juce::String& text, int maxDepth)
{
    return ! text.containsIgnoreCase ("<!DOCTYPE") && ! text.containsIgnoreCase ("<!ENTITY")
        && ! hasProcessingInstructionAfterDeclaration (text) && ! nestsDeeperThan (text, maxDepth);
}

std::unique_ptr<juce::XmlElement> parseEmbeddedDocument (const juce::String& text, juce::StringRef expectedRootTag)
{
    if (text.isEmpty() || text.length() > maxEmbeddedDocumentChars)
        return {};
    if (! isXmlSafeToParse (text, maxEmbeddedDocumentDepth))
        return {};

    auto root = juce::XmlDocument (text).getDocumentElement();
    if (root == nullptr || ! root->hasTagName (expectedRootTag))
        return {};
    return root;
}

int intAttributeOr (const juce::XmlElement& e, juce::StringRef name, int defaultValue)
{
    return e.hasAttribute (name) ? readLenientInt (e.getStringAttribute (name)) : defaultValue;
}

double doubleAttributeOr (const juce::XmlElement& e, juce::StringRef name, double defaultValue)
{
    return e.hasAttribute (name) ? readLenientDouble (e.getStringAttribute (name)) : defaultValue;
}

float floatAttributeOr (const juce::XmlElement& e, juce::StringRef name, float defaultValue)
{
    return e.hasAttribute (name) ? readLenientFloat (e.getStringAttribute (name)) : defaultValue;
}

bool boolAttributeOr (const juce::XmlElement& e, juce::StringRef name, bool defaultValue)
{
    return e.getBoolAttribute (name, defaultValue);
}

void setNumberAttribute (juce::XmlElement& e, const juce::Identifier& name, double value)
{
    e.setAttribute (name, formatShortest (value));
}

void setNumberAttribute (juce::XmlElement& e, const juce::Identifier& name, float value)
{
    e.setAttribute (name, formatShortest (value));
}

void setOneOrZeroAttribute (juce::XmlElement& e, const juce::Identifier& name, bool value)
{
    e.setAttribute (name, value ? 1 : 0);
}
