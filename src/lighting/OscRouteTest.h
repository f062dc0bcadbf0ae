#pragma once

#include "common/JobPool.h"
#include "common/JuceHeaders.h"
#include "platform/UdpSender.h"
#include "song/NamedMidiRoutes.h"
#include "midi/RouteTest.h"

#include <functional>

// The test of an OSC lighting route: one integer 1 to the route's test address. The name
// lookup and the write run as a job on the given pool (the lighting OSC pool), never on the
// message thread; the report comes back on the message thread. A target without a host or a
// usable port is reported at once, nothing sent. `done` runs on the message thread; it must
// check for itself that whoever asked is still there.
void testOscRoute (JobPool& pool, UdpSender& sender, const NamedMidiRoute& route,
                   std::function<void (RouteTestReport)> done);
