#include "app/MainComponent.h"
#include "app/ControlSetup.h"
#include "app/Icons.h"

namespace
{
using namespace ControlSetup;
} // namespace

void MainComponent::configureControls()
{
    const auto white = juce::Colours::white;

    // Header and transport
    setUpIconButton (undockVideoButton, "external-link.svg", "Undock Video", white, darkBlueBackground,
                     [this] { toggleVideoDocking(); });
    setUpIconButton (settingsButton, "settings.svg", "Settings", white, defaultButtonBackground,
                     [this] { openSettingsWindow(); });
    setUpIconButton (helpButton, "circle.svg", "Open the offline Dazod user guide",
                     juce::Colour (0xff8fd3ff), defaultButtonBackground, [this] { openHelpWindow(); });
    setUpIconButton (playButton, "play.svg", "Play Selected / Resume paused playback",
                     juce::Colour (0xffe1ffeb), juce::Colour (0xff187a3c), [this]
    {
        if (showPlayer.isPaused())
            togglePauseResume();
        else
            startPlaylistItem(); // the selected row, also while another song plays
    });
    setUpIconButton (pauseButton, nullptr, "Pause / Resume without resetting playback, MIDI, lighting or video",
                     juce::Colour (0xffffe18c), juce::Colour (0xff735a14), [this]
    {
        if (intermission.isActive())
            toggleIntermissionPause();
        else
            togglePauseResume();
    });
    setUpIconButton (stopButton, "square.svg", "Stop", juce::Colour (0xffe66e5a), defaultButtonBackground, [this]
    {
        if (! intermission.isActive())
            stopPlayback();
    });
    setUpIconButton (saveSetlistButton, "save.svg", "Save Setlist or export a transferable Dazod show",
                     white, defaultButtonBackground, [this] { showSaveMenu(); });
    setUpIconButton (songsSetlistsButton, "music.svg", "Open Songs & Setlists",
                     white, defaultButtonBackground, [this] { showSetlistsMenu(); });
    setUpIconButton (clearSetlistButton, "trash-2.svg", "Clear Playlist",
                     juce::Colour (0xffdc645a), defaultButtonBackground, [this] { confirmClearPlaylist(); });
    setUpIconButton (removeTrackButton, "trash-2.svg", "Remove the selected track from this playlist",
                     juce::Colour (0xffeba55a), defaultButtonBackground, [this] { removeSelectedPlaylistItem(); });
    setUpIconButton (moveUpButton, "chevron-up.svg", "Move Up", white, darkBlueBackground, [this]
    {
        if (const int row = getSelectedRow(); row > 0)
            movePlaylistItem (row, row - 1);
    });
    setUpIconButton (moveDownButton, "chevron-down.svg", "Move Down", white, darkBlueBackground, [this]
    {
        if (const int row = getSelectedRow(); row >= 0 && row + 1 < playlist.size())
            movePlaylistItem (row, row + 1);
    });
    setUpIconButton (showModeButton, "theater.svg", "Show Mode", white, selectedTabBackground,
                     [this] { setShowMode (! showMode); });
    setUpIconButton (expandSetlistButton, "external-link.svg", "Undock the playlist into its own resizable editor window",
                     juce::Colour (0xff8fd3ff), juce::Colour (0xff183b55), [this] { setSetlistExpanded (! setlistExpanded); });
    setUpIconButton (preShowCheckButton, "circle.svg", "Run the complete performance system without removing played tracks",
                     juce::Colour (0xffffb020), juce::Colour (0xff30230c), [this] { setPreShowCheck (! show.isPreShowCheckActive()); });
    setUpIconButton (intermissionButton, "music.svg", "Open the separate Intermission Music playlist and playback controls",
                     juce::Colour (0xff8fd3ff), juce::Colour (0xff183b55), [this] { openIntermissionWindow(); });
    setUpIconButton (songNotesButton, nullptr, "Show Song Notes for the selected song", white, darkBlueBackground, [this]
    {
        presentation.setSongNotesShown (! presentation.isSongNotesShown());
        updateSongNotesPanel();
        if (presentation.isSongNotesShown() && ! showPlayer.isPlaying() && ! showPlayer.isPaused())
            resetSongNotesScroll();
    });
    songNotesButton.setIcon (createSongNotesIconDrawable());

    wireBottomPanel();

    setUpIconButton (liveExtendButton, nullptr,
                     "Arm one extra repeat of the current live-extend section. The jump occurs at the section boundary.",
                     white, defaultButtonBackground, [this] { toggleLiveExtend(); });

    // Song notes, created hidden
    songNotesEditor.setMultiLine (true, true);
    songNotesEditor.setReturnKeyStartsNewLine (true);
    songNotesEditor.setScrollbarsShown (true);
    songNotesEditor.setCaretVisible (true);
    songNotesEditor.setPopupMenuEnabled (true);
    songNotesEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff05070c).withAlpha (0.88f));
    songNotesEditor.setColour (juce::TextEditor::textColourId, white);
    songNotesEditor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff3b82f6).withAlpha (0.75f));
    songNotesEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff60a5fa));
    songNotesEditor.setTextToShowWhenEmpty ("Song notes...", white.withAlpha (0.35f));
    songNotesEditor.onTextChange = [this]
    {
        if (const int row = getSelectedRow(); row >= 0)
        {
            playlist.getReference (row).notes = songNotesEditor.getText();
            commitPlaylistItemEdit (row);
        }
    };

    autoScrollToggle.setTooltip ("Automatically scroll Song Notes while the selected song is playing");
    autoScrollToggle.onClick = [this]
    {
        if (const int row = getSelectedRow(); row >= 0)
        {
            playlist.getReference (row).lyricsScrollEnabled = autoScrollToggle.getToggleState();
            resetSongNotesScroll();
            commitPlaylistItemEdit (row);
        }
    };

    setUpLabel (scrollSpeedLabel, "Speed", juce::Justification::centredLeft, 0.72f);
    setUpSlider (scrollSpeedSlider, 25.0, 300.0, 1.0, 100.0, 58, 22, "%");
    scrollSpeedSlider.setTooltip ("100% reaches the end of the lyrics at the end of the song; lower is slower, higher is faster");
    scrollSpeedSlider.onValueChange = [this] { setLyricsScrollSpeed ((int) scrollSpeedSlider.getValue(), true); };

    setUpLabel (scrollDelayLabel, "Delay", juce::Justification::centredLeft, 0.72f);
    setUpSlider (scrollDelaySlider, 0.0, 60.0, 1.0, 0.0, 50, 22, " s");
    scrollDelaySlider.setTooltip ("Hold the lyrics at the top for this many seconds before scrolling begins");
    scrollDelaySlider.onValueChange = [this] { setLyricsScrollDelay ((int) scrollDelaySlider.getValue(), true); };

    setUpLabel (notesTextSizeLabel, "Text Size", juce::Justification::centredLeft, 0.72f);
    setUpSlider (notesTextSizeSlider, 60.0, 180.0, 1.0, 100.0, 58, 22, "%");
    notesTextSizeSlider.setTooltip ("Per-song Song Notes text size. 100% uses the normal size for this view.");
    notesTextSizeSlider.onValueChange = [this] { setLyricsTextSize ((int) notesTextSizeSlider.getValue(), true); };

    notesTopButton.setTooltip ("Return Song Notes to the top");
    notesTopButton.onClick = [this] { resetSongNotesScroll(); };
    findLyricsButton.setTooltip ("Search LRCLIB, preview matches, then choose whether to use the lyrics");
    findLyricsButton.onClick = [this] { openLyricsSearch(); };

    // Setlist list and fixed labels
    playlistBox.setRowHeight (36);   // Edit Mode rows; the mode switch changes it
    setUpLabel (dropHintLabel, "Drop media files here\nMP3  |  WAV  |  M4A  |  MP4  |  CDG  |  ZIP",
                juce::Justification::centred, 0.35f, juce::Font (16.0f));
    dropHintLabel.setInterceptsMouseClicks (false, false);
    setUpLabel (audioStatusLabel, {}, juce::Justification::centredRight, 0.58f, juce::Font (12.5f));
    setUpLabel (playStateLabel, {}, juce::Justification::centredRight, 0.58f, juce::Font (12.5f));
    midiStatusLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);

    // Legacy MIDI and lighting settings
    legacyMidiPage.onSettingsChanged = [this] { saveApplicationSettings(); };
    legacyMidiPage.refreshDevices();

    // What the main screen shows. The lent controls stay off it; the settings pages take them.
    for (auto* c : std::initializer_list<juce::Component*> {
             &audioStatusLabel, &midiStatusLabel, &playStateLabel, &playlistBox, &dropHintLabel,
             &undockVideoButton, &settingsButton, &helpButton, &playButton, &pauseButton, &stopButton,
             &saveSetlistButton, &songsSetlistsButton, &clearSetlistButton, &removeTrackButton, &moveUpButton,
             &moveDownButton, &showModeButton,
             &expandSetlistButton, &preShowCheckButton, &songNotesButton, &bottomPanel,
             &liveExtendButton,
             &positionStrip, &trackInfoPanel, &intermissionButton })
        addAndMakeVisible (c);

    for (auto* c : std::initializer_list<juce::Component*> {
             &songNotesEditor, &autoScrollToggle, &scrollSpeedLabel, &scrollSpeedSlider, &scrollDelayLabel,
             &scrollDelaySlider, &notesTextSizeLabel, &notesTextSizeSlider, &notesTopButton, &findLyricsButton })
        addChildComponent (c);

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
    playlistBox.repaint();
}

void MainComponent::confirmClearPlaylist()
{
    windows.askToClearSetlist (this, [this] { clearPlaylist(); });
}
