#include "common/SettingsXml.h"
#include "common/DocumentXml.h"
#include "common/TextFiles.h"

#include <cerrno>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace
{
// Past the first occurrence of what from p; end when there is none.
const char* skipPast (const char* p, const char* end, const char* what)
{
    const auto n = std::strlen (what);
    for (; p + n <= end; ++p)
        if (std::memcmp (p, what, n) == 0)
            return p + n;
    return end;
}

bool startsWith (const char* p, const char* end, const char* what)
{
    const auto n = std::strlen (what);
    return (size_t) (end - p) >= n && std::memcmp (p, what, n) == 0;
}

// Past a tag's closing ">" from its "<", quoted values passed over whole; null when the text ends.
const char* skipTag (const char* p, const char* end)
{
    for (++p; p < end; ++p)
    {
        if (*p == '>')
            return p + 1;
        if (*p == '"' || *p == '\'')
        {
            const char quote = *p;
            while (++p < end && *p != quote) {}
            if (p == end)
                return nullptr;
        }
    }
    return nullptr;
}

// Past one whole element from its "<"; null when it is cut off, nests deeper than maxDepth or
// holds something our documents never do (a processing instruction or a declaration).
const char* skipElement (const char* p, const char* end, int maxDepth)
{
    int depth = 0;
    while (p < end)
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }
        if (startsWith (p, end, "<!--"))
        {
            p = skipPast (p + 4, end, "-->");
            continue;
        }
        if (startsWith (p, end, "<![CDATA["))
        {
            p = skipPast (p + 9, end, "]]>");
            continue;
        }
        if (startsWith (p, end, "<?") || startsWith (p, end, "<!"))
            return nullptr;

        const bool closing = startsWith (p, end, "</");
        const auto* tagEnd = skipTag (p, end);
        if (tagEnd == nullptr)
            return nullptr;
        const bool selfClosing = ! closing && tagEnd[-2] == '/';
        p = tagEnd;

        if (closing)
            --depth;
        else if (! selfClosing && ++depth > maxDepth)
            return nullptr;

        if (depth <= 0)
            return depth == 0 ? p : nullptr;
    }
    return nullptr;
}

std::unique_ptr<juce::XmlElement> parseSafeText (const juce::String& text)
{
    if (! isXmlSafeToParse (text, maxEmbeddedDocumentDepth) || xmlAttributeParseCost (text) > maxXmlAttributeParseCost)
        return {};
    return juce::XmlDocument (text).getDocumentElement();
}

// The root element's start tag in a stored document, after a leading declaration, blanks and
// comments; its content starts at tagEnd. False when the text does not start so, or the root
// is empty.
bool findRootStartTag (const char* begin, const char* end, juce::StringRef rootTag, const char*& tagStart, const char*& tagEnd)
{
    const char* p = begin;
    for (;;)
    {
        while (p < end && juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) (unsigned char) *p))
            ++p;
        if (startsWith (p, end, "<?xml"))
            p = skipPast (p, end, "?>");
        else if (startsWith (p, end, "<!--"))
            p = skipPast (p, end, "-->");
        else
            break;
    }

    const auto tag = "<" + juce::String (rootTag);
    if (! startsWith (p, end, tag.toRawUTF8()) || p + tag.getNumBytesAsUTF8() >= end)
        return false;
    tagStart = p;
    tagEnd = skipTag (p, end);
    return tagEnd != nullptr && tagEnd[-2] != '/';
}

// The root's child elements one by one, each passed over whole without parsing it.
struct ChildElements
{
    const char* p;
    const char* end;

    // The next complete child; false at the root's end tag, the end of the text or damage.
    bool next (const char*& childStart, const char*& childEnd)
    {
        while (p < end)
        {
            if (*p != '<')
            {
                const auto* next = static_cast<const char*> (std::memchr (p, '<', (size_t) (end - p)));
                p = next != nullptr ? next : end;
                continue;
            }
            if (startsWith (p, end, "<!--"))
            {
                p = skipPast (p + 4, end, "-->");
                continue;
            }
            if (startsWith (p, end, "</") || startsWith (p, end, "<?") || startsWith (p, end, "<!"))
                return false;

            const char* const stop = skipElement (p, end, maxEmbeddedDocumentDepth - 1);
            if (stop == nullptr)
                return false;
            childStart = p;
            childEnd = p = stop;
            return true;
        }
        return false;
    }
};

// Whether the document's root holds more than limit child elements, found by passing over no
// more than limit + 1 of them: a document over its cap is known before anything costs more.
bool holdsMoreChildrenThan (const juce::String& text, juce::StringRef rootTag, int limit)
{
    if (limit == std::numeric_limits<int>::max())
        return false;
    const char* const begin = text.toRawUTF8();
    const char* const end = begin + std::strlen (begin);
    const char* tagStart = nullptr;
    const char* tagEnd = nullptr;
    if (! findRootStartTag (begin, end, rootTag, tagStart, tagEnd))
        return false;

    ChildElements children { tagEnd, end };
    const char* childStart = nullptr;
    const char* childEnd = nullptr;
    for (int n = 0; n <= limit; ++n)
        if (! children.next (childStart, childEnd))
            return false;
    return true;
}

// The root's attributes and the complete children before the first damage, from a text that
// did not read whole.
std::unique_ptr<juce::XmlElement> salvage (const juce::String& text, juce::StringRef rootTag, int maxChildren)
{
    const char* const begin = text.toRawUTF8();
    const char* const end = begin + juce::jmin ((size_t) maxSettingsDocumentChars, std::strlen (begin));
    const char* tagStart = nullptr;
    const char* tagEnd = nullptr;
    if (! findRootStartTag (begin, end, rootTag, tagStart, tagEnd))
        return {};

    auto root = parseSafeText (juce::String::fromUTF8 (tagStart, (int) (tagEnd - tagStart)) + "</" + rootTag + ">");
    if (root == nullptr || ! root->hasTagName (rootTag))
        return {};
    root->deleteAllChildElements();

    std::vector<std::unique_ptr<juce::XmlElement>> kept;
    ChildElements children { tagEnd, end };
    const char* childStart = nullptr;
    const char* childEnd = nullptr;
    while ((int) kept.size() < maxChildren && children.next (childStart, childEnd))
    {
        auto child = parseSafeText (juce::String::fromUTF8 (childStart, (int) (childEnd - childStart)));
        if (child == nullptr)
            break;
        kept.push_back (std::move (child));
    }

    // Added at the front, last first: adding each at the end would walk the list every time.
    for (auto child = kept.rbegin(); child != kept.rend(); ++child)
        root->prependChildElement (child->release());
    return root;
}
} // namespace

double xmlAttributeParseCost (const juce::String& text)
{
    const char* p = text.toRawUTF8();
    const char* const end = p + text.getNumBytesAsUTF8();
    double cost = 0.0;
    bool inTag = false;
    while (p < end)
    {
        if (! inTag)
        {
            if (startsWith (p, end, "<!--"))
                p = skipPast (p + 4, end, "-->");
            else if (startsWith (p, end, "<![CDATA["))
                p = skipPast (p + 9, end, "]]>");
            else
                inTag = *p++ == '<';
            continue;
        }
        if (*p == '>')
            inTag = false;
        else if (*p == '"' || *p == '\'')
        {
            const char quote = *p;
            const char* start = ++p;
            double references = 0.0;
            for (; p < end && *p != quote; ++p)
                if (*p == '&')
                    ++references;
            cost += (references + 1.0) * (double) (p - start);
        }
        ++p;
    }
    return cost;
}

static std::unique_ptr<juce::XmlElement> parseWithoutDtd (const juce::String& text)
{
    if (text.isEmpty() || text.length() > maxSettingsDocumentChars)
        return {};

    // Our documents never have a DTD (so nothing is expanded) and nest a few levels deep.
    if (! isXmlSafeToParse (text, maxEmbeddedDocumentDepth) || xmlAttributeParseCost (text) > maxXmlAttributeParseCost)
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

SettingsDocument readSettingsDocument (const juce::String& text, juce::StringRef expectedRootTag, int maxChildren)
{
    SettingsDocument read;
    if (! text.containsNonWhitespaceChars())
        return read;

    // A document over its cap is read in part before its whole text is checked or parsed.
    read.overCap = holdsMoreChildrenThan (text, expectedRootTag, maxChildren);
    if (! read.overCap)
    {
        read.root = parseSettingsDocument (text, expectedRootTag);
        if (read.root != nullptr && read.root->getNumChildElements() <= maxChildren)
            return read;
        read.overCap = read.root != nullptr;
    }

    read.readWhole = false;
    if (read.root != nullptr)
    {
        while (auto* extra = read.root->getChildElement (maxChildren))
            read.root->removeChildElement (extra, true);
        return read;
    }

    read.root = salvage (text, expectedRootTag, maxChildren);
    return read;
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
        // A stored document with more children than the new one differs from it: known without
        // checking and parsing the whole of it (it may be a large hand-made one).
        auto newRoot = parseWithoutDtd (documentText);
        if (newRoot != nullptr && ! holdsMoreChildrenThan (stored, newRoot->getTagName(), newRoot->getNumChildElements()))
        {
            auto storedRoot = parseWithoutDtd (stored);
            if (storedRoot != nullptr && storedRoot->isEquivalentTo (newRoot.get(), false))
                return;
        }
    }

    file.setValue (key, documentText);
}

juce::File keepDamagedSettingsDocument (const juce::File& settingsFile, juce::StringRef key, const juce::String& text)
{
    return keepCopyBesideSettingsFile (settingsFile, settingsFile.getFileName() + "." + juce::String (key), "damaged", text.toStdString());
}

juce::File keepCopyBesideSettingsFile (const juce::File& settingsFile, const juce::String& baseName,
                                       const juce::String& extension, const std::string& bytes)
{
    if (settingsFile == juce::File())
        return {};

    const auto temp = writeBytesBesideTarget (settingsFile, bytes);
    if (temp == nullptr)
        return {};

    // A hard link names the finished copy in one step and fails rather than replace a file.
    for (int n = 1; n < 1000; ++n)
    {
        const auto copy = settingsFile.getSiblingFile (baseName + (n == 1 ? juce::String() : "-" + juce::String (n)) + "." + extension);
        if (::link (temp->getFile().getFullPathName().toRawUTF8(), copy.getFullPathName().toRawUTF8()) == 0)
            return copy;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

juce::String storedNameText (const juce::String& name)
{
    // Only the first characters are looked at: a name may be very long.
    juce::juce_wchar kept[maxStoredNameLength + 1];
    int n = 0;
    for (auto p = name.getCharPointer(); ! p.isEmpty() && n < maxStoredNameLength;)
    {
        const auto ch = p.getAndAdvance();
        const bool control = ch < 0x20 || ch == 0x7f || (ch >= 0x80 && ch < 0xa0);
        if (! control && (n > 0 || ! juce::CharacterFunctions::isWhitespace (ch)))
            kept[n++] = ch;
    }
    kept[n] = 0;
    return juce::String (juce::CharPointer_UTF32 (kept)).trimEnd();
}

juce::String quotedNames (const juce::StringArray& names, int most)
{
    juce::StringArray shown;
    for (int i = 0; i < juce::jmin (most, names.size()); ++i)
        shown.add ("\"" + names[i] + "\"");
    auto text = shown.joinIntoString (", ");
    if (names.size() > most)
        text << " and " << (names.size() - most) << " more";
    return text;
}
