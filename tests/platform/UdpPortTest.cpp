#include <gtest/gtest.h>

#include "platform/UdpPort.h"

#include <map>
#include <memory>
#include <vector>

// Many sockets that allow address reuse are bound, as juce binds them, the way other programs on
// the machine hold theirs; then sockets of our own. None of ours may share a port with another
// socket: a datagram sent to a shared port reaches only one of the two.
TEST (UdpPort, NoSocketOfOurOwnSharesItsPortWithAnother)
{
    std::vector<std::unique_ptr<juce::DatagramSocket>> others, ours;
    std::map<int, int> holders;
    for (int i = 0; i < 600; ++i)
    {
        auto s = std::make_unique<juce::DatagramSocket> (false);
        ASSERT_TRUE (s->bindToPort (0, i % 2 == 0 ? "127.0.0.1" : ""));
        ++holders[s->getBoundPort()];
        others.push_back (std::move (s));
    }
    for (int i = 0; i < 300; ++i)
    {
        auto s = std::make_unique<juce::DatagramSocket> (false);
        ASSERT_TRUE (bindToOwnPort (*s, i % 2 == 0 ? "127.0.0.1" : ""));
        ASSERT_GT (s->getBoundPort(), 0);
        ++holders[s->getBoundPort()];
        ours.push_back (std::move (s));
    }
    for (const auto& s : ours)
        EXPECT_EQ (holders[s->getBoundPort()], 1) << "port " << s->getBoundPort();
}

TEST (UdpPort, ADatagramSentToTheOwnPortArrives)
{
    juce::DatagramSocket receiver (false), sender (false);
    ASSERT_TRUE (bindToOwnPort (receiver, "127.0.0.1"));
    ASSERT_TRUE (bindToOwnPort (sender));
    const char text[] = "hello";
    ASSERT_EQ (sender.write ("127.0.0.1", receiver.getBoundPort(), text, (int) sizeof (text)), (int) sizeof (text));
    ASSERT_EQ (receiver.waitUntilReady (true, 5000), 1);
    char buffer[16] = {};
    juce::String from;
    int fromPort = 0;
    ASSERT_EQ (receiver.read (buffer, (int) sizeof (buffer), false, from, fromPort), (int) sizeof (text));
    EXPECT_STREQ (buffer, text);
    EXPECT_EQ (fromPort, sender.getBoundPort());
}
