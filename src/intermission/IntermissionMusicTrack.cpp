/*
 * Builds the BPM and loudness status strings for a track and runs the editor panel for the
 * selected track. The panel loads the track's tempo, gain and lighting cue into its controls,
 * reads a cue row back, and sends typed, dragged or tapped values to the controller. A refreshing
 * flag is raised whenever the panel writes its own controls, and the apply methods return at once
 * while it is set. loadEditor records each loaded text in appliedText, and flushPendingEdits
 * pushes editors that still have pending text before the panel changes track. panelTrackId decides
 * which track edits land on, and tapTrackId ties the tap series to one track.
 */
#include "intermission/IntermissionMusicWindow.h"

#include "common/TextNumbers.h"

// The selected track's panel (tempo, loudness, its lighting cue), the global cue rows and Tap BPM.

juce::String intermissionBpmStatusText (const IntermissionTrack* t)
{
    if (t == nullptr)
        return "Select a track to detect, tap or enter its BPM.";
    // Detecting is tested before any stored BPM, so this message is shown whenever the state is
    // detecting, whatever bpm holds.
    if (t->bpmState == IntermissionTempoState::detecting)
        return "Analysing BPM in the background...";
    if (t->bpm > 0.0 && t->bpmSource == IntermissionTempoSource::detected)
    {
        const double c = t->bpmConfidence;
        // Negative confidence, or confidence clamped to 1 that is under 0.2, reads Low; under 0.55
        // reads Medium; anything else reads High. For example, 0.4 gives Medium and 1.3 gives
        // High.
        const auto certainty = c < 0.0 || std::min (c, 1.0) < 0.2 ? "Low" : c < 0.55 ? "Medium" : "High";
        return juce::String ("Auto-detected | beat certainty ") + certainty + " | Tap or type to confirm.";
    }
    // A user BPM counts as confirmed only at confidence 0.99 or more; below that it is shown as a
    // tap estimate that is still settling.
    if (t->bpm > 0.0 && t->bpmSource == IntermissionTempoSource::user)
        return t->bpmConfidence >= 0.99 ? "Tap/Manual BPM confirmed | used when Tempo Match is enabled."
                                        : "Tap estimate | keep tapping to settle or type to confirm.";
    if (t->bpmState == IntermissionTempoState::failed)
        return "Automatic detection could not find a reliable beat | use Tap BPM.";
    return "BPM is detected after import | Tap BPM or type a value to override.";
}

juce::String intermissionAnalysisText (const IntermissionTrack* t)
{
    if (t == nullptr)
        return "Select a track to view LUFS, peak and detected silence.";
    if (t->analysisState == IntermissionAnalysisState::analysing)
        return "Analysing LUFS, peak and start/end silence...";
    if (t->hasMeasuredLUFS)
        return "Measured " + juce::String (t->measuredLUFS, 1) + " LUFS | gain " + (t->trackGainDb >= 0.0f ? "+" : "")
               + juce::String (t->trackGainDb, 1) + " dB | peak " + juce::String (t->peakDb, 1) + " dBFS\n"
               + "Silence: start " + juce::String (std::max (t->audibleStartSeconds, 0.0), 2) + " sec | end "
               + juce::String (std::max (t->sourceDurationSeconds - t->audibleEndSeconds, 0.0), 2) + " sec";
    if (t->analysisState == IntermissionAnalysisState::failed)
        return "Audio analysis failed. Use Analyse Selected Track or Analyse All.";
    return "Not analysed yet.";
}

// Sends each editor's pending text through its own onTextChange handler. refreshing is cleared for
// the duration because every apply method returns while it is set, and this can be called during a
// refresh; the previous value is restored afterwards. Does nothing in form mode, where the
// playlist editor is not built.
void IntermissionMusicContent::flushPendingEdits()
{
    if (showForm)
        return;
    const bool was = refreshing;
    refreshing = false;
    for (auto* editor : { &targetEditor, &bpmEditor, &trackCueRow.numberEditor, &trackCueRow.valueEditor, &startCueRow.numberEditor,
                          &startCueRow.valueEditor, &stopCueRow.numberEditor, &stopCueRow.valueEditor })
        if (appliedText.count (editor) > 0 && isPending (*editor) && editor->onTextChange != nullptr)
            editor->onTextChange();
    refreshing = was;
}

void IntermissionMusicContent::loadEditor (juce::TextEditor& editor, const juce::String& text)
{
    // false suppresses the change message, and appliedText keeps the loaded text per editor, which
    // flushPendingEdits requires before it flushes that editor.
    editor.setText (text, false);
    appliedText[&editor] = text;
}

const IntermissionTrack* IntermissionMusicContent::panelTrack() const
{
    // The track is looked up by id on each call, so edits follow it after reordering. An empty id,
    // or a track no longer in the playlist, yields nullptr, and the apply methods then write
    // nothing.
    const int index = panelTrackId.isNotEmpty() ? controller.findTrackById (panelTrackId) : -1;
    return index >= 0 ? &controller.getPlaylist().getReference (index) : nullptr;
}

void IntermissionMusicContent::refreshSelectedTrackPanel()
{
    if (showForm)
        return;
    // Pending text is flushed before panelTrackId moves to the new selection, because the apply
    // methods target panelTrack(); flushing later would write the old track's typed values onto
    // the new track.
    flushPendingEdits();
    const auto* t = selectedTrack();
    const auto previousPanelTrackId = panelTrackId;
    panelTrackId = t != nullptr ? t->id : juce::String();
    // A tap series never carries over to another track.
    if (t == nullptr || t->id != tapTrackId)
    {
        tapTempo.reset();
        tapTrackId.clear();
    }

    const bool was = refreshing;
    refreshing = true;
    if (t != nullptr)
    {
        // The field being typed into is not rewritten under the caret by a refresh.
        if (! (bpmEditor.hasKeyboardFocus (true) && t->id == previousPanelTrackId))
            loadEditor (bpmEditor, t->bpm > 0.0 ? juce::String (t->bpm, 1) : juce::String());
        // dontSendNotification and the raised refreshing flag keep applyGain and the cue handlers
        // from echoing these loaded values back to the controller.
        gainSlider.setValue (t->trackGainDb, juce::dontSendNotification);
        loadCueEditorRow (t->cue, trackCueRow);
    }
    else
    {
        loadEditor (bpmEditor, {});
        gainSlider.setValue (0.0, juce::dontSendNotification);
        // Id 1 is the id loadCueEditorRow uses for an empty route and, in the type box, the Off
        // item; the number and value defaults are 0 and 127.
        trackCueRow.routeBox.setSelectedId (1, juce::dontSendNotification);
        trackCueRow.typeBox.setSelectedId (1, juce::dontSendNotification);
        loadEditor (trackCueRow.numberEditor, "0");
        loadEditor (trackCueRow.valueEditor, "127");
    }
    refreshing = was;
    refreshBpmStatusText();
    refreshTrackAnalysisText();
}

void IntermissionMusicContent::refreshBpmStatusText()
{
    if (! showForm)
        bpmStatusLabel.setText (intermissionBpmStatusText (selectedTrack()), juce::dontSendNotification);
}

void IntermissionMusicContent::refreshTrackAnalysisText()
{
    if (! showForm)
        analysisLabel.setText (intermissionAnalysisText (selectedTrack()), juce::dontSendNotification);
}

void IntermissionMusicContent::loadCueEditorRow (const IntermissionCue& cue, CueRow& row)
{
    const bool was = refreshing;
    refreshing = true;
    const int index = lightingRouteIds.indexOf (cue.route);
    // Route ids start at 2, and id 1 stands for an empty or unknown route. With lightingRouteIds
    // {A, B}, route B has index 1 and gets id 3; readCueEditorRow reverses this, so 3 - 2 = 1
    // gives B and id 1 gives -1, an empty route.
    row.routeBox.setSelectedId (cue.route.isNotEmpty() && index >= 0 ? index + 2 : 1, juce::dontSendNotification);
    // Type ids are the cue type plus one, clamped to the four items; readCueEditorRow subtracts
    // one and clamps to 0..3.
    row.typeBox.setSelectedId (juce::jlimit (1, 4, (int) cue.type + 1), juce::dontSendNotification);
    loadEditor (row.numberEditor, juce::String (cue.number));
    loadEditor (row.valueEditor, juce::String (cue.value));
    refreshing = was;
}

IntermissionCue IntermissionMusicContent::readCueEditorRow (const CueRow& row) const
{
    IntermissionCue cue;
    const int routeIndex = row.routeBox.getSelectedId() - 2;
    cue.route = juce::isPositiveAndBelow (routeIndex, lightingRouteIds.size()) ? lightingRouteIds[routeIndex] : juce::String();
    cue.type = static_cast<LightingRouteMessage> (juce::jlimit (0, 3, row.typeBox.getSelectedId() - 1));
    // Number and value are clamped to 0..127 whatever was typed; the editors accept up to three
    // digits, so 300 is stored as 127.
    cue.number = juce::jlimit (0, 127, readLenientInt (row.numberEditor.getText()));
    cue.value = juce::jlimit (0, 127, readLenientInt (row.valueEditor.getText()));
    return cue;
}

void IntermissionMusicContent::applySelectedTrackCueRow()
{
    if (refreshing)
        return;
    // Both editors go through noteApplied because the whole row is read and written at once,
    // whichever field changed.
    noteApplied (trackCueRow.numberEditor);
    noteApplied (trackCueRow.valueEditor);
    if (const auto* t = panelTrack())
    {
        controller.setTrackCue (t->id, readCueEditorRow (trackCueRow), now());
        playlistBox.repaint();
    }
}

void IntermissionMusicContent::applyGlobalCueRow (bool startCue)
{
    if (refreshing)
        return;
    auto& row = startCue ? startCueRow : stopCueRow;
    noteApplied (row.numberEditor);
    noteApplied (row.valueEditor);
    // The settings are copied, only the chosen cue is replaced, and the whole set is written back
    // with the current time.
    auto s = controller.getSettings();
    (startCue ? s.startCue : s.stopCue) = readCueEditorRow (startCue ? startCueRow : stopCueRow);
    controller.setSettings (s, now());
    playlistBox.repaint();
}

void IntermissionMusicContent::applyTypedBpm()
{
    if (refreshing)
        return;
    noteApplied (bpmEditor);
    if (const auto* t = panelTrack())
    {
        // The typed text is parsed leniently and sent for the panel track; the status line is
        // refreshed because its wording depends on the BPM source.
        controller.setTrackBpm (t->id, readLenientDouble (bpmEditor.getText()), now());
        playlistBox.repaint();
        refreshBpmStatusText();
    }
}

void IntermissionMusicContent::applyGain()
{
    if (refreshing)
        return;
    if (const auto* t = panelTrack())
    {
        // The analysis text is refreshed because it prints the track gain.
        controller.setTrackGain (t->id, (float) gainSlider.getValue(), now());
        playlistBox.repaint();
        refreshTrackAnalysisText();
    }
}

void IntermissionMusicContent::tapBpm()
{
    if (showForm)
        return;
    // row starts from the list selection. While music is active, it is replaced by the playing
    // index, and an index outside the playlist ends the tap at the range check below.
    int row = getSelectedRow();
    // While the music plays the taps follow the track that plays.
    if (controller.isActive())
    {
        row = controller.getPlayingPlaylistIndex();
        if (juce::isPositiveAndBelow (row, controller.getPlaylist().size()) && playlistBox.getSelectedRow (0) != row)
        {
            // selectRow triggers selectedRowsChanged and a panel refresh that can reset the tap
            // series, so the series and its track id are copied first.
            const auto keptId = tapTrackId;
            const auto keptTaps = tapTempo;
            playlistBox.selectRow (row);
            // Selecting the row it already tapped on must not drop the series.
            if (controller.getPlaylist().getReference (row).id == keptId)
            {
                tapTempo = keptTaps;
                tapTrackId = keptId;
            }
        }
    }
    const auto& playlist = controller.getPlaylist();
    if (! juce::isPositiveAndBelow (row, playlist.size()))
        return;
    const auto id = playlist.getReference (row).id;
    if (id != tapTrackId)
    {
        tapTempo.reset();
        tapTrackId = id;
    }

    // host.tapClock, when set, supplies the tap time in milliseconds; otherwise the
    // high-resolution millisecond counter is used.
    const double nowMs = host.tapClock != nullptr ? host.tapClock() : juce::Time::getMillisecondCounterHiRes();
    const auto estimate = tapTempo.tap (nowMs);
    // The status text is shown even before the estimate has a BPM, so the first taps still give
    // feedback.
    if (const auto status = estimate.statusText(); status.isNotEmpty())
        bpmStatusLabel.setText (status, juce::dontSendNotification);
    if (! estimate.hasBpm)
        return;

    // Once the estimate has a BPM, it is sent to the controller for this track together with its
    // confidence.
    controller.setTappedBpm (id, estimate.bpm, estimate.confidence(), now());
    const bool was = refreshing;
    refreshing = true;
    // The editor is loaded under refreshing, so the tapped value is recorded in appliedText and is
    // not sent back through applyTypedBpm.
    loadEditor (bpmEditor, juce::String (estimate.bpm, 1));
    refreshing = was;
    playlistBox.repaint();
}
