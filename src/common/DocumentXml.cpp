#include "common/DocumentXml.h"
#include "common/TextNumbers.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace
{
using Text = std::u32string_view;

// What the parser takes for a name character.
bool isNameChar (char32_t c)
{
    return juce::CharacterFunctions::isLetterOrDigit ((juce::juce_wchar) c) || c == '_' || c == '-' || c == ':' || c == '.';
}

size_t skipPast (Text t, size_t from, Text end)
{
    const auto at = t.find (end, from);
    return at == Text::npos ? t.size() : at + end.size();
}

// Blanks, comments and processing instructions, as the parser passes over them between
// (and inside) tags.
size_t skipBlanks (Text t, size_t i)
{
    for (;;)
    {
        while (i < t.size() && juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) t[i]))
            ++i;
        if (t.compare (i, 4, U"<!--") == 0)
            i = skipPast (t, i + 4, U"-->");
        else if (t.compare (i, 2, U"<?") == 0)
            i = skipPast (t, i + 2, U"?>");
        else
            return i;
    }
}

bool startsWithIgnoringCase (Text t, size_t i, std::u32string_view word)
{
    if (t.size() - i < word.size())
        return false;
    for (size_t k = 0; k < word.size(); ++k)
        if (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) t[i + k]) != (juce::juce_wchar) word[k])
            return false;
    return true;
}

// Past a reference from just after its "&"; npos for one the parser does not know. It gives
// such a name back as it stands and reads one starting with "<" as elements, nested as deep as
// they go, so none is let through (the program's writers never make one). A character
// reference is passed over at its "#": its form is checked on its own.
size_t skipKnownReference (Text t, size_t i)
{
    for (const auto word : { U"amp;", U"quot;", U"apos;", U"lt;", U"gt;" })
        if (startsWithIgnoringCase (t, i, word))
            return i + std::char_traits<char32_t>::length (word);
    if (i < t.size() && t[i] == '#')
        return i;
    return Text::npos;
}

enum class QuotedValueEnd { closed, textEnds, unknownReference };

// Past a quoted attribute value from its opening quote, reading references as the parser does.
QuotedValueEnd skipQuotedValue (Text t, size_t& i)
{
    const auto quote = t[i++];
    while (i < t.size())
    {
        if (t[i] == quote)
        {
            ++i;
            return QuotedValueEnd::closed;
        }
        if (t[i] != '&')
        {
            ++i;
            continue;
        }
        i = skipKnownReference (t, i + 1);
        if (i == Text::npos)
            return QuotedValueEnd::unknownReference;
    }
    return QuotedValueEnd::textEnds;
}

// Whether the parser would descend deeper than maxDepth or meet a reference it does not know.
// It descends once for every element whose start tag it reads to a ">" (not "/>"), and climbs
// back at each end tag. Its way of reading tags is followed here step by step: a name may start
// with a digit, ".", "-" or follow blanks, and a quoted value runs where the parser's own
// reading of it runs, so nothing it would nest is missed.
bool readsUnsafely (const juce::String& text, int maxDepth)
{
    const auto utf32 = text.toUTF32();
    const Text t (reinterpret_cast<const char32_t*> (utf32.getAddress()));

    int depth = 0;
    size_t i = 0;
    while (i < t.size())
    {
        if (t[i] == '&')
        {
            i = skipKnownReference (t, i + 1);
            if (i == Text::npos)
                return true;
            continue;
        }
        if (t[i] != '<')
        {
            ++i;
            continue;
        }

        if (t.compare (i, 4, U"<!--") == 0)              { i = skipPast (t, i + 4, U"-->"); continue; }
        if (t.compare (i, 9, U"<![CDATA[") == 0)         { i = skipPast (t, i + 9, U"]]>"); continue; }
        if (t.compare (i, 2, U"<?") == 0)                { i = skipPast (t, i + 2, U"?>"); continue; }
        if (t.compare (i, 2, U"</") == 0)
        {
            i = skipPast (t, i + 2, U">");
            depth = std::max (0, depth - 1);
            continue;
        }

        // A start tag: its name, then attributes until ">" (children follow), "/>" (none) or
        // anything else (the parser ends the element there, without children).
        i = skipBlanks (t, i + 1);
        if (i >= t.size() || ! isNameChar (t[i]))
            continue;
        while (i < t.size() && isNameChar (t[i]))
            ++i;

        for (;;)
        {
            i = skipBlanks (t, i);
            if (i >= t.size())
                return false;
            if (t[i] == '/' && i + 1 < t.size() && t[i + 1] == '>')
            {
                i += 2;
                break;
            }
            if (t[i] == '>')
            {
                ++i;
                if (++depth > maxDepth)
                    return true;
                break;
            }
            if (! isNameChar (t[i]))
                break;
            while (i < t.size() && isNameChar (t[i]))
                ++i;
            i = skipBlanks (t, i);
            if (i >= t.size() || t[i] != '=')
                break;
            i = skipBlanks (t, i + 1);
            if (i >= t.size() || (t[i] != '"' && t[i] != '\''))
                break;
            const auto end = skipQuotedValue (t, i);
            if (end == QuotedValueEnd::unknownReference)
                return true;
            if (end == QuotedValueEnd::textEnds)
                return false;
        }
    }
    return false;
}

// A character reference the parser reads safely: "&#", up to 8 hex digits after "x" or up to
// 12 decimal ones, then ";". Cut short at the end of the text, it reads past the end.
bool hasMalformedCharacterReference (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        if (p.getAndAdvance() != '&' || *p != '#')
            continue;
        ++p;
        const bool hex = *p == 'x' || *p == 'X';
        if (hex)
            ++p;
        int digits = 0;
        while (hex ? juce::CharacterFunctions::getHexDigitValue (*p) >= 0 : (*p >= '0' && *p <= '9'))
        {
            ++digits;
            ++p;
        }
        if (digits == 0 || digits > (hex ? 8 : 12) || *p != ';')
            return true;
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
        && ! hasProcessingInstructionAfterDeclaration (text) && ! hasMalformedCharacterReference (text)
        && ! readsUnsafely (text, maxDepth);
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
