#include "common/DocumentXml.h"
#include "common/TextNumbers.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace
{
// The text's UTF-8 bytes, read as the parser reads its characters. Every delimiter the check
// looks for is ASCII and no byte of a longer character is, so the scan steps byte by byte and
// decodes a character only where its kind matters (names and blanks). Checking the bytes in
// place keeps a check of a settings file of several megabytes to a single quick pass.
struct Text
{
    static constexpr size_t npos = std::string_view::npos;

    std::string_view bytes;

    size_t size() const noexcept { return bytes.size(); }
    char32_t operator[] (size_t i) const noexcept { return (unsigned char) bytes[i]; }

    // The character starting at byte i, and where the next one starts.
    char32_t decode (size_t i, size_t& next) const noexcept
    {
        if ((unsigned char) bytes[i] < 0x80)
        {
            next = i + 1;
            return (unsigned char) bytes[i];
        }
        juce::CharPointer_UTF8 p (bytes.data() + i);
        const auto c = (char32_t) p.getAndAdvance();
        next = std::min (size(), (size_t) (p.getAddress() - bytes.data()));
        return c;
    }

    bool startsWith (size_t i, std::string_view ascii) const noexcept
    {
        return i <= size() && bytes.compare (i, ascii.size(), ascii) == 0;
    }
};

// Where the parser stops reading: the first character that reads as 0 (a stray byte of a
// longer character can), else the end of the text.
std::string_view readableBytes (const juce::String& text)
{
    const char* const begin = text.toRawUTF8();
    const auto length = std::strlen (begin);
    for (size_t i = 0; i < length;)
    {
        if ((unsigned char) begin[i] < 0x80)
        {
            ++i;
            continue;
        }
        juce::CharPointer_UTF8 p (begin + i);
        if (p.getAndAdvance() == 0)
            return { begin, i };
        i = (size_t) (p.getAddress() - begin);
    }
    return { begin, length };
}

// What the parser takes for a name character.
bool isNameChar (char32_t c)
{
    return juce::CharacterFunctions::isLetterOrDigit ((juce::juce_wchar) c) || c == '_' || c == '-' || c == ':' || c == '.';
}

size_t skipPast (const Text& t, size_t from, std::string_view end)
{
    const auto at = from > t.size() ? Text::npos : t.bytes.find (end, from);
    return at == Text::npos ? t.size() : at + end.size();
}

// Past the characters of one kind from i.
template <typename Kind>
size_t skipWhile (const Text& t, size_t i, Kind kind)
{
    while (i < t.size())
    {
        size_t next = 0;
        if (! kind (t.decode (i, next)))
            break;
        i = next;
    }
    return i;
}

bool isBlank (char32_t c) { return juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) c); }

// Blanks, comments and processing instructions, as the parser passes over them between
// (and inside) tags.
size_t skipBlanks (const Text& t, size_t i)
{
    for (;;)
    {
        i = skipWhile (t, i, isBlank);
        if (t.startsWith (i, "<!--"))
            i = skipPast (t, i + 4, "-->");
        else if (t.startsWith (i, "<?"))
            i = skipPast (t, i + 2, "?>");
        else
            return i;
    }
}

bool startsWithIgnoringCase (const Text& t, size_t i, std::string_view word)
{
    if (t.size() - i < word.size())
        return false;
    for (size_t k = 0; k < word.size(); ++k)
    {
        size_t next = 0;
        const auto c = t.decode (i + k, next);
        const auto lower = c < 0x80 ? (c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c)
                                    : (char32_t) juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) c);
        if (lower != (char32_t) word[k])
            return false;
    }
    return true;
}

// Past a reference from just after its "&"; npos for one the parser does not know. It gives
// such a name back as it stands and reads one starting with "<" as elements, nested as deep as
// they go, so none is let through (the program's writers never make one). A character
// reference is passed over at its "#": its form is checked on its own.
size_t skipKnownReference (const Text& t, size_t i)
{
    for (const std::string_view word : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        if (startsWithIgnoringCase (t, i, word))
            return i + word.size();
    if (i < t.size() && t[i] == '#')
        return i;
    return Text::npos;
}

enum class QuotedValueEnd { closed, textEnds, unknownReference };

// Past a quoted attribute value from its opening quote, reading references as the parser does.
QuotedValueEnd skipQuotedValue (const Text& t, size_t& i)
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
    const Text t { readableBytes (text) };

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
            const auto at = t.bytes.find_first_of ("<&", i + 1);
            i = at == Text::npos ? t.size() : at;
            continue;
        }

        if (t.startsWith (i, "<!--"))              { i = skipPast (t, i + 4, "-->"); continue; }
        if (t.startsWith (i, "<![CDATA["))         { i = skipPast (t, i + 9, "]]>"); continue; }
        if (t.startsWith (i, "<?"))                { i = skipPast (t, i + 2, "?>"); continue; }
        if (t.startsWith (i, "</"))
        {
            i = skipPast (t, i + 2, ">");
            depth = std::max (0, depth - 1);
            continue;
        }

        // A start tag: its name, then attributes until ">" (children follow), "/>" (none) or
        // anything else (the parser ends the element there, without children).
        i = skipBlanks (t, i + 1);
        size_t next = 0;
        if (i >= t.size() || ! isNameChar (t.decode (i, next)))
            continue;
        i = skipWhile (t, i, isNameChar);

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
            if (! isNameChar (t.decode (i, next)))
                break;
            i = skipWhile (t, i, isNameChar);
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
    const Text t { std::string_view (text.toRawUTF8()) };
    auto i = skipWhile (t, 0, isBlank);
    if (t.startsWith (i, "<?"))
    {
        const auto end = t.bytes.find ("?>", i);
        if (end == Text::npos)
            return false;
        i = end + 2;
    }
    return t.bytes.find ("<?", i) != Text::npos;
}

// Whether the text holds "<!" and the word (upper case) in any case.
bool holdsDeclaration (const juce::String& text, std::string_view word)
{
    const Text t { std::string_view (text.toRawUTF8()) };
    for (auto at = t.bytes.find ("<!"); at != Text::npos; at = t.bytes.find ("<!", at + 2))
    {
        auto i = at + 2;
        size_t k = 0;
        for (; k < word.size() && i < t.size(); ++k)
        {
            size_t next = 0;
            if (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) t.decode (i, next)) != (juce::juce_wchar) word[k])
                break;
            i = next;
        }
        if (k == word.size())
            return true;
    }
    return false;
}
} // namespace

bool isXmlSafeToParse (const juce::String& text, int maxDepth)
{
    return ! holdsDeclaration (text, "DOCTYPE") && ! holdsDeclaration (text, "ENTITY")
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
