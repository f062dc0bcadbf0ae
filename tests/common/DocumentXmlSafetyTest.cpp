#include <gtest/gtest.h>

#include "common/DocumentXml.h"

#include <functional>
#include <string>

namespace
{
std::string repeated (const std::string& piece, int times)
{
    std::string s;
    s.reserve (piece.size() * (size_t) times);
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

// Elements only: text is no level of the parser's descent.
int depthOf (const juce::XmlElement& e)
{
    int deepest = 0;
    for (auto* child = e.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (! child->isTextElement())
            deepest = std::max (deepest, depthOf (*child));
    return deepest + 1;
}

juce::String text (const std::string& s) { return juce::String::fromUTF8 (s.data(), (int) s.size()); }

struct NestingForm
{
    const char* what;
    std::function<std::string (int)> make;
    bool wellFormed = true;   // the parser gives a document back, so its depth can be looked at
    bool nests = true;        // the depth grows with n
};

// Ways of nesting the parser follows; each is built to a depth it can still be given
// safely, so what it really makes of the text can be compared with the check.
const std::vector<NestingForm>& nestingForms()
{
    const auto nested = [] (std::string open, std::string close)
    {
        return [open, close] (int n) { return repeated (open, n) + repeated (close, n); };
    };
    static const std::vector<NestingForm> forms {
        { "letters",                    nested ("<a>", "</a>") },
        { "digit names",                nested ("<1>", "</1>") },
        { "dot names",                  nested ("<.>", "</.>") },
        { "dash names",                 nested ("<-x>", "</-x>") },
        { "blank before the name",      nested ("< a>", "</a>") },
        { "comment before the name",    nested ("<<!--c-->a>", "</a>") },
        { "slash-gt inside a value",    nested ("<a v=\"/>\">", "</a>") },
        { "end tag inside a reference", [] (int n) { return "<r>" + repeated ("<a>&x</a>;", n) + repeated ("</a>", n) + "</r>"; } },
        { "value running past a quote", nested ("<a v=\"&x\"/>\";\">", "</a>") },
        { "elements inside an unknown reference", [] (int n) { return "<a>&" + repeated ("<a>", n) + repeated ("</a>", n) + ";</a>"; } },
        { "characters beyond ASCII in values and text", nested ("<a v=\"\xc3\xa9\xf0\x9f\x8e\xa4>\">\xc3\xa9", "</a>") },
        { "siblings closed in between", [] (int n) { return "<r>" + repeated ("<a/><b></b>", n) + "</r>"; }, true, false },
        { "after a stray quote",        [] (int n) { return "<r><a '>" + repeated ("<1>", n); }, false },
    };
    return forms;
}
} // namespace

// The check must count the nesting the parser really builds: whatever it lets through stays
// within the limit, and whatever nests past it is refused.
TEST (DocumentXmlSafety, TheDepthCheckFollowsTheParser)
{
    constexpr int limit = 64;
    for (const auto& form : nestingForms())
    {
        if (! form.wellFormed)
            continue;
        for (const int n : { 10, 63, 64, 65, 200 })
        {
            SCOPED_TRACE (std::string (form.what) + " x" + std::to_string (n));
            const auto doc = text (form.make (n));
            const auto parsed = juce::XmlDocument (doc).getDocumentElement();
            ASSERT_NE (parsed, nullptr);
            const int real = depthOf (*parsed);
            const bool safe = isXmlSafeToParse (doc, limit);
            if (real > limit)
                EXPECT_FALSE (safe) << "parser nests " << real;
            if (safe)
                EXPECT_LE (real, limit);
        }
    }
}

// Far too deep to hand to the parser at all: the check alone must refuse them.
TEST (DocumentXmlSafety, DeepNestingOfEveryFormIsRefused)
{
    for (const auto& form : nestingForms())
    {
        SCOPED_TRACE (form.what);
        const auto doc = text (form.make (30000));
        EXPECT_EQ (isXmlSafeToParse (doc, 64), ! form.nests);
        if (form.nests)
            EXPECT_EQ (parseEmbeddedDocument (doc, "a"), nullptr);
    }
}

TEST (DocumentXmlSafety, CharacterReferencesMustBeComplete)
{
    const std::vector<std::pair<const char*, bool>> cases {
        { "<a>&#x", false },
        { "<a>&#x4", false },
        { "<a>&#", false },
        { "<a>&#12", false },
        { "<a b=\"&#x", false },
        { "<a>&#x;</a>", false },
        { "<a>&#x123456789;</a>", false },
        { "<a>&#1\"2;</a>", false },
        { "<a>&#x41;&#65;&amp;&#10;</a>", true },
        { "<a b=\"&#x263A;\"/>", true },
    };
    for (const auto& [doc, safe] : cases)
    {
        SCOPED_TRACE (doc);
        EXPECT_EQ (isXmlSafeToParse (doc, 64), safe);
        if (safe)
            EXPECT_NE (parseEmbeddedDocument (doc, "a"), nullptr);
        else
            EXPECT_EQ (parseEmbeddedDocument (doc, "a"), nullptr);
    }
}

// The parser gives an unknown reference back as its name and reads one starting with "<" as
// elements, as deep as they go; only the references the program writes itself are let through.
TEST (DocumentXmlSafety, OnlyKnownReferencesPass)
{
    const std::vector<std::pair<const char*, bool>> cases {
        { "<a>&x;</a>", false },
        { "<a>&nbsp;</a>", false },
        { "<a>&;</a>", false },
        { "<a>a & b</a>", false },
        { "<a>&</a>", false },
        { "<a>&amp</a>", false },
        { "<a>&<b/>;</a>", false },
        { "<a b=\"&x;\"/>", false },
        { "<a b='&lt;&<b/>;'/>", false },
        { "<a>&amp;&lt;&gt;&quot;&apos;&#38;&#x26;</a>", true },
        { "<a>&AMP;&Lt;&gT;</a>", true },
        { "<a b=\"&amp;&lt;&gt;&quot;&apos;&#10;\" c='&#x9;'/>", true },
        { "<!-- & --><a><!-- &x; --><![CDATA[&<b>;]]></a>", true },
    };
    for (const auto& [doc, safe] : cases)
    {
        SCOPED_TRACE (doc);
        EXPECT_EQ (isXmlSafeToParse (doc, 64), safe);
        if (safe)
            EXPECT_NE (parseEmbeddedDocument (doc, "a"), nullptr);
        else
            EXPECT_EQ (parseEmbeddedDocument (doc, "a"), nullptr);
    }
}

// Half a million elements inside one unknown reference, each a level of the parser's descent.
TEST (DocumentXmlSafety, ElementsInsideAnUnknownReferenceAreRefused)
{
    const auto doc = text ("<DAZOD_MIDI_ROUTES>&" + repeated ("<a>", 500000) + ";</DAZOD_MIDI_ROUTES>");
    EXPECT_FALSE (isXmlSafeToParse (doc, 64));
    EXPECT_EQ (parseEmbeddedDocument (doc, "DAZOD_MIDI_ROUTES"), nullptr);
}

// What the program itself writes must still pass.
TEST (DocumentXmlSafety, OrdinaryDocumentsPass)
{
    juce::XmlElement root ("NAMED_MIDI_ROUTES");
    for (int i = 0; i < 500; ++i)
    {
        auto* route = root.createNewChildElement ("ROUTE");
        route->setAttribute ("name", "<a> & \"b\" '/>' &#x " + juce::String (i));
        route->createNewChildElement ("TARGET")->addTextElement ("x < y > z & \n");
        route->setAttribute ("lines", "one\ntwo\r\tthree\x01 & 'four' \"<five>\"");
    }
    const auto doc = root.toString();
    EXPECT_TRUE (isXmlSafeToParse (doc, 3));
    const auto parsed = parseEmbeddedDocument (doc, "NAMED_MIDI_ROUTES");
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getChildElement (7)->getStringAttribute ("lines"), "one\ntwo\r\tthree\x01 & 'four' \"<five>\"");
}
