/*
 * Tests a lighting route over OSC. The target is checked at once, one integer message is built,
 * and the send runs as a job on the pool. The report is posted back to the message thread.
 */
#include "lighting/OscRouteTest.h"

#include "osc/OscMessage.h"

void testOscRoute (JobPool& pool, UdpSender& sender, const NamedMidiRoute& route,
                   std::function<void (RouteTestReport)> done)
{
    const auto host = route.lightingOscHost.trim();
    if (! route.enabled || host.isEmpty() || route.lightingOscPort < 1 || route.lightingOscPort > 65535)
    {
        done (oscTargetMissingReport (route));
        return;
    }

    const auto address = getOscRouteTestAddress (route);
    // An address without a leading slash yields empty bytes, and the job then reports the test as
    // not sent.
    auto bytes = address.startsWithChar ('/') ? buildOscIntMessage (address, 1) : juce::MemoryBlock();

    pool.addJob ([&sender, route, host, bytes, done = std::move (done)]
    {
        const bool sent = ! bytes.isEmpty()
                          && sender.send (host, juce::jlimit (1, 65535, route.lightingOscPort), bytes.getData(), bytes.getSize());
        juce::MessageManager::callAsync ([report = oscRouteTestReport (route, sent), done] { done (report); });
    });
}
