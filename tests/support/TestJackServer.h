#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// The JACK server the test script starts (its dummy driver): TestMain keeps its name here, since
// every other test points JACK at a server that does not exist.
inline const char* testJackServerName()
{
    return std::getenv ("DAZOD_TEST_JACK_SERVER");
}

// The test script asks for the server (DAZOD_REQUIRE_JACK=1), so a suite run without one fails
// rather than passing with the device tests skipped; a developer's own run may skip them.
inline bool testJackServerRequired()
{
    const char* required = std::getenv ("DAZOD_REQUIRE_JACK");
    return required != nullptr && std::strcmp (required, "1") == 0;
}

// Points JACK at the test server, or skips (fails, when the server is required) the test.
#define DAZOD_USE_TEST_JACK_SERVER()                                                          \
    do                                                                                        \
    {                                                                                         \
        const char* dazodJackServer = testJackServerName();                                   \
        if (dazodJackServer == nullptr)                                                       \
        {                                                                                     \
            if (testJackServerRequired())                                                     \
                FAIL() << "the test script names no JACK server (JACK_DEFAULT_SERVER)";       \
            GTEST_SKIP() << "no JACK server was started for the tests";                       \
        }                                                                                     \
        ::setenv ("JACK_DEFAULT_SERVER", dazodJackServer, 1);                                 \
    } while (false)
