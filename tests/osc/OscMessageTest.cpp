#include <gtest/gtest.h>

#include "osc/OscMessage.h"

#include <random>
#include <vector>

namespace
{
std::vector<int> bytesOf (const juce::MemoryBlock& block)
{
    std::vector<int> out;
    for (size_t i = 0; i < block.getSize(); ++i)
        out.push_back ((int) static_cast<const juce::uint8*> (block.getData())[i]);
    return out;
}

std::vector<int> ascii (const char* text)
{
    std::vector<int> out;
    for (auto* c = text; *c != 0; ++c)
        out.push_back ((int) (unsigned char) *c);
    return out;
}

std::vector<int> join (std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> out;
    for (auto& p : parts)
        out.insert (out.end(), p.begin(), p.end());
    return out;
}

// The packet in a heap buffer of exactly its size, so a read past its end is seen by ASan.
struct Datagram
{
    explicit Datagram (std::vector<juce::uint8> b) : bytes (std::move (b)) {}
    explicit Datagram (const juce::MemoryBlock& block)
        : bytes (static_cast<const juce::uint8*> (block.getData()),
                 static_cast<const juce::uint8*> (block.getData()) + block.getSize()) {}
    std::optional<OscReceivedMessage> read() const { return readOscMessage (bytes.data(), bytes.size()); }
    std::vector<juce::uint8> bytes;
};
} // namespace

TEST (OscMessage, EncoderWritesTheWorkedExamplesByteForByte)
{
    EXPECT_EQ (bytesOf (buildOscQuery ("/xinfo")),
               (std::vector<int> { 0x2F, 0x78, 0x69, 0x6E, 0x66, 0x6F, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00 }));

    EXPECT_EQ (bytesOf (buildOscIntMessage ("/ch/01/mix/on", 1)),
               join ({ ascii ("/ch/01/mix/on"), { 0, 0, 0 }, { 0x2C, 0x69, 0, 0 }, { 0, 0, 0, 1 } }));

    // An address of exactly four characters gets four zero bytes.
    EXPECT_EQ (bytesOf (buildOscQuery ("/cue")), join ({ ascii ("/cue"), { 0, 0, 0, 0 }, { 0x2C, 0, 0, 0 } }));

    // An empty string is four zero bytes; a negative integer is two's complement.
    EXPECT_EQ (bytesOf (buildOscStringMessage ("/a", "")), join ({ ascii ("/a"), { 0, 0 }, { 0x2C, 0x73, 0, 0 }, { 0, 0, 0, 0 } }));
    EXPECT_EQ (bytesOf (buildOscIntMessage ("/a", -1)), join ({ ascii ("/a"), { 0, 0 }, { 0x2C, 0x69, 0, 0 }, { 0xFF, 0xFF, 0xFF, 0xFF } }));

    // The string comes before the integer.
    EXPECT_EQ (bytesOf (buildOscStringIntMessage ("/s", "abc", 258)),
               join ({ ascii ("/s"), { 0, 0 }, ascii (",si"), { 0 }, ascii ("abc"), { 0 }, { 0, 0, 1, 2 } }));

    // 1.0f is 3F 80 00 00 big-endian.
    EXPECT_EQ (bytesOf (buildOscFloatMessage ("/f", 1.0f)), join ({ ascii ("/f"), { 0, 0 }, ascii (",f"), { 0, 0 }, { 0x3F, 0x80, 0, 0 } }));

    // The lighting show name, as it goes to the receiver.
    EXPECT_EQ (bytesOf (buildOscStringMessage ("/show/name", "Gala")),
               join ({ ascii ("/show/name"), { 0, 0 }, ascii (",s"), { 0, 0 }, ascii ("Gala"), { 0, 0, 0, 0 } }));
}

TEST (OscMessage, DecoderReadsWhatTheEncoderWrites)
{
    const Datagram intMessage (buildOscIntMessage ("/ch/01/mix/on", -7));
    auto m = intMessage.read();
    ASSERT_TRUE (m.has_value());
    EXPECT_EQ (m->address, "/ch/01/mix/on");
    EXPECT_EQ (m->typeTags, ",i");
    EXPECT_EQ (m->getInt(), -7);
    EXPECT_FALSE (m->getFloat().has_value());

    const Datagram floatMessage (buildOscFloatMessage ("/x", 0.25f));
    EXPECT_EQ (floatMessage.read()->getFloat(), 0.25f);

    const juce::String text (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f" "e"));
    const Datagram stringMessage (buildOscStringMessage ("/show/name", text));
    EXPECT_EQ (stringMessage.read()->getString(), text);
    EXPECT_EQ (stringMessage.bytes.size(), 12u + 4u + 8u);   // seven UTF-8 bytes and one zero

    const Datagram query (buildOscQuery ("/xinfo"));
    ASSERT_TRUE (query.read().has_value());
    EXPECT_EQ (query.read()->typeTags, ",");
    EXPECT_EQ (query.read()->bytesFromArgument, 0u);
    EXPECT_FALSE (query.read()->getInt().has_value());
}

TEST (OscMessage, TagsAreTestedByLetterNotByPosition)
{
    // ",fi" then one float: a reader asking for f reads the float, one asking for i reads the same bytes as an int.
    const Datagram packet (std::vector<juce::uint8> { '/', 'm', 0, 0, ',', 'f', 'i', 0, 0x3F, 0x80, 0, 0 });
    auto m = packet.read();
    ASSERT_TRUE (m.has_value());
    EXPECT_EQ (m->getFloat(), 1.0f);
    EXPECT_EQ (m->getInt(), 0x3F800000);
    EXPECT_FALSE (m->getString().has_value());
}

TEST (OscMessage, BlobsAreReadWithinTheDatagramOnly)
{
    // "/meters/1" ",b" then a count of 4 and four bytes.
    std::vector<juce::uint8> good { '/', 'm', 0, 0, ',', 'b', 0, 0, 0, 0, 0, 4, 1, 2, 3, 4 };
    auto blob = Datagram (good).read()->getBlob();
    ASSERT_TRUE (blob.has_value());
    EXPECT_EQ (blob->size, 4u);

    // Counts that a 32-bit sum would wrap round to a small number, negative counts, and one
    // byte too many: every one is refused, not read.
    for (juce::uint32 count : { 5u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFDu, 0x80000000u, 0xFFFFFFF4u })
    {
        auto bad = good;
        bad[8] = (juce::uint8) (count >> 24);
        bad[9] = (juce::uint8) (count >> 16);
        bad[10] = (juce::uint8) (count >> 8);
        bad[11] = (juce::uint8) count;
        const Datagram datagram (bad);
        auto m = datagram.read();
        ASSERT_TRUE (m.has_value());
        EXPECT_FALSE (m->getBlob().has_value()) << count;
    }

    // A count with no room for it.
    EXPECT_FALSE (Datagram (std::vector<juce::uint8> { '/', 'm', 0, 0, ',', 'b', 0, 0, 0, 0 }).read()->getBlob().has_value());
}

TEST (OscMessage, MalformedPacketsAreIgnoredWithoutReadingPastTheirEnd)
{
    using Bytes = std::vector<juce::uint8>;
    const Bytes ignored[] = {
        {},                                   // empty
        { '/', 'a' },                         // address without its zero
        { '/', 'a', 0 },                      // no room for tags: the tag start is at the length
        { '/', 'a', 0, 0 },
        { '/', 'a', 0, 0, ',', 'i' },         // tags without their zero
        { '/', 'a', 0, 0, ',', 'i', 'i', 0, 0, 0, 0, 0, 0, 0, ',' },   // fine, then trailing junk: read
        { 0xFF, 0xFE, 0, 0, ',', 0, 0, 0 },   // not UTF-8
    };

    EXPECT_FALSE (readOscMessage (nullptr, 10).has_value());
    for (size_t i = 0; i < std::size (ignored); ++i)
    {
        const Datagram d (ignored[i]);
        EXPECT_EQ (d.read().has_value(), i == 5) << i;
    }

    // A tag string padded past the datagram's end.
    EXPECT_FALSE (Datagram (Bytes { '/', 'a', 0, 0, ',', 'i', 'i', 'i', 0 }).read().has_value());

    // Integers and strings that do not fit.
    EXPECT_FALSE (Datagram (Bytes { '/', 'a', 0, 0, ',', 'i', 0, 0, 1, 2, 3 }).read()->getInt().has_value());
    EXPECT_FALSE (Datagram (Bytes { '/', 'a', 0, 0, ',', 's', 0, 0, 'a', 'b' }).read()->getString().has_value());
    // The string ends inside the datagram but its padding does not.
    EXPECT_FALSE (Datagram (Bytes { '/', 'a', 0, 0, ',', 's', 0, 0, 'a', 'b', 0 }).read()->getString().has_value());
    EXPECT_EQ (Datagram (Bytes { '/', 'a', 0, 0, ',', 's', 0, 0, 'a', 'b', 0, 0 }).read()->getString(), juce::String ("ab"));
}

// Random and mutated datagrams, each in a buffer of exactly its size: no crash, and every
// read stays inside (the address-checked build reports any read past the end).
TEST (OscMessage, DecoderFuzzedWithRandomAndMutatedPackets)
{
    std::mt19937 random (20261213);
    const juce::MemoryBlock seeds[] = {
        buildOscQuery ("/xinfo"), buildOscIntMessage ("/ch/01/mix/on", 1), buildOscFloatMessage ("/ch/01/mix/fader", 0.75f),
        buildOscStringMessage ("/show/name", "Show"), buildOscStringIntMessage ("/s", "abc", 3),
        [] { juce::MemoryOutputStream out; out.write ("/meters/1\0\0\0,b\0\0", 16); out.writeIntBigEndian (8);
             out.write ("12345678", 8); return out.getMemoryBlock(); }(),
    };

    int read = 0;
    const auto exercise = [&read] (const std::vector<juce::uint8>& bytes)
    {
        // An exact heap copy, so the buffer ends where the datagram does.
        std::unique_ptr<juce::uint8[]> exact (new juce::uint8[std::max<size_t> (bytes.size(), 1)]);
        std::copy (bytes.begin(), bytes.end(), exact.get());
        if (auto m = readOscMessage (exact.get(), bytes.size()))
        {
            ++read;
            EXPECT_LE (m->argument, exact.get() + bytes.size());
            EXPECT_EQ (m->argument + m->bytesFromArgument, exact.get() + bytes.size());
            (void) m->getInt();
            (void) m->getFloat();
            (void) m->getString();
            if (auto blob = m->getBlob())
                EXPECT_LE (blob->data + blob->size, exact.get() + bytes.size());
        }
    };

    for (int iteration = 0; iteration < 20000; ++iteration)
    {
        std::vector<juce::uint8> bytes;
        if (iteration % 4 == 0)
        {
            // Wholly random, often with the letters that matter.
            bytes.resize ((size_t) (random() % 64));
            const juce::uint8 alphabet[] = { 0, 0, 0, '/', ',', 'i', 'f', 's', 'b', 0xFF, 0x80, 0x7F };
            for (auto& b : bytes)
                b = (random() % 2) != 0 ? alphabet[random() % std::size (alphabet)] : (juce::uint8) random();
        }
        else
        {
            const auto& seed = seeds[(size_t) random() % std::size (seeds)];
            const auto* p = static_cast<const juce::uint8*> (seed.getData());
            bytes.assign (p, p + seed.getSize());
            for (int edits = 1 + (int) (random() % 4); --edits >= 0 && ! bytes.empty();)
            {
                switch (random() % 4)
                {
                    case 0: bytes[(size_t) random() % bytes.size()] = (juce::uint8) random(); break;
                    case 1: bytes.resize ((size_t) random() % bytes.size()); break;   // truncated
                    case 2: bytes[(size_t) random() % bytes.size()] = 0xFF; break;
                    default: bytes.insert (bytes.begin() + (long) ((size_t) random() % bytes.size()), (juce::uint8) random()); break;
                }
            }
        }
        exercise (bytes);
    }

    // Many mutations keep the packet readable: the decoder was reached past its first checks.
    EXPECT_GT (read, 1000);
}
