/*
 * Runs the host's vocal file analysis on generated recordings and checks that each request gets
 * exactly one callback, on the message thread. That callback carries either a valid profile or the
 * host's text for its failure. A second test shuts the host down while a long recording is
 * analysed. It checks that the job is gone at once, its result never arrives and later requests
 * start nothing.
 */
#include <gtest/gtest.h>

#include "smartvocal/SmartVocalHost.h"
#include "smartvocal/SmartVocalTestRigs.h"
#include "support/MediaFixtures.h"
#include "support/MessagePump.h"

// A solo vocal recording analysed into a fingerprint on a job of the host, each outcome with
// its text, delivered once on the message thread.

namespace
{
// Filled by one case's callback; calls counts deliveries, so a duplicate delivery shows up as 2.
struct VocalFileOutcome
{
    int calls = 0;
    juce::Result result = juce::Result::ok();
    DazodSpectralProfile profile;
};
} // namespace

TEST (SmartVocalHostVocalFile, EachRecordingGetsItsOutcome)
{
    ScopedTempFolder folder;
    SetlistModel setlist;
    NoSmartVocalMixer mixer;
    SmartVocalHost host (setlist, mixer, makeBasicAudioReaderFactory());

    const auto voice = folder.getFile ("Lead Take.wav");
    const auto shortTake = folder.getFile ("Short.wav");
    const auto silence = folder.getFile ("Silence.wav");
    // A 2 s tone succeeds, a 1.5 s tone gets the too-short text, a 0 Hz tone gets the failed text,
    // and Gone.wav, never written, gets the gone text.
    ASSERT_TRUE (makeSineWav (voice, 2.0, 440.0, 44100.0, 1));
    ASSERT_TRUE (makeSineWav (shortTake, 1.5, 440.0, 44100.0, 1));
    ASSERT_TRUE (makeSineWav (silence, 3.0, 0.0, 44100.0, 1));

    struct Case { juce::File file; const char* failure; };
    const Case cases[] = {
        { voice, nullptr },
        { shortTake, SmartVocalHost::vocalFileTooShortText },
        { silence, SmartVocalHost::vocalFileFailedText },
        { folder.getFile ("Gone.wav"), SmartVocalHost::vocalFileGoneText },
    };
    // Sized up front so each callback writes outcomes[i] without the vector ever growing.
    std::vector<VocalFileOutcome> outcomes (std::size (cases));
    for (size_t i = 0; i < std::size (cases); ++i)
        host.startVocalProfileFileAnalysis (cases[i].file, [&outcomes, i] (juce::Result r, DazodSpectralProfile p)
        {
            EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
            auto& o = outcomes[i];
            ++o.calls;
            o.result = r;
            o.profile = p;
        });

    // Waits until no job runs, then dispatches 50 ms more so results posted at the end of the last
    // job are delivered before the checks.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return host.getRunningJobCount() == 0; }, 60000));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& o = outcomes[i];
        EXPECT_EQ (o.calls, 1) << i;
        if (cases[i].failure == nullptr)
        {
            EXPECT_TRUE (o.result.wasOk()) << o.result.getErrorMessage();
            EXPECT_TRUE (o.profile.valid);
            float sum = 0.0f;
            for (auto b : o.profile.bands)
                sum += b;
            // A successful profile's bands sum to 1 within 0.01.
            EXPECT_NEAR (sum, 1.0f, 0.01f);
        }
        else
        {
            EXPECT_EQ (o.result.getErrorMessage(), juce::String (cases[i].failure)) << i;
        }
    }
}

TEST (SmartVocalHostVocalFile, AShutDownHostJoinsTheJobAndDropsItsResult)
{
    ScopedTempFolder folder;
    SetlistModel setlist;
    NoSmartVocalMixer mixer;
    SmartVocalHost host (setlist, mixer, makeBasicAudioReaderFactory());
    const auto voice = folder.getFile ("Long Take.wav");
    ASSERT_TRUE (makeSineWav (voice, 30.0, 300.0, 44100.0, 2));

    int calls = 0;
    host.startVocalProfileFileAnalysis (voice, [&calls] (juce::Result, DazodSpectralProfile) { ++calls; });
    // Right after shutdown returns, no job may still run. The 200 ms of dispatch that follows
    // gives any posted result time to arrive, and none may.
    host.shutdown();
    EXPECT_EQ (host.getRunningJobCount(), 0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (calls, 0);

    host.startVocalProfileFileAnalysis (voice, [&calls] (juce::Result, DazodSpectralProfile) { ++calls; });
    EXPECT_EQ (host.getRunningJobCount(), 0) << "nothing starts after a shut-down";
}
