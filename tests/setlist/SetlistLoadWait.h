#pragma once

#include "setlist/SetlistFiles.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

// A setlist load reads and parses its file on the load pool and lands through the
// message queue: run the queue until it did (bounded generously for loaded machines).
inline void waitForSetlistLoad (SetlistFiles& files)
{
    EXPECT_TRUE (pumpMessagesUntil ([&files] { return ! files.isLoadInProgress(); }, 120000)) << "the load did not land";
}
