#include "app/MainComponent.h"
#include "app/ControlSetup.h"

namespace
{
using namespace ControlSetup;

// Text of a numeric field as an integer: non-digits give 0.
int digitsValue (const juce::TextEditor& field)
{
    return field.getText().getIntValue();
}
} // namespace

void MainComponent::configureControls()
{
    wireHeaderBar();
    wireMiddlePanel();
    wireSetlistPanel();
    wireTransportBar();
    wireBottomPanel();

    // Legacy MIDI and lighting settings
    // The choices hold what the selectors show; each selection reaches them before its handler runs.
    midi.refreshLegacyDevices();
    for (auto which : { LegacyMidiSelector::output, LegacyMidiSelector::lightingOutput,
                        LegacyMidiSelector::notesOutput, LegacyMidiSelector::input })
        fillLegacyMidiDeviceSelector (which);
    const auto selectors = getLegacyMidiSelectors();
    const auto chosen = [this, selectors] (LegacyMidiSelector which)
    { midi.setLegacySelectedItem (which, selectors[(size_t) which]->getSelectedId()); };
    dazodMidiOutputSelector.onChange = [this, chosen]
    {
        chosen (LegacyMidiSelector::output);
        mainMidiOutputChanged();
    };
    lightingMidiOutputSelector.onChange = [this, chosen]
    {
        chosen (LegacyMidiSelector::lightingOutput);
        lightingMidiOutputChanged();
    };
    notesMidiOutputSelector.onChange = [this, chosen]
    {
        chosen (LegacyMidiSelector::notesOutput);
        notesMidiOutputChanged();
    };
    midiInputSelector.onChange = [this, chosen]
    {
        chosen (LegacyMidiSelector::input);
        midiInputSelectionChanged();
        saveApplicationSettings();
    };

    setUpLabel (lightingTypeLabel, "Lighting Type:", juce::Justification::centredLeft);
    lightingTypeSelector.addItem ("MIDI Note", 1);
    lightingTypeSelector.addItem ("Program Change", 2);
    lightingTypeSelector.addItem ("Control Change", 3);
    lightingTypeSelector.setSelectedId (1, juce::dontSendNotification);
    lightingTypeSelector.onChange = [this]
    {
        lighting.setMessageType (lightingTypeSelector.getSelectedId() - 1);
        updateLightingTypeFields();
        saveApplicationSettings();
    };

    // The owners hold the values; a field shows one and sets it, clamped to its range.
    struct NumberSetting { juce::Label& label; const char* title; juce::TextEditor& field; int digits; int value; std::function<void (int)> store; int low, high; };
    const NumberSetting numberSettings[] {
        { lightingChannelLabel, "Lighting Channel:", lightingChannelField, 2, lighting.getMidiChannel(), [this] (int v) { lighting.setMidiChannel (v); }, 1, 16 },
        { dazodMidiChannelLabel, "Dazod MIDI Channel:", dazodMidiChannelField, 2, midi.getProgramChannel(), [this] (int v) { midi.setProgramChannel (v); }, 1, 16 },
        { noteVelocityLabel, "Note Velocity:", noteVelocityField, 3, lighting.getNoteVelocity(), [this] (int v) { lighting.setNoteVelocity (v); }, 1, 127 },
        { ccNumberLabel, "CC Number:", ccNumberField, 3, lighting.getCcNumber(), [this] (int v) { lighting.setCcNumber (v); }, 0, 127 },
        { blackoutValueLabel, "Blackout Value:", blackoutValueField, 3, lighting.getBlackoutValue(), [this] (int v) { lighting.setBlackoutValue (v); }, 0, 127 },
        { remoteListenChannelLabel, "Remote Listen Channel:", remoteListenChannelField, 2, midi.getRemoteListenChannel(), [this] (int v) { midi.setRemoteListenChannel (v); }, 1, 16 },
    };

    for (const auto& setting : numberSettings)
    {
        setUpLabel (setting.label, setting.title, juce::Justification::centredLeft);
        setUpNumberField (setting.field, setting.digits, juce::String (setting.value));
        auto* field = &setting.field;
        const auto store = setting.store;
        const int low = setting.low, high = setting.high;
        setting.field.onTextChange = [this, field, store, low, high]
        {
            store (juce::jlimit (low, high, digitsValue (*field)));
            saveApplicationSettings();
        };
    }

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

void MainComponent::resetSelectedSongKey()
{
    const int row = getSelectedRow();
    if (row < 0)
        return;

    playlist.getReference (row).keyShift = 0;
    if ((showPlayer.isPlaying() || showPlayer.isPaused()) && row == show.getPlayingIndex())
        audioEngine.getShifter().setKeySemitones (0);
    updateStartEndEditButtons();
    commitPlaylistItemEdit (row);
    getPlaylistBox().repaint();
}

void MainComponent::fillLegacyMidiDeviceSelector (LegacyMidiSelector which)
{
    const auto& devices = midi.getLegacyChoice (which).devices;
    auto& selector = *getLegacyMidiSelectors()[(size_t) which];
    selector.clear (juce::dontSendNotification);
    selector.addItem ("None / Disabled", 1);
    for (int i = 0; i < devices.size(); ++i)
        selector.addItem (devices.getReference (i).name, i + 2);
}

void MainComponent::updateLightingTypeFields()
{
    noteVelocityField.setEnabled (lighting.usesNoteVelocity());
    ccNumberField.setEnabled (lighting.usesCcNumber());
}

void MainComponent::confirmClearPlaylist()
{
    windows.askToClearSetlist (this, [this] { clearPlaylist(); });
}
