#include "app/MainComponent.h"
#include "intermission/IntermissionMusicWindow.h"

// The screen's side of the intermission music: what the controller asks of the show, the MIDI
// routes and the buttons.
void MainComponent::wireIntermission()
{
    // What the MIDI input brings while an intermission lighting recording runs.
    services.midi.setIntermissionRecordingTap (&services.intermission.getMidiRecorder());

    auto& h = services.intermission.hooks;
    h.isShowPlayingOrPaused = [this] { return services.showPlayer.isPlaying() || services.showPlayer.isPaused(); };
    h.isPreShowCheckActive = [this] { return services.show.isPreShowCheckActive(); };
    h.tell = [] (bool warning, const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync (warning ? juce::MessageBoxIconType::WarningIcon : juce::MessageBoxIconType::InfoIcon,
                                                title, message);
    };
    h.resetShowLimiter = [this] { services.audioEngine.requestLimiterReset(); };
    h.releaseRouteMidiOutputs = [this] (bool allNotesOff) { services.midi.releaseRouteOutputs (allNotesOff); };
    h.sendCue = [this] (const IntermissionCue& cue) { sendIntermissionMidiCue (cue); };
    h.sendEvent = [this] (const IntermissionMidiEvent& event) { sendIntermissionMidiEvent (event); };
    h.stateChanged = [this]
    {
        updateIntermissionButton();
        updatePauseButton();
        updateStopButton();
        repaint();
    };
}


void MainComponent::sendIntermissionMidiCue (const IntermissionCue& cue)
{
    // A note cue's note off follows 120 ms later.
    const bool sendable = (int) cue.type >= 1 && (int) cue.type <= 3;
    services.midi.sendOnLightingRoute (cue.route, sendable ? cue.type : LightingRouteMessage::none, cue.number, cue.value, 120);
}

void MainComponent::sendIntermissionMidiEvent (const IntermissionMidiEvent& event)
{
    services.midi.sendOnLightingRoute (event.route, event.type, event.number, event.value, 0);
}

void MainComponent::updateIntermissionButton()
{
    const auto state = services.intermission.getButtonState();
    auto& button = headerBar.intermissionButton;
    button.setText (IntermissionController::buttonText (state));
    button.setColours (juce::Colour (0xff8fd3ff), IntermissionController::buttonColour (state));
    button.repaint();
}

// The Intermission Music window: built in the form Show Mode asks for when it opens, kept by the
// window manager, hidden by its close button.
void MainComponent::openIntermissionWindow()
{
    if (services.showPlayer.isPlaying() || services.showPlayer.isPaused())
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Stop the Show Track",
                                                "Stop the current show playlist song before opening Intermission Music.");
        return;
    }
    const bool showForm = services.show.isShowMode();
    auto* window = dynamic_cast<IntermissionMusicWindow*> (windows.getIntermissionWindow());
    if (window != nullptr && window->isShowForm() != showForm)
    {
        window->setVisible (false);
        windows.closeIntermissionWindow();
        window = nullptr;
    }
    if (window == nullptr)
    {
        IntermissionWindowHost host;
        host.lightingRoutes = [this]
        {
            std::vector<std::pair<juce::String, juce::String>> routes;
            const auto& lighting = services.midi.getRoutes().lighting;
            for (size_t i = 0; i < lighting.size(); ++i)
                routes.emplace_back (lighting[i].id, getMidiRouteLabel (lighting[i], NamedMidiRouteKind::Lighting, (int) i));
            return routes;
        };
        auto clock = services.clock;
        host.now = [clock] { return clock->now(); };
        auto made = std::make_unique<IntermissionMusicWindow> (services.intermission, std::move (host), showForm);
        window = made.get();
        windows.setIntermissionWindow (std::move (made));
    }
    // A file that came back since the load plays again; one that went shows as missing.
    services.intermission.refreshAvailability();
    window->getContent().refreshFromSettings();
    window->setVisible (true);
    window->toFront (true);
}

void refreshIntermissionWindow (WindowManager& windows)
{
    if (auto* window = dynamic_cast<IntermissionMusicWindow*> (windows.getIntermissionWindow()))
        window->getContent().refreshFromSettings();
}
