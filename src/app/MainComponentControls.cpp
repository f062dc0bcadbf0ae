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

    disableControlsNotBuiltYet();

    updatePauseButton();
    updateStartEndEditButtons();
    updateSongColourButton();
    updateAfterSongButton();
}

void MainComponent::disableControlsNotBuiltYet()
{
    // What these open or do is still to come: the smart mixer window. Enable it with its feature.
    auto& track = bottomPanel.track;
    for (auto* control : std::initializer_list<juce::Component*> {
             &track.smartMixerButton })
        ControlSetup::setNotAvailableYet (*control);
}

void MainComponent::confirmClearPlaylist()
{
    windows.askToClearSetlist (this, [this] { clearPlaylist(); });
}
