/*
 * Chooses, from per-type device listings, the ordered outputs to try, and runs the listing scan
 * for the given device types on a worker thread. The round and its thread share one heap-held
 * state: the thread fills the listings and then sets done, and the message thread checks done
 * before taking the listings. The thread's task holds its own reference to that state. A thread
 * that is let go after a bounded stop therefore still has valid memory once the round is gone.
 */
#include "platform/AudioDeviceScan.h"
#include "common/WorkerThread.h"

#include <algorithm>
#include <atomic>

std::vector<AudioDeviceChoice> chooseDevicesToTry (const std::vector<AudioDeviceListing>& listings,
                                                   const AudioDeviceChoice& wanted)
{
    std::vector<AudioDeviceChoice> choices;
    auto add = [&choices] (const juce::String& type, const juce::String& output)
    {
        const AudioDeviceChoice choice { type, output };
        // Empty names are skipped and repeats dropped, so a wanted output that is also the default
        // appears once. For example, ALSA outputs [HDMI, USB] with USB wanted give ALSA/USB, then
        // ALSA/HDMI.
        if (output.isNotEmpty() && std::find (choices.begin(), choices.end(), choice) == choices.end())
            choices.push_back (choice);
    };
    auto defaultOf = [] (const AudioDeviceListing& listing)
    {
        // Callers pass only non-empty listings, so index 0 is valid whenever the stored default is
        // out of range.
        const int index = juce::isPositiveAndBelow (listing.defaultOutput, listing.outputs.size()) ? listing.defaultOutput : 0;
        return listing.outputs[index];
    };

    if (wanted.typeName.isNotEmpty())
        for (const auto& listing : listings)
            if (listing.typeName == wanted.typeName && ! listing.outputs.isEmpty())
            {
                if (listing.outputs.contains (wanted.outputName))
                    add (listing.typeName, wanted.outputName);
                add (listing.typeName, defaultOf (listing));
            }

    for (const auto& listing : listings)
        if (listing.typeName != wanted.typeName && ! listing.outputs.isEmpty())
            add (listing.typeName, defaultOf (listing));

    return choices;
}

AudioDeviceTypeMaker makeServerDeviceTypeMaker()
{
    return [] (const juce::String& typeName) -> std::unique_ptr<juce::AudioIODeviceType>
    {
        if (typeName == "JACK")
            return std::unique_ptr<juce::AudioIODeviceType> (juce::AudioIODeviceType::createAudioIODeviceType_JACK());
        // Every other name gives nullptr, and run skips any type that comes back null, including a
        // JACK type the library cannot create.
        return nullptr;
    };
}

//==============================================================================
struct AudioDeviceScanRound::Shared
{
    juce::StringArray typeNames;
    AudioDeviceTypeMaker maker;

    std::vector<AudioDeviceListing> listings;   // written before done is set, read after
    std::atomic<bool> done { false };

    void run()
    {
        std::vector<AudioDeviceListing> found;
        for (const auto& name : typeNames)
        {
            // This is checked only between types, so a type already scanning finishes first. After
            // a stop, the listings hold the types done so far and done is still set.
            if (juce::Thread::currentThreadShouldExit())
                break;

            auto type = maker != nullptr ? maker (name) : nullptr;
            if (type == nullptr)
                continue;

            type->scanForDevices();
            found.push_back ({ name, type->getDeviceNames (false), type->getDefaultDeviceIndex (false) });
        }

        // The listings are filled locally and published once, so the message thread never sees a
        // half-built vector; this release store pairs with the acquire in isDone.
        listings = std::move (found);
        done.store (true, std::memory_order_release);
    }
};

AudioDeviceScanRound::AudioDeviceScanRound (juce::StringArray typeNames, AudioDeviceTypeMaker maker)
    : shared (std::make_shared<Shared>())
{
    shared->typeNames = std::move (typeNames);
    shared->maker = std::move (maker);
    thread = std::make_unique<WorkerThread> ("Dazod Audio Device Scan", WorkerThread::Overrun::letGo,
                                             [s = shared] { s->run(); });
    thread->start();
}

AudioDeviceScanRound::~AudioDeviceScanRound()
{
    stop (stopBoundMs);
}

bool AudioDeviceScanRound::isDone() const noexcept
{
    return shared->done.load (std::memory_order_acquire);
}

std::vector<AudioDeviceListing> AudioDeviceScanRound::takeListings()
{
    if (! isDone())
        return {};
    // The listings are moved out, so a second take does not get them again.
    return std::move (shared->listings);
}

void AudioDeviceScanRound::signalStop()
{
    thread->signalStop();
}

bool AudioDeviceScanRound::stop (int boundMs)
{
    return thread->stopAndJoin (boundMs);
}
