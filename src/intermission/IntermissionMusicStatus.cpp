/*
 * Keeps the Intermission Music window in step with the controller and player. refreshFromSettings
 * loads the controls from the settings and the host's lighting routes; refreshStatus rewrites the
 * transport texts and enables each control from the player's active, fading, transition and paused
 * states and the selected row, and the timer calls it on every tick. Control handlers work the
 * other way, copying control values into settings or controller calls; the refreshing flag keeps
 * applyGlobalAudio and applyTargetLufs from writing back while refreshFromSettings sets controls
 * itself. With showForm set, the playlist and settings controls are left untouched.
 */
#include "intermission/IntermissionMusicWindow.h"

#include "common/TextNumbers.h"

// The Intermission Music window's transport, its global settings and the texts and enabled
// states that follow the settings and the player.

juce::String formatIntermissionTempo (double bpm, double ratio)
{
    // An unknown tempo gives empty text, and callers then add nothing to the label.
    if (bpm <= 0.0)
        return {};
    auto text = juce::String (bpm * ratio, 1) + " BPM";
    // Example: bpm 120 at ratio 1.05 gives "126.0 BPM (+5.0%)"; at 0.98 it gives "117.6 BPM
    // (-2.0%)"; within 0.05% it reads original.
    const double p = (ratio - 1.0) * 100.0;
    if (std::abs (p) < 0.05)
        return text + " (original)";
    return text + " (" + (p > 0.0 ? "+" : "") + juce::String (p, 1) + "%)";
}

namespace
{
juce::String minutesAndSeconds (double seconds)
{
    // Truncates: 125.9 s shows "2:05", and a negative time shows "0:00".
    const int whole = (int) std::max (0.0, seconds);
    return juce::String::formatted ("%d:%02d", whole / 60, whole % 60);
}

juce::String titleOf (const juce::String& title, const juce::String& path)
{
    // A track with no title shows its file name without extension.
    return title.isNotEmpty() ? title : juce::File (path).getFileNameWithoutExtension();
}
}

void IntermissionMusicContent::refreshFromSettings()
{
    flushPendingEdits();
    refreshing = true;
    const auto& s = controller.getSettings();
    playlistLabel.setText ("Playlist: " + s.name, juce::dontSendNotification);
    if (! showForm)
    {
        playlistBox.updateContent();
        playlistBox.repaint();
        const int count = controller.getPlaylist().size();
        // Keeps a row selected: an out-of-range selection falls back to row 0 whenever the list
        // has rows.
        if (! juce::isPositiveAndBelow (playlistBox.getSelectedRow (0), count) && count > 0)
            playlistBox.selectRow (0, false, true);

        fadeSlider.setValue (s.crossfadeSeconds, juce::dontSendNotification);
        volumeSlider.setValue (s.volumeDb, juce::dontSendNotification);
        talkLevelSlider.setValue (s.talkOverDuckDb, juce::dontSendNotification);
        // A target the user is typing is not overwritten.
        if (! targetEditor.hasKeyboardFocus (true))
            loadEditor (targetEditor, juce::String (s.targetLUFS, 1));
        skipSilenceToggle.setToggleState (s.skipSilence, juce::dontSendNotification);
        shuffleToggle.setToggleState (s.shuffle, juce::dontSendNotification);
        tempoMatchToggle.setToggleState (s.tempoMatch, juce::dontSendNotification);
        crossfadeToggle.setToggleState (s.crossfadeEnabled, juce::dontSendNotification);
        bridgeToggle.setToggleState (s.tempoBridge, juce::dontSendNotification);
        strengthBox.setSelectedId (s.tempoStrengthPercent, juce::dontSendNotification);

        // Route ids are kept in the order fillRouteBox lists the same routes, starting at item id
        // 2 after Off.
        lightingRouteIds.clear();
        if (host.lightingRoutes != nullptr)
            for (const auto& route : host.lightingRoutes())
                lightingRouteIds.add (route.first);
        for (auto* box : { &trackCueRow.routeBox, &startCueRow.routeBox, &stopCueRow.routeBox })
            fillRouteBox (*box);

        refreshSelectedTrackPanel();
        loadCueEditorRow (s.startCue, startCueRow);
        loadCueEditorRow (s.stopCue, stopCueRow);
    }
    refreshing = false;
    refreshStatus();
}

void IntermissionMusicContent::fillRouteBox (juce::ComboBox& box)
{
    box.clear (juce::dontSendNotification);
    // Id 1 is taken by Off because a JUCE combo box item id of 0 means no selection.
    box.addItem ("Off / none", 1);
    if (host.lightingRoutes != nullptr)
    {
        int id = 2;
        for (const auto& route : host.lightingRoutes())
            box.addItem (route.second, id++);
    }
}

void IntermissionMusicContent::refreshStatus()
{
    const auto& player = controller.getPlayer();
    const auto& settings = controller.getSettings();
    const auto& playlist = controller.getPlaylist();
    const auto& queue = player.getQueue();
    const bool A = player.isActive(), F = player.isFadingOut(), T = player.isInTransition(), P = player.isPaused();
    const int S = getSelectedRow(), N = playlist.size();
    const bool sValid = juce::isPositiveAndBelow (S, N);
    const int current = controller.getPlayingPlaylistIndex();
    // Mirrors refusalWhilePlaying: while playing, a row can be edited only between transitions and
    // when it is not the playing one.
    const bool editable = A && ! F && ! T && sValid && S != current;

    startButton.setButtonText (F ? "Fading Out..." : A ? "Stop Intermission" : "Start Intermission");
    pauseButton.setButtonText (P ? "Resume" : "Pause");
    const bool talk = controller.isTalkOverOn();
    talkOverButton.setButtonText (talk ? "Talk Over ON" : "Talk Over");
    talkOverButton.setColour (juce::TextButton::buttonColourId, juce::Colour (talk ? 0xffb45309 : 0xff1f2937));

    // Queue indexes outside the queue count as original speed.
    const auto ratioAt = [&player, &queue] (int i)
    {
        return juce::isPositiveAndBelow (i, (int) queue.size()) ? player.getTempoRatio (i) : 1.0;
    };
    const int ci = player.getCurrentTrackIndex(), ni = player.getNextTrackIndex();
    const double currentRatio = A ? player.getCurrentDeck().tempoRatio : 1.0;

    juce::String currentText ("Current: -"), nextText ("Up Next: -");
    if (A && juce::isPositiveAndBelow (ci, (int) queue.size()))
    {
        const auto& e = queue[(size_t) ci];
        currentText = "Current: " + titleOf (e.title, e.path);
        if (const auto tempo = formatIntermissionTempo (player.getCurrentTrackBpm(), currentRatio); tempo.isNotEmpty())
            currentText << " | " << tempo;
    }
    if (A && juce::isPositiveAndBelow (ni, (int) queue.size()))
    {
        const auto& e = queue[(size_t) ni];
        nextText = "Up Next: " + titleOf (e.title, e.path);
        if (const auto tempo = formatIntermissionTempo (e.bpm, ratioAt (ni)); tempo.isNotEmpty())
            nextText << " | " << tempo;
        if (settings.tempoMatch)
        {
            // Compares the tempos actually heard: 120 BPM at 1.0 against 126 at 0.98 (123.48)
            // shows "gap 3.5 BPM"; an unknown tempo on either side shows no gap.
            const double a = player.getCurrentTrackBpm() * currentRatio, b = player.getNextTrackBpm() * ratioAt (ni);
            const double gap = a > 0.0 && b > 0.0 ? std::abs (a - b) : 0.0;
            if (gap > 0.05)
                nextText << " | gap " << juce::String (gap, 1) << " BPM";
        }
    }
    currentLabel.setText (currentText, juce::dontSendNotification);
    upNextLabel.setText (nextText, juce::dontSendNotification);

    double elapsed = 0.0, length = 0.0;
    if (A)
    {
        const auto& deck = player.getCurrentDeck();
        // Measured from the audible start, so a track trimmed by 5 s reads 0:00 where its sound
        // begins; the clamp keeps a position before the start at 0.
        elapsed = std::max (0.0, deck.getPosition() - deck.startOffsetSeconds);
        length = deck.playLengthSeconds;
    }
    elapsedLabel.setText (minutesAndSeconds (elapsed), juce::dontSendNotification);
    lengthLabel.setText (minutesAndSeconds (length), juce::dontSendNotification);
    // The slider is not moved under the user's drag.
    if (! positionDragging)
    {
        // A range of at least 1 s keeps the slider's range non-empty when no track plays.
        positionSlider.setRange (0.0, std::max (length, 1.0), 0.01);
        positionSlider.setValue (juce::jlimit (0.0, std::max (length, 1.0), elapsed), juce::dontSendNotification);
    }

    startButton.setEnabled (! F);
    pauseButton.setEnabled (A && ! F);
    talkOverButton.setEnabled (A && ! F);
    positionSlider.setEnabled (A && ! F && ! T && length > 0.0);
    previousButton.setEnabled (A && ! T && ! F && player.getHistoryCursor() >= 1);
    nextButton.setEnabled (A && ! F && ! T);
    if (showForm)
        return;

    tempoSummary.setText (! settings.tempoMatch ? juce::String ("Tempo Match: OFF - songs play at original speed")
                                                : "Tempo Match: ON" + juce::String (settings.tempoBridge ? " | Bridge: ON" : " | Bridge: OFF")
                                                      + " | +/-" + juce::String (settings.tempoStrengthPercent) + "% maximum",
                          juce::dontSendNotification);
    const bool analysing = controller.isAnalysisRunning();
    if (analysing)
    {
        // A Cancelling... text is kept until the analysis actually stops.
        if (analyseAllButton.getButtonText() != "Cancelling...")
            analyseAllButton.setButtonText ("Cancel Analysis " + juce::String (controller.getAnalysedCount()) + "/" + juce::String (controller.getAnalysisTotal()));
        if (analyseSelectedButton.getButtonText() != "Cancelling...")
            analyseSelectedButton.setButtonText ("Cancel Analysis");
    }
    else
    {
        analyseAllButton.setButtonText ("Analyse All");
        analyseSelectedButton.setButtonText ("Analyse Selected Track");
    }
    recordLightingButton.setButtonText (controller.isRecording() ? "Stop MIDI Recording" : "Record MIDI Lighting");

    stopButton.setEnabled (A && ! F);
    recordLightingButton.setEnabled (A && ! F);
    for (auto* b : { &importButton, &loadButton, &clearButton })
        b->setEnabled (! A);
    // While analysing, the analyse buttons stay enabled because they now cancel.
    analyseAllButton.setEnabled (analysing || ! A);
    analyseSelectedButton.setEnabled (analysing || (! A && sValid));
    deleteButton.setEnabled (sValid && (! A || editable));
    moveUpButton.setEnabled (sValid && S > 0 && (! A || editable));
    // S >= 0 and S < N - 1 already imply a valid row, so sValid is not tested.
    moveDownButton.setEnabled (S >= 0 && S < N - 1 && (! A || editable));
    playSelectedButton.setEnabled (! A && sValid);
    for (juce::Component* c : { (juce::Component*) &detectBpmButton, (juce::Component*) &bpmEditor, (juce::Component*) &gainSlider })
        c->setEnabled (! A && sValid);
    // Tapping works on the selected row, or, while playing, on the playing track when nothing
    // valid is selected.
    tapBpmButton.setEnabled (! F && ! T && (sValid || (A && juce::isPositiveAndBelow (current, N))));
    targetEditor.setEnabled (! A);
    skipSilenceToggle.setEnabled (! A);
    talkLevelSlider.setEnabled (! F);
    crossfadeToggle.setEnabled (! T);
    // The fade time applies only with Smooth Crossfade on, and neither changes mid-transition.
    fadeSlider.setEnabled (settings.crossfadeEnabled && ! T);
    tempoMatchToggle.setEnabled (! F && ! T);
    bridgeToggle.setEnabled (settings.tempoMatch && ! F && ! T);
    strengthBox.setEnabled (settings.tempoMatch && ! F && ! T);
}

void IntermissionMusicContent::timerCallback()
{
    refreshStatus();
    // Set on every tick as well, since edits elsewhere rename the playlist to Unsaved.
    playlistLabel.setText ("Playlist: " + controller.getSettings().name, juce::dontSendNotification);
    if (! showForm)
    {
        refreshTrackAnalysisText();
        playlistBox.repaint();
    }
}

void IntermissionMusicContent::applyGlobalAudio()
{
    if (refreshing)
        return;
    auto s = controller.getSettings();
    s.crossfadeEnabled = crossfadeToggle.getToggleState();
    s.crossfadeSeconds = fadeSlider.getValue();
    s.volumeDb = (float) volumeSlider.getValue();
    s.talkOverDuckDb = (float) talkLevelSlider.getValue();
    s.skipSilence = skipSilenceToggle.getToggleState();
    s.shuffle = shuffleToggle.getToggleState();
    s.tempoMatch = tempoMatchToggle.getToggleState();
    s.tempoBridge = bridgeToggle.getToggleState();
    // Id 0 means nothing is selected, and then the stored strength is kept.
    if (strengthBox.getSelectedId() > 0)
        s.tempoStrengthPercent = strengthBox.getSelectedId();
    controller.setSettings (s, now());
    refreshStatus();   // the fade time follows Smooth Crossfade
}

void IntermissionMusicContent::applyTargetLufs()
{
    if (refreshing)
        return;
    noteApplied (targetEditor);
    // An empty field leaves the target as it was.
    if (targetEditor.getText().trim().isEmpty())
        return;
    controller.setTargetLufs ((float) readLenientDouble (targetEditor.getText().trim()), now());
    playlistBox.repaint();
    refreshSelectedTrackPanel();
}

void IntermissionMusicContent::startSelected()
{
    const int row = getSelectedRow();
    // An out-of-range selection starts nothing.
    if (juce::isPositiveAndBelow (row, controller.getPlaylist().size()))
        controller.startIntermission (row);
}

void IntermissionMusicContent::previous()
{
    controller.skipToPreviousTrack();
}

void IntermissionMusicContent::seekFromSlider()
{
    positionDragging = false;
    // A value measured on a track that has given way to the next one is not applied to it.
    if (controller.getPlayer().getCurrentTrackIndex() == dragTrack)
        controller.seekCurrentTrack (positionSlider.getValue());
    // -1 marks that no drag is in progress.
    dragTrack = -1;
}
