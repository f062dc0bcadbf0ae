/*
 * Both the main screen's notes panel and the performer's floating lyrics window present a song's
 * notes. This code decides which song each one shows, when they scroll, and how per-song settings
 * reach the setlist through editSong. Every step reads a fresh ShowState through showState(). The
 * panel's own controls always edit the selected row. The drawers' settings go through targetRow,
 * so they edit the playing song when there is one. updateLyricsPresentation is the central step:
 * it clears hide and swap choices when the playing row changes, lets presentVideoPart dock or
 * undock the video, then creates, fills, places and scrolls the lyrics window.
 */
#include "lyrics/PresentationController.h"

#include "common/Hooks.h"
#include "lyrics/LyricsScroll.h"
#include "lyrics/PresentationPlacement.h"

// The song notes on the main screen and the performer's lyrics window: what they show of the
// songs, how they scroll, and the per-song settings that the panel and the drawers change.

int PresentationController::targetRow (const ShowState& state) const
{
    // The playing song wins over the selected one because song() returns null for -1 or an empty
    // row. For example, playing -1 and selected 3 gives 3.
    if (song (state.playingRow) != nullptr)
        return state.playingRow;
    if (song (state.selectedRow) != nullptr)
        return state.selectedRow;
    return -1;
}

bool PresentationController::editSong (int row, bool save, const std::function<void (PlaylistItem&)>& change)
{
    // The change is applied only when the row holds a song and editSongAt is set. Otherwise the
    // result is false, so callers skip refreshing their controls.
    return song (row) != nullptr && editSongAt != nullptr && editSongAt (row, save, change);
}

//==============================================================================
// The main screen's panel
void PresentationController::loadSongNotesEditor()
{
    if (notesPanel != nullptr)
        notesPanel->loadNotes (song (showState().selectedRow), showState().showMode);
}

void PresentationController::updateSongNotesPanel()
{
    if (notesPanel == nullptr)
        return;
    const auto state = showState();
    // Moving video lies beneath the panel only while a video song is active and its video is still
    // docked on the main screen.
    notesPanel->setMovingPictureBeneath (state.songActive && state.songIsVideo && ! videoUndocked);
    notesPanel->showSong (song (state.selectedRow), state.showMode, songNotesShown);
}

void PresentationController::resetSongNotesScroll()
{
    if (notesPanel != nullptr)
        notesPanel->resetScroll();
}

void PresentationController::updateLyricsAutoScroll()
{
    // Each timer tick does nothing unless the notes are shown and both the panel and its editor
    // are visible.
    if (notesPanel == nullptr || ! songNotesShown || ! notesPanel->isVisible() || ! notesPanel->songNotesEditor.isVisible())
        return;
    const auto state = showState();
    // The backdrop is set before the early returns, so it follows the video even while paused or
    // outside Show Mode.
    notesPanel->setMovingPictureBeneath (state.songActive && state.songIsVideo && ! videoUndocked);
    // Scrolling needs a playing, unpaused song with a positive length. It also needs the selected
    // row to be the playing row, since the panel shows the selected song.
    if (! state.showMode || ! state.songActive || state.paused || state.lengthSeconds <= 0.0
        || state.selectedRow != state.playingRow)
        return;
    const auto* item = song (state.selectedRow);
    if (item == nullptr || ! item->lyricsScrollEnabled)
        return;
    // The scroll offset comes from applyLyricsScroll, using the playhead, the song length, and the
    // song's own delay and speed.
    applyLyricsScroll (notesPanel->songNotesEditor, state.positionSeconds, state.lengthSeconds,
                       item->lyricsScrollDelaySeconds, item->lyricsScrollSpeedPercent);
}

void PresentationController::songNotesEdited (const juce::String& text)
{
    // Notes typed in the panel are saved at once, with save set to true.
    editSong (showState().selectedRow, true, [&text] (PlaylistItem& item) { item.notes = text; });
}

void PresentationController::panelAutoScrollToggled (bool on)
{
    // The scroll goes back to the top only when the setting was actually stored, so a new
    // auto-scroll state starts from the first line.
    if (editSong (showState().selectedRow, true, [on] (PlaylistItem& item) { item.lyricsScrollEnabled = on; }))
        resetSongNotesScroll();
}

void PresentationController::panelScrollSpeedChanged (int percent)
{
    // The percent is clamped before it is stored, so the setlist never holds an out-of-range
    // speed.
    editSong (showState().selectedRow, true,
              [percent] (PlaylistItem& item) { item.lyricsScrollSpeedPercent = clampLyricsScrollSpeed (percent); });
}

void PresentationController::panelScrollDelayChanged (int seconds)
{
    editSong (showState().selectedRow, true,
              [seconds] (PlaylistItem& item) { item.lyricsScrollDelaySeconds = clampLyricsScrollDelay (seconds); });
}

void PresentationController::panelTextSizeChanged (int percent)
{
    const auto state = showState();
    if (editSong (state.selectedRow, true, [percent] (PlaylistItem& item) { item.lyricsTextSizePercent = clampLyricsTextSize (percent); }))
    {
        // The font size is read back from the song after the edit, so the panel applies the
        // clamped value rather than the raw percent.
        if (notesPanel != nullptr)
            notesPanel->applyNotesFont (song (state.selectedRow)->lyricsTextSizePercent, state.showMode);
        resetSongNotesScroll();
    }
}

//==============================================================================
// The performer's settings
void PresentationController::setLyricsScrollSpeed (int percent, bool save)
{
    const auto state = showState();
    // The performer's settings target the playing song first. For example, with row 2 playing and
    // row 5 selected, row 2 is edited and the panel's slider stays as it is, because the panel
    // shows row 5.
    const int row = targetRow (state);
    if (! editSong (row, save, [percent] (PlaylistItem& item) { item.lyricsScrollSpeedPercent = clampLyricsScrollSpeed (percent); }))
        return;
    if (row == state.selectedRow && notesPanel != nullptr)
        notesPanel->scrollSpeedSlider.setValue (song (row)->lyricsScrollSpeedPercent, juce::dontSendNotification);
}

void PresentationController::setLyricsScrollDelay (int seconds, bool save)
{
    const auto state = showState();
    const int row = targetRow (state);
    if (! editSong (row, save, [seconds] (PlaylistItem& item) { item.lyricsScrollDelaySeconds = clampLyricsScrollDelay (seconds); }))
        return;
    if (row == state.selectedRow && notesPanel != nullptr)
        notesPanel->scrollDelaySlider.setValue (song (row)->lyricsScrollDelaySeconds, juce::dontSendNotification);
}

void PresentationController::setLyricsTextSize (int percent, bool save)
{
    const auto state = showState();
    const int row = targetRow (state);
    if (! editSong (row, save, [percent] (PlaylistItem& item) { item.lyricsTextSizePercent = clampLyricsTextSize (percent); }))
        return;
    if (row == state.selectedRow && notesPanel != nullptr)
        notesPanel->notesTextSizeSlider.setValue (song (row)->lyricsTextSizePercent, juce::dontSendNotification);
    // The window's font follows at once, also while paused.
    updateLyricsPresentation();
}

void PresentationController::setLyricsAutoScroll (bool on)
{
    const auto state = showState();
    const int row = targetRow (state);
    // A toggle is one gesture, so it is always saved, unlike the sliders.
    if (! editSong (row, true, [on] (PlaylistItem& item) { item.lyricsScrollEnabled = on; }))
        return;
    if (row == state.selectedRow && notesPanel != nullptr)
        notesPanel->autoScrollToggle.setToggleState (on, juce::dontSendNotification);
    // Both views return to the top, so the new auto-scroll choice applies from the song's
    // beginning.
    resetLyricsToTop();
}

void PresentationController::resetLyricsToTop()
{
    resetSongNotesScroll();
    if (floatingLyricsWindow != nullptr)
        floatingLyricsWindow->resetScroll();
}

//==============================================================================
// The lyrics window
bool PresentationController::shouldPresentLyricsOverMainWindow() const
{
    const auto state = showState();
    const auto* item = song (state.playingRow);
    // These are the same conditions that updateLyricsPresentation uses for its notes check,
    // limited to a single display.
    return numDisplays() <= 1 && state.showMode && state.songActive && lyricsPresentationMode != PresentationMode::disabled && item != nullptr
           && item->notes.containsNonWhitespaceChars();
}

float PresentationController::lyricsFontHeight (const ShowState& state, const PlaylistItem& item) const
{
    const auto displays = displayList->getDisplays();
    const int index = choosePresentationDisplay (displays.size(), lyricsOutputDisplayIndex);
    // When choosePresentationDisplay yields a negative index, the main screen's height stands in
    // for the display's height.
    const int height = index >= 0 ? displays.getReference (index).totalArea.getHeight() : state.mainScreenHeight;
    return lyricsWindowFontHeight (item.lyricsTextSizePercent, height);
}

void PresentationController::presentVideoPart (const ShowState& state, bool videoActive, bool lyricsHere)
{
    // Outside Show Mode the video is neither docked nor undocked here.
    if (! state.showMode)
        return;
    if (videoActive && videoPresentationMode != PresentationMode::disabled)
    {
        if (! videoUndocked)
            undockVideo();
        // undockVideo may leave no floating window, so placement stops here in that case.
        if (floatingVideoWindow == nullptr)
            return;
        // When the lyrics own the single display, the video stays undocked but its window is
        // hidden.
        if (lyricsHere)
            floatingVideoWindow->setVisible (false);
        else if (! floatingVideoWindow->isVisible() || videoPresentationMode == PresentationMode::half)
            placeFloatingVideoWindow();
    }
    else if (! videoActive && videoUndocked)
    {
        // Once no video song is active, an undocked video returns to the main screen.
        dockVideo();
    }
}

void PresentationController::updateLyricsPresentation()
{
    const auto state = showState();
    const int n = numDisplays();
    const bool videoActive = state.songActive && state.songIsVideo && videoComponent != nullptr;

    // A new playing row drops the last song's choices: the swap preference and the hidden state.
    // For example, moving from row 4 to row 5 shows a hidden presentation again and refreshes the
    // video button.
    if (state.playingRow != lastPresentedRow)
    {
        lastPresentedRow = state.playingRow;
        singleDisplayPrefersVideo = false;
        clearHidden();
        videoButtonChanged();
    }

    const auto* item = song (state.playingRow);
    const bool hasNotes = state.showMode && state.songActive && lyricsPresentationMode != PresentationMode::disabled && item != nullptr
                          && item->notes.containsNonWhitespaceChars();

    // Hiding only applies on a single display. With more displays the windows keep presenting.
    if (n <= 1 && presentationHidden)
    {
        if (floatingLyricsWindow != nullptr)
            floatingLyricsWindow->setVisible (false);
        if (floatingVideoWindow != nullptr)
            floatingVideoWindow->setVisible (false);
        videoButtonChanged();
        return;
    }

    // The lyrics own a single display unless the performer swapped it to the video.
    const bool lyricsHere = n <= 1 && hasNotes && ! singleDisplayPrefersVideo;
    presentVideoPart (state, videoActive, lyricsHere);

    // The lyrics window is hidden when there are no notes to present, or when the video holds the
    // single display.
    if ((n <= 1 && singleDisplayPrefersVideo && videoActive) || ! hasNotes)
    {
        if (floatingLyricsWindow != nullptr)
            floatingLyricsWindow->setVisible (false);
        return;
    }

    // This is computed before the window is made, so a newly created window is always placed.
    const bool needsPlacing = floatingLyricsWindow == nullptr || ! floatingLyricsWindow->isVisible()
                              || lyricsPresentationMode == PresentationMode::half;
    if (floatingLyricsWindow == nullptr)
    {
        floatingLyricsWindow = std::make_unique<FloatingLyricsWindow>();
        // A new window's drawer is wired once, when the window is created.
        wireDrawer (floatingLyricsWindow->getDrawer());
    }

    // item cannot be null here because hasNotes required it. present reports whether the text
    // changed, and new words start at the top.
    const bool textChanged = floatingLyricsWindow->present (item->notes, lyricsFontHeight (state, *item));
    if (textChanged)
        floatingLyricsWindow->resetScroll();
    if (needsPlacing)
        placeFloatingLyricsWindow();

    // Without auto-scroll, a window that was just shown or re-placed starts at the top. A window
    // already on screen keeps the performer's own scroll.
    if (item->lyricsScrollEnabled)
        floatingLyricsWindow->updateAutoScroll (state.positionSeconds, state.lengthSeconds, item->lyricsScrollDelaySeconds,
                                                item->lyricsScrollSpeedPercent);
    else if (needsPlacing)
        floatingLyricsWindow->resetScroll();
}

void PresentationController::placeFloatingLyricsWindow()
{
    if (floatingLyricsWindow == nullptr)
        return;

    // A display change after the song stopped (or while it is hidden or swapped for the
    // video) must not bring back a window with the last song's words: a hidden window is
    // only shown while it has notes to present.
    if (! floatingLyricsWindow->isVisible() && lyricsPresentationMode != PresentationMode::disabled)
    {
        const auto state = showState();
        const auto* item = song (state.playingRow);
        const bool single = numDisplays() <= 1;
        const bool videoActive = state.songActive && state.songIsVideo && videoComponent != nullptr;
        const bool wanted = state.showMode && state.songActive && item != nullptr && item->notes.containsNonWhitespaceChars()
                            && ! (single && presentationHidden) && ! (single && singleDisplayPrefersVideo && videoActive);
        if (! wanted)
            return;
    }
    // A visible window, or any window while the mode is Disabled, goes straight to placement.
    placePresentationWindow (*floatingLyricsWindow, displayList->getDisplays(), lyricsOutputDisplayIndex, lyricsPresentationMode);
}

//==============================================================================
// The performer's drawers
PerformanceControlDrawer::State PresentationController::drawerState (PerformanceControlDrawer::Kind kind) const
{
    const auto state = showState();
    const bool lyricsKind = kind == PerformanceControlDrawer::Kind::lyrics;
    PerformanceControlDrawer::State s;
    s.showMode = state.showMode;
    // Playing and paused never hold together, and both are false when no song is active.
    s.playing = state.songActive && ! state.paused;
    s.paused = state.songActive && state.paused;
    s.numDisplays = numDisplays();
    // Each drawer reports its own output's mode.
    s.presentationOn = (lyricsKind ? lyricsPresentationMode : videoPresentationMode) != PresentationMode::disabled;
    s.positionSeconds = state.positionSeconds;
    s.lengthSeconds = state.lengthSeconds;
    s.startSeconds = state.startSeconds;
    s.endSeconds = state.endSeconds;
    s.tempoRatio = state.tempoRatio;
    s.liveExtendText = state.liveExtendText;
    // Each drawer offers the other presentation: the lyrics drawer offers the video, and the video
    // drawer offers the lyrics.
    s.swapOffered = lyricsKind ? shouldPresentVideoOverMainWindow() : shouldPresentLyricsOverMainWindow();
    // Sections come from the playing song. The scroll settings come from targetRow, so they may
    // come from the selected song when nothing plays.
    if (const auto* playing = song (state.playingRow))
        for (const auto& section : playing->sections)
            s.sections.add ({ section.timeSeconds, section.liveExtend });
    if (const auto* target = song (targetRow (state)))
    {
        s.hasTargetSong = true;
        s.autoScroll = target->lyricsScrollEnabled;
        s.speedPercent = target->lyricsScrollSpeedPercent;
        s.delaySeconds = target->lyricsScrollDelaySeconds;
        s.sizePercent = target->lyricsTextSizePercent;
    }
    return s;
}

void PresentationController::swapFromDrawer (PerformanceControlDrawer::Kind kind)
{
    if (kind == PerformanceControlDrawer::Kind::lyrics)
    {
        // The lyrics drawer's swap hands the single display to the video.
        if (! shouldPresentVideoOverMainWindow())
            return;
        singleDisplayPrefersVideo = true;
        if (floatingLyricsWindow != nullptr)
            floatingLyricsWindow->setVisible (false);
        if (floatingVideoWindow != nullptr)
        {
            placeFloatingVideoWindow();
            showWindowAtFront (*floatingVideoWindow);
        }
        return;
    }

    // The video drawer's swap gives the display back to the lyrics. updateLyricsPresentation then
    // shows and places the lyrics window.
    if (! shouldPresentLyricsOverMainWindow())
        return;
    singleDisplayPrefersVideo = false;
    updateLyricsPresentation();
    if (floatingLyricsWindow != nullptr && floatingLyricsWindow->isVisible())
        floatingLyricsWindow->toFront (false);
}

void PresentationController::wireDrawer (PerformanceControlDrawer& drawer)
{
    const auto kind = drawer.getKind();
    // The drawer's kind is captured, so each drawer reads its own state and acts on its own
    // presentation.
    drawer.readState = [this, kind] { return drawerState (kind); };
    auto& a = drawer.actions;
    a.play = [this] { callIfSet (pressPlay); };
    a.pause = [this] { callIfSet (pressPause); };
    a.stop = [this] { callIfSet (pressStop); };
    a.liveExtend = [this] { callIfSet (pressLiveExtend); };
    a.swap = [this, kind] { swapFromDrawer (kind); };
    // Hide tells hidePresentation which output the drawer belongs to.
    a.hide = [this, kind] { hidePresentation (kind == PerformanceControlDrawer::Kind::video); };
    a.top = [this] { resetLyricsToTop(); };
    a.autoScroll = [this] (bool on) { setLyricsAutoScroll (on); };
    a.speed = [this] (int v, bool save) { setLyricsScrollSpeed (v, save); };
    a.delay = [this] (int v, bool save) { setLyricsScrollDelay (v, save); };
    a.size = [this] (int v, bool save) { setLyricsTextSize (v, save); };
    // The buttons are refreshed once the actions are in place.
    drawer.updateButtonStates();
}

//==============================================================================
// Find Lyrics
void PresentationController::openLyricsSearch()
{
    const auto* item = song (showState().selectedRow);
    // Without a selected song, no dialog opens.
    if (item == nullptr)
        return;
    // Only one dialog exists at a time, so an earlier one is closed first.
    closeLyricsSearch();

    const auto names = LyricsSearch::splitDisplayName (item->getDisplayName());
    // The song's identity is captured rather than its row, so found lyrics reach that song even if
    // the rows move while the search runs.
    const auto identity = item->identity.get();
    auto content = std::make_unique<LyricsFinderContent> (names.title, names.artist,
                                                          [this, identity] (const juce::String& text) { applyFoundLyrics (identity, text); },
                                                          makeLyricsFetcher(), lyricsServiceAddress());
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (content.release());
    options.dialogTitle = "Find Lyrics";
    options.dialogBackgroundColour = juce::Colour (0xff111827);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    // The SafePointer turns null once the dialog deletes itself on dismissal.
    lyricsSearchDialog = options.launchAsync();
}

LyricsFinderContent* PresentationController::getLyricsFinder() const
{
    // The result is null when no dialog is open, or when its content is not a lyrics finder.
    return lyricsSearchDialog != nullptr ? dynamic_cast<LyricsFinderContent*> (lyricsSearchDialog->getContentComponent()) : nullptr;
}

void PresentationController::closeLyricsSearch()
{
    // The dialog owns its content; deleting it cancels a search under way.
    if (auto* dialog = lyricsSearchDialog.getComponent())
        delete dialog;
    lyricsSearchDialog = nullptr;
}

void PresentationController::applyFoundLyrics (juce::uint64 songIdentity, const juce::String& text)
{
    // Saved like any other notes edit, so that the loaded saved setlist keeps the lyrics too.
    const int row = rowOfSong != nullptr ? rowOfSong (songIdentity) : -1;
    // The row is -1 when rowOfSong is unset or the song is gone. editSong then returns false and
    // nothing changes.
    if (! editSong (row, true, [&text] (PlaylistItem& item) { item.notes = text; }))
        return;
    // The panel reloads only when the edited song is the one it shows.
    if (row == showState().selectedRow)
    {
        loadSongNotesEditor();
        updateSongNotesPanel();
        resetSongNotesScroll();
    }
}
