/*
 * Keeps one open port per output device for the routes of a playing song, with the channels those
 * routes use. openForRoute asks the system for devices outside the lock, then under it reuses the
 * entry for that device or adds one. The new entry borrows the main or notes selector's port when
 * the identifier matches, and opens its own otherwise. findForRoute matches entries by identifier,
 * then by name. release can stop notes first, then bumps the generation and empties the table.
 * getEntries returns a copy of the table.
 */
#include "midi/MidiRouteOutputs.h"

#include "settings/MidiDeviceSelection.h"

std::shared_ptr<MidiOutputPort> MidiRouteOutputs::openForRoute (const NamedMidiRoute& route, const SharedOutputs& shared)
{
    if (! route.enabled)
        return {};

    // The device list is asked without the lock: the system may take its time.
    const auto devices = backend.getAvailableOutputs();
    // A negative index means no listed device matched the route, which then gets no port and adds
    // no entry.
    const int index = findMidiDeviceIndex (devices, route.deviceIdentifier, route.deviceName);
    if (index < 0)
        return {};

    const auto& device = devices.getReference (index);
    // An out-of-range channel is clamped: 0 becomes 1 and 20 becomes 16.
    const int channel = juce::jlimit (1, 16, route.channel);

    const juce::ScopedLock sl (lock);

    // A second route on the same device shares that entry's port. Its channel is stored once, so
    // release sends one All Notes Off per channel.
    for (auto& entry : entries)
        if (entry.deviceIdentifier == device.identifier)
        {
            entry.channels.addIfNotAlreadyThere (channel);
            return entry.output;
        }

    std::shared_ptr<MidiOutputPort> output;
    // The selector's port is shared instead of opening the device again; the entry holds its own
    // reference to it.
    if (shared.main != nullptr && device.identifier == shared.mainIdentifier)
        output = shared.main;
    else if (shared.notes != nullptr && device.identifier == shared.notesIdentifier)
        output = shared.notes;
    else
        output = backend.openOutput (device.identifier);

    // A refused open adds no entry, so a later call tries to open the device again.
    if (output == nullptr)
        return {};

    Entry entry { device.identifier, device.name, output, {} };
    entry.channels.add (channel);
    entries.push_back (std::move (entry));
    return output;
}

std::shared_ptr<MidiOutputPort> MidiRouteOutputs::findForRoute (const NamedMidiRoute& route) const
{
    for (const auto& entry : entries)
        if (route.deviceIdentifier.isNotEmpty() && route.deviceIdentifier == entry.deviceIdentifier)
            return entry.output;

    for (const auto& entry : entries)
        if (route.deviceName.isNotEmpty() && route.deviceName == entry.deviceName)
            return entry.output;

    return {};
}

void MidiRouteOutputs::release (bool sendAllNotesOff)
{
    std::vector<Entry> closing;
    {
        const juce::ScopedLock sl (lock);

        // Uses the channels gathered by openForRoute; an entry's channel list never repeats a
        // channel.
        if (sendAllNotesOff)
            for (const auto& entry : entries)
                if (entry.output != nullptr)
                    for (int channel : entry.channels)
                        entry.output->sendMessageNow (juce::MidiMessage::allNotesOff (juce::jlimit (1, 16, channel)));

        // Under the lock, so no plan built before can send once the notes were stopped.
        generation.fetch_add (1, std::memory_order_acq_rel);
        closing.swap (entries);
    }
    // Owned ports close here, outside the lock; a shared port stays open with its selector.
}

std::vector<MidiRouteOutputs::Entry> MidiRouteOutputs::getEntries() const
{
    const juce::ScopedLock sl (lock);
    return entries;
}
