#include <gtest/gtest.h>
#include "common/DazodFolders.h"
#include "common/JuceHeaders.h"
#include "support/BareXServer.h"
#include "support/HangWatchdog.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // The tests' own servers write to clients that may stop reading (a reply over the cap):
    // that write must fail, not end the process.
    std::signal (SIGPIPE, SIG_IGN);

    // Tests that want the test script's JACK server find its name here even after other
    // tests in the same process pointed JACK elsewhere.
    if (const char* jack = std::getenv ("JACK_DEFAULT_SERVER"))
        ::setenv ("DAZOD_TEST_JACK_SERVER", jack, 0);

    // Only the tests that play through a device use that server; every other main component
    // finds no device, so no test depends on the server's state or load.
    ::setenv ("JACK_DEFAULT_SERVER", "dazod-no-such-server", 1);

    // Every test process gets a private home, so no test reads or writes the user's real files.
    auto home = DazodFolders::createPrivateTemporaryFolder ("dazod-test-home");
    if (home == juce::File())
        return 2;
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_DOCUMENTS_DIR", home.getChildFile ("Documents").getFullPathName().toRawUTF8(), 1);
    home.getChildFile (".config").createDirectory();
    home.getChildFile ("Documents").createDirectory();

    // Before JUCE first talks to the X server, so that windows can open under plain Xvfb.
    prepareBareXServer();

    // Owned by the listener list (deleted by gtest at exit): one test over four minutes is hung.
    const char* hangSeconds = std::getenv ("DAZOD_TEST_HANG_SECONDS");
    const int hangLimit = hangSeconds != nullptr ? std::max (1, std::atoi (hangSeconds)) : 240;
    ::testing::UnitTest::GetInstance()->listeners().Append (new HangWatchdog (std::chrono::seconds (hangLimit)));

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
