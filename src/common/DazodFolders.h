#pragma once

#include "common/JuceHeaders.h"

// Where Dazod keeps its files on this platform.
namespace DazodFolders
{
// The user configuration folder: $XDG_CONFIG_HOME, else ~/.config.
juce::File getUserConfigFolder();

// "Dazod" in the configuration folder: settings, song library, imported karaoke, intermission autosave.
juce::File getDazodFolder();

// "PortableShowCache" directly in the configuration folder.
juce::File getPortableShowCacheFolder();

// The user's documents folder: $XDG_DOCUMENTS_DIR, else the desktop's documents folder, else ~/Documents.
juce::File getUserDocumentsFolder();

// The user's desktop: $XDG_DESKTOP_DIR, else ~/Desktop; the documents folder when that folder does not exist.
juce::File getUserDesktopFolder();

// A new private folder with an unpredictable name under $TMPDIR or /tmp; invalid when it could not be made.
juce::File createPrivateTemporaryFolder (const juce::String& prefix);
} // namespace DazodFolders
