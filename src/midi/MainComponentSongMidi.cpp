#include "app/MainComponent.h"
#include "lighting/LightingAutomationFile.h"
#include "midi/MidiAutomationFiles.h"

SongMidiRoutes MainComponent::getSongMidiRoutes() const
{
    return SongMidiRoutes::fromRoutes (namedOutputRoutes, namedNoteRoutes);
}

juce::String MainComponent::buildMidiAssignmentsXml (const PlaylistItem& item) const
{
    return ::buildMidiAssignmentsXml (item);
}

bool MainComponent::parseMidiAssignmentsXml (PlaylistItem& item, const juce::String& text) const
{
    // The ".cc.txt" override belongs to the setlist reader, which knows whether it read one.
    return ::parseMidiAssignmentsXml (item, text, getSongMidiRoutes());
}

void MainComponent::migrateLegacyMidiEvents (PlaylistItem& item) const
{
    ::migrateLegacyMidiEvents (item, getSongMidiRoutes());
}

void MainComponent::syncLegacyMidiEventsFromRoutes (PlaylistItem& item) const
{
    ::syncLegacyMidiEventsFromRoutes (item, getSongMidiRoutes());
}

void MainComponent::readCcAutomationFile (PlaylistItem& item) const
{
    ::readCcAutomationFile (item);
}

void MainComponent::readNoteAutomationFile (PlaylistItem& item) const
{
    ::readNoteAutomationFile (item);
}

void MainComponent::readLightingAutomationFile (PlaylistItem& item) const
{
    ::readLightingAutomationFile (item);
}

void MainComponent::writeCcAutomationFile (const PlaylistItem& item) const
{
    // A failed write leaves the old file whole and is not reported.
    ::writeCcAutomationFile (item);
}
