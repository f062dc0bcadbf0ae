#include "app/MainComponent.h"
#include "ui/ControlSetup.h"

namespace
{
using namespace ControlSetup;
} // namespace

void MainComponent::configureControls()
{
    wireHeaderBar();
    wireMiddlePanel();
    wireSetlistPanel();
    wireTransportBar();
    wireBottomPanel();

    // Legacy MIDI and lighting settings
    legacyMidiPage.onSettingsChanged = [this] { saveApplicationSettings(); };
    legacyMidiPage.refreshDevices();

    // What the main screen shows. The lent controls stay off it; the settings pages take them.
    for (auto* c : std::initializer_list<juce::Component*> {
             &headerBar, &middlePanel, &setlistPanel, &transportBar, &bottomPanel,
             &positionStrip, &trackInfoPanel })
        addAndMakeVisible (c);

    updatePauseButton();
    updateStartEndEditButtons();
    updateSongColourButton();
    updateAfterSongButton();
}

void MainComponent::confirmClearPlaylist()
{
    windows.askToClearSetlist (this, [this] { clearPlaylist(); });
}
