#pragma once

#include "common/JuceHeaders.h"

#include <functional>
#include <memory>
#include <vector>

class WorkerThread;

// The output devices one device type lists.
struct AudioDeviceListing
{
    juce::String typeName;
    juce::StringArray outputs;
    int defaultOutput = 0;   ///< index into outputs; out of range means the first
};

// A device by its type and output device name.
struct AudioDeviceChoice
{
    juce::String typeName, outputName;

    bool operator== (const AudioDeviceChoice& other) const noexcept
    {
        return typeName == other.typeName && outputName == other.outputName;
    }
};

/** The devices to try, in order: the wanted device when its type lists it, then the wanted
    type's default device, then the default device of every other type that lists one, in the
    order of the listings. Each device once; types listing nothing give nothing. */
std::vector<AudioDeviceChoice> chooseDevicesToTry (const std::vector<AudioDeviceListing>& listings,
                                                   const AudioDeviceChoice& wanted);

/** Makes, on a scan's own thread, a device type object of its own for the type of this name, or
    nullptr for a type that is not scanned off the message thread. */
using AudioDeviceTypeMaker = std::function<std::unique_ptr<juce::AudioIODeviceType> (const juce::String& typeName)>;

/** JACK alone: its scan opens a client of the server, which waits while a server starts or is
    busy, and a type object of its own shares nothing with the device manager's. ALSA's objects
    free the library's global configuration as they go, under any other ALSA user: its scan
    (local, with no server to wait for) stays on the message thread. */
AudioDeviceTypeMaker makeServerDeviceTypeMaker();

/*  One look at the device types on a thread of its own, so that a server that is slow to answer
    never holds the message thread. The thread makes its own type objects (see
    AudioDeviceTypeMaker), scans them and leaves the listings for the message thread to take.
    It holds only its own state: stopping it waits within a bound and then lets it go.
*/
class AudioDeviceScanRound
{
public:
    AudioDeviceScanRound (juce::StringArray typeNames, AudioDeviceTypeMaker maker);
    ~AudioDeviceScanRound();   ///< stops within stopBoundMs

    /** True once every type was scanned (or the round was asked to stop). */
    bool isDone() const noexcept;

    /** The listings of the types scanned, in the order of the names given; empty until done. */
    std::vector<AudioDeviceListing> takeListings();

    /** Asks the scan to stop; never waits. */
    void signalStop();

    /** Asks the scan to stop and waits up to boundMs; false when it was let go. */
    bool stop (int boundMs);

    static constexpr int stopBoundMs = 1000;

private:
    struct Shared;
    std::shared_ptr<Shared> shared;
    std::unique_ptr<WorkerThread> thread;

    JUCE_DECLARE_NON_COPYABLE (AudioDeviceScanRound)
};
