/*
 * Edits one song's START, END and section markers over its waveform, in a dialog opened from the
 * host. The song is held by identity, and its row is looked up again on each use. Marker changes
 * go through the host's StartEndEditor, then host.markersEdited is called and refreshControls
 * rebuilds the section list and status texts. A 15 Hz timer starts one waveform source per tick,
 * either as an AudioThumbnail or as a TimelineService extraction. The same timer moves the cursor
 * with playback and repaints while sources load. Mouse presses pick one drag mode (START, END, a
 * section or the cursor), and the release either stores the marker or seeks.
 */
#include "timeline/SongTimelineWindow.h"
#include "common/Hooks.h"
#include "song/PlaybackTimes.h"
#include "song/MarkerRules.h"

namespace
{
const juce::Colour background (0xff0d131a), areaFill (0xff111a23), areaOutline (0xff2b3947), accent (0xff49b6ff),
    dimText (0xffaeb9c4), gridText (0xff9ca8b4), noteText (0xff77828d), startColour (0xff34d399), endColour (0xffffb020),
    cursorColour (0xfff4f4f5), activeTab (0xff174b6b), idleTab (0xff202936);

// nearPixels is how close a press must come to a marker's x to grab it. trimGrabTop is the band at
// the top of the waveform where START and END win over sections.
constexpr int nearPixels = 14, trimGrabTop = 34;

juce::String minutesSeconds (double seconds) { return PlaybackTimes::formatMinutesSeconds (seconds); }


// The label's 60 px box is centred on x but clamped to stay 2 px inside the area. For example, a
// marker 20 px from the right edge gets a box starting at right - 62.
void drawMarker (juce::Graphics& g, juce::Rectangle<int> area, int x, juce::Colour colour, const juce::String& label)
{
    g.setColour (colour);
    g.fillRect (x - 2, area.getY(), 4, area.getHeight());
    juce::Path tip;
    tip.addTriangle ((float) x - 9.0f, (float) area.getY(), (float) x + 9.0f, (float) area.getY(), (float) x, (float) area.getY() + 13.0f);
    g.fillPath (tip);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawText (label, juce::jlimit (area.getX() + 2, area.getRight() - 62, x - 30), area.getY() + 13, 60, 18,
                juce::Justification::centred, false);
}
} // namespace

juce::Point<int> SongTimelineWindow::sizeFor (juce::Rectangle<int> userArea)
{
    // Without a display area the size falls back to 1180 × 720.
    if (userArea.isEmpty())
        return { 1180, 720 };
    // The size is the user area less 48 × 72, clamped to 680..1280 by 560..820. For example, a
    // 1920 × 1040 area gives 1280 × 820.
    return { std::max (680, std::min (1280, userArea.getWidth() - 48)), std::max (560, std::min (820, userArea.getHeight() - 72)) };
}

SongTimelineWindow::SongTimelineWindow (SongTimelineHost hostToUse, int row, bool sectionsModeToShow)
    : host (std::move (hostToUse)), sectionsMode (sectionsModeToShow)
{
    jassert (host.setlist != nullptr && host.editor != nullptr && host.timeline != nullptr);
    const auto& songs = host.setlist->getItems();
    // For an invalid row, identity is not set here, so getRow and song() report no song and most
    // methods return early.
    if (juce::isPositiveAndBelow (row, songs.size()))
        identity = songs.getReference (row).identity.get();

    auto setUp = [this] (juce::Label& label, float size, bool bold, juce::Colour colour, juce::Justification j)
    {
        label.setFont (juce::Font (size, bold ? juce::Font::bold : juce::Font::plain));
        label.setColour (juce::Label::textColourId, colour);
        label.setJustificationType (j);
        label.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
    };
    setUp (titleLabel, 22.0f, true, juce::Colours::white, juce::Justification::centredLeft);
    setUp (songLabel, 15.0f, true, accent, juce::Justification::centredLeft);
    setUp (hintLabel, 13.0f, false, dimText, juce::Justification::centredLeft);
    setUp (statusLabel, 14.0f, false, juce::Colours::white, juce::Justification::centredLeft);
    setUp (selectionLabel, 14.0f, false, dimText, juce::Justification::centredRight);
    titleLabel.setText ("Song Timeline / Marker Editor", juce::dontSendNotification);
    if (const auto* item = song())
        songLabel.setText (item->getDisplayName(), juce::dontSendNotification);

    startEndTab.setTooltip ("Edit the real playback START and END boundaries used to skip silence.");
    sectionsTab.setTooltip ("Add, select, drag, name and configure musical section boundaries.");
    jumpButton.setTooltip ("Seek the loaded song to the selected section and chase MIDI / OSC state.");
    cueButton.setTooltip ("Assign the selected section's MIDI / OSC lighting re-entry cue.");
    // The tabs don't toggle themselves. refreshControls sets their toggle states from
    // sectionsMode.
    startEndTab.setClickingTogglesState (false);
    sectionsTab.setClickingTogglesState (false);

    startEndTab.onClick = [this] { setTab (false); };
    sectionsTab.onClick = [this] { setTab (true); };
    doneButton.onClick = [this]
    {
        // The timer stops and the pending sources are dropped before the dialog closes, so no
        // further source starts.
        stopTimer();
        waveformSources.clear();
        if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
            dialog->exitModalState (0);
    };
    playButton.onClick = [this]
    {
        const int r = getRow();
        if (r >= 0 && host.play)
            host.play (r);
    };
    pauseButton.onClick = [this] { callIfSet (host.pauseResume); };
    stopButton.onClick = [this] { callIfSet (host.stop); };
    jumpButton.onClick = [this] { jumpToSection(); };
    startButton.onClick = [this]
    {
        // The START button puts START at the cursor's x, and true stores it as final.
        editor().setStartAtX (getRow(), xOfSeconds (cursorSeconds), true, area(), getTimelineLength(), cursorSeconds);
        edited();
    };
    endButton.onClick = [this]
    {
        editor().setEndAtX (getRow(), xOfSeconds (cursorSeconds), true, area(), getTimelineLength(), cursorSeconds);
        edited();
    };
    resetTrimButton.onClick = [this]
    {
        editor().resetTrim (getRow());
        edited();
    };
    addButton.onClick = [this]
    {
        const auto result = editor().addSectionAtCursor (getRow(), cursorSeconds, getTimelineLength(), nameBox.getText());
        // When the editor returns an index but added nothing, the cursor moves to the time it
        // returned.
        if (result.index >= 0 && ! result.added)
            cursorSeconds = result.time;
        edited();
    };
    deleteButton.onClick = [this]
    {
        editor().removeSelectedSectionMarker (getRow());
        edited();
    };
    renameButton.onClick = [this]
    {
        editor().renameSelectedSection (getRow(), nameBox.getText());
        edited();
    };
    liveExtendButton.onClick = [this]
    {
        editor().toggleSectionLiveExtend (getRow());
        edited();
    };
    cueButton.onClick = [this]
    {
        const int r = getRow();
        if (r >= 0 && host.editLightingCue)
            host.editLightingCue (r);
        // The cue button refreshes without calling markersEdited, because the host's cue editor
        // does the change.
        refreshControls();
        repaint();
    };
    clearCueButton.onClick = [this]
    {
        editor().clearSelectedSectionCue (getRow());
        edited();
    };

    sectionList.setTextWhenNothingSelected ("Select section");
    sectionList.onChange = [this] { sectionChosen(); };
    nameBox.setEditableText (true);
    nameBox.setTextWhenNothingSelected ("Section name");
    // The preset names get IDs from 1 upward. The box stays editable for other names.
    nameBox.addItemList ({ "Intro", "Verse", "Pre-Chorus", "Chorus", "Bridge", "Solo", "Instrumental", "Breakdown",
                           "Final Chorus", "Tag", "Outro" }, 1);
    nameBox.setText ("Verse", juce::dontSendNotification);

    for (auto* b : { &startEndTab, &sectionsTab, &doneButton, &playButton, &pauseButton, &stopButton, &jumpButton,
                     &startButton, &endButton, &resetTrimButton, &addButton, &deleteButton, &renameButton,
                     &liveExtendButton, &cueButton, &clearCueButton })
        addAndMakeVisible (b);
    addAndMakeVisible (sectionList);
    addAndMakeVisible (nameBox);

    // Marker editing is on for the song while the window is open.
    const int r = getRow();
    // timelineOpened here is matched by timelineClosed in the destructor.
    editor().timelineOpened (r);

    if (const auto* item = song())
    {
        // The cursor starts at the playing position when this song is loaded, otherwise at the
        // stored trimStart. refreshStatus later clamps it into 0..length.
        cursorSeconds = isSongLoaded() && host.getSongPositionSeconds ? host.getSongPositionSeconds() : item->trimStart;
        // When the sections tab opens with nothing selected, the section under the cursor is
        // selected.
        if (sectionsMode && editor().getSelectedSectionOf (r) < 0)
        {
            const int under = MarkerRules::sectionUnder (*item, cursorSeconds);
            if (under >= 0)
                editor().selectSectionMarker (r, under);
        }
    }

    collectWaveformSources();
    refreshControls();

    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto size = sizeFor (display != nullptr ? display->userArea : juce::Rectangle<int>());
    setSize (size.x, size.y);
    // The timer drives waveform loading, cursor following and status refreshes.
    startTimerHz (15);
}

SongTimelineWindow::~SongTimelineWindow()
{
    stopTimer();
    // Each extraction is flagged cancelled before its reference is dropped.
    for (auto& picture : pictures)
        picture->cancelled = true;
    pictures.clear();
    editor().timelineClosed();
    thumbnails.clear();
}

//==================================================================================
int SongTimelineWindow::getRow() const
{
    return identity == 0 ? -1 : findSongRow (host.setlist->getItems(), identity);
}

const PlaylistItem* SongTimelineWindow::song() const
{
    const int r = getRow();
    return r >= 0 ? &host.setlist->getItems().getReference (r) : nullptr;
}

bool SongTimelineWindow::isSongLoaded() const
{
    const int r = getRow();
    // The song counts as loaded only when the host reports this row as playing and the loaded
    // length is positive. Each host callback is checked for being set.
    return r >= 0 && host.getPlayingRow && host.getPlayingRow() == r && host.getLoadedLength && host.getLoadedLength() > 0.0;
}

bool SongTimelineWindow::showSongActive() const
{
    return (host.isPlaying && host.isPlaying()) || (host.isPaused && host.isPaused());
}

double SongTimelineWindow::getTimelineLength() const
{
    // The length is the largest of the stored duration (0 if negative), each thumbnail's length
    // and each extraction's duration. It can therefore grow as sources load; for example, a
    // duration of 0 with a 212.5 s thumbnail gives 212.5.
    double length = 0.0;
    if (const auto* item = song())
        length = std::max (item->durationSeconds, 0.0);
    for (const auto& thumbnail : thumbnails)
        length = std::max (length, thumbnail->getTotalLength());
    for (const auto& picture : pictures)
        length = std::max (length, picture->durationSeconds.load());
    return length;
}

int SongTimelineWindow::xOfSeconds (double seconds) const
{
    return MarkerRules::xOfTime (seconds, waveformArea.getX(), waveformArea.getWidth(), getTimelineLength());
}

double SongTimelineWindow::timeAtX (int x) const
{
    return MarkerRules::timeAtX (x, waveformArea.getX(), waveformArea.getWidth(), getTimelineLength());
}

juce::Button& SongTimelineWindow::getButton (const juce::String& text)
{
    // A button is found by its text or its name. If none matches, an assertion fires and
    // doneButton is returned.
    for (auto* b : { &startEndTab, &sectionsTab, &doneButton, &playButton, &pauseButton, &stopButton, &jumpButton,
                     &startButton, &endButton, &resetTrimButton, &addButton, &deleteButton, &renameButton,
                     &liveExtendButton, &cueButton, &clearCueButton })
        if (b->getButtonText() == text || b->getName() == text)
            return *b;
    jassertfalse;
    return doneButton;
}

//==================================================================================
void SongTimelineWindow::setTab (bool sections)
{
    sectionsMode = sections;
    refreshControls();
    resized();
    repaint();
}

void SongTimelineWindow::edited (bool)
{
    const int r = getRow();
    if (r >= 0 && host.markersEdited)
        host.markersEdited (r);
    refreshControls();
    repaint();
}

void SongTimelineWindow::refreshControls()
{
    const auto* item = song();
    if (item == nullptr)
        return;

    // refreshing stays true until return, so sectionChosen ignores changes raised while the list
    // is rebuilt.
    const juce::ScopedValueSetter<bool> guard (refreshing, true);
    const int r = getRow();

    for (auto* c : std::initializer_list<juce::Component*> { &startButton, &endButton, &resetTrimButton })
        c->setVisible (! sectionsMode);
    for (auto* c : std::initializer_list<juce::Component*> { &sectionList, &addButton, &deleteButton, &nameBox, &renameButton,
                                                             &liveExtendButton, &cueButton, &clearCueButton, &jumpButton,
                                                             &selectionLabel })
        c->setVisible (sectionsMode);

    hintLabel.setText (sectionsMode ? "Click or drag a section marker. Add at the cursor, rename it, enable Live Extend or "
                                      "assign its lighting cue."
                                    : "Drag the green START and amber END markers, or click the waveform and set either "
                                      "boundary to the cursor.",
                       juce::dontSendNotification);
    startEndTab.setToggleState (! sectionsMode, juce::dontSendNotification);
    sectionsTab.setToggleState (sectionsMode, juce::dontSendNotification);
    startEndTab.setColour (juce::TextButton::buttonColourId, sectionsMode ? idleTab : activeTab);
    sectionsTab.setColour (juce::TextButton::buttonColourId, sectionsMode ? activeTab : idleTab);
    startEndTab.setColour (juce::TextButton::buttonOnColourId, sectionsMode ? idleTab : activeTab);
    sectionsTab.setColour (juce::TextButton::buttonOnColourId, sectionsMode ? activeTab : idleTab);

    // IDs are index + 1, because ID 0 means no selection. An entry reads like "<time>  Chorus
    // [+1]  [Light 3]".
    sectionList.clear (juce::dontSendNotification);
    for (int i = 0; i < item->sections.size(); ++i)
    {
        const auto& s = item->sections.getReference (i);
        auto text = minutesSeconds (s.timeSeconds) + "  " + s.name;
        if (s.liveExtend)
            text << "  [+1]";
        if (s.cueIndex >= 0)
            text << "  [Light " << s.cueIndex << "]";
        sectionList.addItem (text, i + 1);
    }
    const int selected = editor().getSelectedSectionOf (r);
    // ID 0 clears the list's selection when no section is selected.
    sectionList.setSelectedId (selected >= 0 ? selected + 1 : 0, juce::dontSendNotification);
    if (selected >= 0)
        nameBox.setText (item->sections.getReference (selected).name, juce::dontSendNotification);

    refreshStatus();
}

void SongTimelineWindow::refreshStatus()
{
    const auto* item = song();
    if (item == nullptr)
        return;

    const double length = getTimelineLength();
    // The cursor is clamped on every status refresh. For example, a negative starting trimStart
    // shows as 0.
    cursorSeconds = juce::jlimit (0.0, std::max (length, 0.0), cursorSeconds);
    statusLabel.setText ("Cursor  " + minutesSeconds (cursorSeconds) + "   |   START "
                             + minutesSeconds (MarkerRules::getEffectiveTrimStart (*item, length)) + "   END "
                             + minutesSeconds (MarkerRules::getEffectiveTrimEnd (*item, length)),
                         juce::dontSendNotification);
    pauseButton.setButtonText (host.isPaused && host.isPaused() ? "Resume" : "Pause");

    const int selected = editor().getSelectedSectionOf (getRow());
    if (selected >= 0)
    {
        const auto& s = item->sections.getReference (selected);
        auto text = "Selected: " + s.name + " @ " + minutesSeconds (s.timeSeconds);
        if (s.liveExtend)
            text << "   Live Extend ON";
        if (s.cueIndex >= 0)
            text << "   Lighting " << s.cueIndex;
        selectionLabel.setText (text, juce::dontSendNotification);
        liveExtendButton.setButtonText (s.liveExtend ? "Live Extend ON" : "Live Extend OFF");
    }
    else
    {
        selectionLabel.setText ("No section selected", juce::dontSendNotification);
        liveExtendButton.setButtonText ("Live Extend");
    }

    const bool has = selected >= 0;
    renameButton.setEnabled (has);
    liveExtendButton.setEnabled (has);
    deleteButton.setEnabled (has);
    // Clear Cue needs a selected section that has a cue, and Jump needs the song loaded as well.
    clearCueButton.setEnabled (has && item->sections.getReference (selected).cueIndex >= 0);
    jumpButton.setEnabled (has && isSongLoaded());
    // Without the host's cue editor, the cue button stays disabled whatever the selection.
    if (host.editLightingCue)
    {
        cueButton.setEnabled (has);
        cueButton.setTooltip ("Assign the selected section's MIDI / OSC lighting re-entry cue.");
    }
    else
    {
        cueButton.setEnabled (false);
        cueButton.setTooltip ("Not available yet");
    }
}

//==================================================================================
void SongTimelineWindow::collectWaveformSources()
{
    thumbnails.clear();
    waveformSources.clear();
    // The loading state is reset. With no sources, allSourcesStarted is set at once, so paint
    // shows the no-source text instead of the preparing text.
    nextSourceIndex = 0;
    startedSourceCount = 0;
    allSourcesStarted = false;

    if (const auto* item = song())
        waveformSources = waveformSourcesOf (*item);
    if (waveformSources.isEmpty())
        allSourcesStarted = true;
}

void SongTimelineWindow::startNextWaveformSource()
{
    if (allSourcesStarted)
        return;

    // This is reached when the list ran out or was cleared before this call.
    if (nextSourceIndex >= waveformSources.size())
    {
        allSourcesStarted = true;
        waveformSources.clear();
        repaintWaveform();
        return;
    }

    // The post-increment moves on to the next source before this one is started, so each tick
    // starts at most one.
    const juce::File file (waveformSources[nextSourceIndex++]);
    ++startedSourceCount;

    bool thumbnailTookIt = false;
    if (! TimelineService::needsDecoder (file))
    {
        // A thumbnail is tried first for files that need no decoder. If setSource fails, or a
        // decoder is needed, a TimelineService extraction runs instead.
        auto thumbnail = std::make_unique<juce::AudioThumbnail> (256, host.timeline->getFormatManager(),
                                                                 host.timeline->getThumbnailCache());
        if (thumbnail->setSource (new juce::FileInputSource (file)))
        {
            thumbnails.push_back (std::move (thumbnail));
            thumbnailTookIt = true;
        }
    }
    if (! thumbnailTookIt)
        pictures.push_back (host.timeline->startExtraction (file));

    // After the last source, the list is dropped and no further ticks start anything.
    if (nextSourceIndex >= waveformSources.size())
    {
        allSourcesStarted = true;
        waveformSources.clear();
    }
    repaintWaveform();
}

//==================================================================================
void SongTimelineWindow::sectionChosen()
{
    if (refreshing)
        return;

    const int r = getRow();
    // Having no selection gives -1. The cursor moves only when the editor accepts the selection.
    const int index = sectionList.getSelectedId() - 1;
    if (const auto* item = song(); item != nullptr && editor().selectSectionMarker (r, index))
        cursorSeconds = item->sections.getReference (index).timeSeconds;
    refreshControls();
    repaint();
}

void SongTimelineWindow::seekToCursor()
{
    if (! isSongLoaded() || ! host.seek)
        return;
    // The seek chases MIDI / OSC state only while the show is playing or paused. When paused, held
    // notes are then released.
    host.seek (cursorSeconds, showSongActive());
    if (host.isPaused && host.isPaused())
        callIfSet (host.releaseHeldNotes);
}

void SongTimelineWindow::jumpToSection()
{
    const auto* item = song();
    const int selected = editor().getSelectedSectionOf (getRow());
    if (item == nullptr || ! isSongLoaded() || selected < 0)
        return;

    cursorSeconds = item->sections.getReference (selected).timeSeconds;
    seekToCursor();
    refreshControls();
    repaint();
}

void SongTimelineWindow::timerCallback()
{
    if (song() == nullptr)
        return;

    startNextWaveformSource();

    bool moved = false;
    // The cursor follows playback only while no drag is active. The 0.03 s threshold skips
    // repaints for tiny differences.
    if (dragMode == dragNone && isSongLoaded() && showSongActive() && host.getSongPositionSeconds)
    {
        const double p = host.getSongPositionSeconds();
        if (std::abs (p - cursorSeconds) > 0.03)
        {
            cursorSeconds = p;
            moved = true;
        }
    }

    bool loading = false, changed = false;
    for (const auto& thumbnail : thumbnails)
        loading = loading || thumbnail->getProportionComplete() < 0.999;
    for (const auto& picture : pictures)
    {
        loading = loading || ! picture->finished.load();
        // takeChanged is placed before the || so that it is called on every picture, not only
        // until one reports a change.
        changed = picture->takeChanged() || changed;
    }

    refreshStatus();
    if (moved || loading || changed)
        repaintWaveform();
}

//==================================================================================
void SongTimelineWindow::mouseDown (const juce::MouseEvent& e)
{
    const auto* item = song();
    const int r = getRow();
    const double length = getTimelineLength();
    const auto p = e.getPosition();
    // Presses outside the waveform, or before any length is known, do nothing.
    if (item == nullptr || ! waveformArea.contains (p) || length <= 0.0)
        return;

    const int startX = xOfSeconds (MarkerRules::getEffectiveTrimStart (*item, length));
    const int endX = xOfSeconds (MarkerRules::getEffectiveTrimEnd (*item, length));
    const bool nearStart = std::abs (p.x - startX) <= nearPixels;
    const bool nearEnd = std::abs (p.x - endX) <= nearPixels;

    // A drag that starts on a trim marker moves it to the press at once, without storing it
    // (false).
    auto startDrag = [&] (int mode)
    {
        dragMode = mode;
        if (mode == dragStart)
            editor().setStartAtX (r, p.x, false, area(), length, cursorSeconds);
        else
            editor().setEndAtX (r, p.x, false, area(), length, cursorSeconds);
    };

    // In the top band, START and END take priority, and START wins when both are near.
    if (p.y <= waveformArea.getY() + trimGrabTop && (nearStart || nearEnd))
    {
        startDrag (nearStart ? dragStart : dragEnd);
    }
    else
    {
        // Below that band, the nearest section within nearPixels is grabbed, and a tie keeps the
        // earlier one. Failing that, a nearby START, then a click that moves the cursor, and only
        // near END a drag of END.
        int best = -1, bestDistance = nearPixels + 1;
        for (int i = 0; i < item->sections.size(); ++i)
        {
            const int distance = std::abs (xOfSeconds (item->sections.getReference (i).timeSeconds) - p.x);
            if (distance < bestDistance)
            {
                best = i;
                bestDistance = distance;
            }
        }

        if (best >= 0)
        {
            editor().selectSectionMarker (r, best);
            cursorSeconds = item->sections.getReference (best).timeSeconds;
            dragSection = best;
            dragMode = dragSectionMarker;
            refreshControls();
        }
        else if (nearStart)
        {
            startDrag (dragStart);
        }
        else if (! nearEnd)
        {
            cursorSeconds = timeAtX (p.x);
            dragMode = dragCursor;
        }
        else
        {
            startDrag (dragEnd);
        }
    }
    refreshStatus();
    repaint();
}

void SongTimelineWindow::mouseDrag (const juce::MouseEvent& e)
{
    const int r = getRow();
    const double length = getTimelineLength();
    const int x = e.getPosition().x;
    // Drag moves are not final, so nothing is stored until the release. A cursor drag doesn't
    // seek.
    switch (dragMode)
    {
        case dragCursor:
            if (length > 0.0)
                cursorSeconds = timeAtX (x);
            break;
        case dragStart: editor().setStartAtX (r, x, false, area(), length, cursorSeconds); break;
        case dragEnd: editor().setEndAtX (r, x, false, area(), length, cursorSeconds); break;
        case dragSectionMarker: editor().moveSectionToX (r, dragSection, x, false, area(), length, cursorSeconds); break;
        // Without an active drag, the method returns and skips the refresh and repaint.
        default: return;
    }
    refreshStatus();
    repaint();
}

void SongTimelineWindow::mouseUp (const juce::MouseEvent& e)
{
    const int r = getRow();
    const double length = getTimelineLength();
    const int x = e.getPosition().x;
    bool stored = false;
    switch (dragMode)
    {
        // Only the final move's result decides whether the host is told that markers changed.
        case dragStart: stored = editor().setStartAtX (r, x, true, area(), length, cursorSeconds); break;
        case dragEnd: stored = editor().setEndAtX (r, x, true, area(), length, cursorSeconds); break;
        case dragSectionMarker: stored = editor().moveSectionToX (r, dragSection, x, true, area(), length, cursorSeconds); break;
        case dragCursor:
            if (length > 0.0)
                cursorSeconds = timeAtX (x);
            // A cursor click or drag seeks only on release.
            seekToCursor();
            break;
        default: break;
    }
    dragMode = dragNone;
    dragSection = -1;
    if (stored && host.markersEdited)
        host.markersEdited (r);
    refreshControls();
    repaint();
}

//==================================================================================
void SongTimelineWindow::resized()
{
    auto r = getLocalBounds().reduced (18);
    // Each take is limited to the height left, so small windows squeeze the lower rows instead of
    // overflowing.
    auto take = [&r] (int h) { return r.removeFromTop (std::min (h, r.getHeight())); };

    auto title = take (32);
    doneButton.setBounds (title.removeFromRight (96).reduced (0, 2));
    titleLabel.setBounds (title);
    songLabel.setBounds (take (24));
    hintLabel.setBounds (take (22));
    take (6);
    auto tabs = take (30);
    startEndTab.setBounds (tabs.removeFromLeft (150));
    tabs.removeFromLeft (8);
    sectionsTab.setBounds (tabs.removeFromLeft (150));
    take (6);
    auto status = take (24);
    if (sectionsMode)
    {
        selectionLabel.setBounds (status.removeFromRight (status.getWidth() / 2));
        statusLabel.setBounds (status);
    }
    else
    {
        selectionLabel.setBounds ({});
        statusLabel.setBounds (status);
    }
    take (6);

    // below is 8 px of gap plus 34 px per row under the waveform: the transport row and one row,
    // or two rows in sections mode.
    const int below = sectionsMode ? 8 + 34 + 8 + 34 + 8 + 34 : 8 + 34 + 8 + 34;
    // The waveform takes what the rows leave, but at least 230 px if available. For example, 500
    // px left in START/END mode gives 416.
    waveformArea = take (std::max (std::min (230, r.getHeight()), r.getHeight() - below));

    auto row = [&] { take (8); return take (34); };
    auto transport = row();
    for (auto* b : { &playButton, &pauseButton, &stopButton })
    {
        b->setBounds (transport.removeFromLeft (100));
        transport.removeFromLeft (8);
    }
    jumpButton.setBounds (sectionsMode ? transport.removeFromLeft (150) : juce::Rectangle<int>());

    auto placeRow = [] (juce::Rectangle<int> line, std::initializer_list<std::pair<juce::Component*, int>> items)
    {
        for (auto& [c, w] : items)
        {
            c->setBounds (line.removeFromLeft (w));
            line.removeFromLeft (8);
        }
    };

    if (sectionsMode)
    {
        // Controls hidden on the other tab get empty bounds, so they hold no layout space.
        for (auto* c : std::initializer_list<juce::Component*> { &startButton, &endButton, &resetTrimButton })
            c->setBounds ({});
        placeRow (row(), { { &sectionList, 320 }, { &addButton, 150 }, { &deleteButton, 130 } });
        placeRow (row(), { { &nameBox, 200 }, { &renameButton, 100 }, { &liveExtendButton, 140 }, { &cueButton, 140 },
                           { &clearCueButton, 110 } });
    }
    else
    {
        for (auto* c : std::initializer_list<juce::Component*> { &sectionList, &addButton, &deleteButton, &nameBox,
                                                                 &renameButton, &liveExtendButton, &cueButton, &clearCueButton })
            c->setBounds ({});
        placeRow (row(), { { &startButton, 150 }, { &endButton, 150 }, { &resetTrimButton, 120 } });
    }
}

void SongTimelineWindow::paint (juce::Graphics& g)
{
    g.fillAll (background);
    if (waveformArea.isEmpty())
        return;

    const auto areaF = waveformArea.toFloat();
    g.setColour (areaFill);
    g.fillRoundedRectangle (areaF, 6.0f);
    g.setColour (areaOutline);
    g.drawRoundedRectangle (areaF, 6.0f, 1.0f);

    const auto* item = song();
    const double length = getTimelineLength();
    // Until the song and a length are known, only the placeholder text is drawn.
    if (item == nullptr || length <= 0.0)
    {
        g.setColour (dimText);
        g.setFont (14.0f);
        g.drawText ("Analysing song duration...", waveformArea, juce::Justification::centred, false);
        return;
    }

    // Waveforms
    const auto inner = waveformArea.reduced (10, 24);
    const int n = (int) (thumbnails.size() + pictures.size());
    // One source is drawn at 0.72 alpha. Several share 0.82 / n, clamped to 0.12..0.34; for
    // example, 3 sources get about 0.27 each, so overlaps stay visible.
    const auto colour = accent.withAlpha (n < 2 ? 0.72f : juce::jlimit (0.12f, 0.34f, 0.82f / (float) n));
    bool drawn = false;
    for (const auto& thumbnail : thumbnails)
    {
        // Thumbnails with neither a length nor channels yet are skipped.
        if (thumbnail->getTotalLength() <= 0.0 && thumbnail->getNumChannels() == 0)
            continue;
        g.setColour (colour);
        thumbnail->drawChannels (g, inner, 0.0, length, 1.0f);
        drawn = true;
    }
    bool decoding = false, started = startedSourceCount > 0;
    for (const auto& picture : pictures)
    {
        decoding = decoding || ! picture->finished.load();
        if (picture->hasPeaks.load())
        {
            TimelineService::drawPeaks (*picture, g, inner, colour);
            drawn = true;
        }
    }
    if (! drawn)
    {
        g.setColour (noteText);
        g.setFont (14.0f);
        // The preparing text shows while sources remain or decoding runs. After that, the text
        // depends on whether any source was started.
        const juce::String text = (! allSourcesStarted || decoding) ? "Preparing waveform..."
                                  : started ? "Waveform unavailable for this media type - timeline editing still works."
                                            : "No audio source available for waveform preview.";
        g.drawFittedText (text, inner, juce::Justification::centred, 2);
    }

    const int top = waveformArea.getY(), bottom = waveformArea.getBottom(), height = waveformArea.getHeight();
    const int startX = xOfSeconds (MarkerRules::getEffectiveTrimStart (*item, length));
    const int endX = xOfSeconds (MarkerRules::getEffectiveTrimEnd (*item, length));

    // Outside START and END
    g.setColour (juce::Colours::black.withAlpha (0.48f));
    // The time before START and after END is shaded.
    g.fillRect (juce::Rectangle<int>::leftTopRightBottom (waveformArea.getX(), top, startX, bottom));
    g.fillRect (juce::Rectangle<int>::leftTopRightBottom (endX, top, waveformArea.getRight(), bottom));

    // The selected section's span
    const int selected = editor().getSelectedSectionOf (getRow());
    if (selected >= 0)
    {
        const int from = xOfSeconds (item->sections.getReference (selected).timeSeconds);
        // The span runs to the section's end time and is shaded only when it has a positive width.
        const int to = xOfSeconds (MarkerRules::sectionEndTime (*item, selected));
        if (to > from)
        {
            g.setColour (accent.withAlpha (0.1f));
            g.fillRect (juce::Rectangle<int>::leftTopRightBottom (from, top, to, bottom));
        }
    }

    // Time grid
    g.setFont (11.0f);
    // Five grid lines mark 0, ¼, ½, ¾ and the full length, each with its time.
    for (int k = 0; k <= 4; ++k)
    {
        const int x = waveformArea.getX() + juce::roundToInt (waveformArea.getWidth() * k / 4.0);
        g.setColour (juce::Colours::white.withAlpha (0.1f));
        g.drawVerticalLine (x, (float) top + 18.0f, (float) bottom - 16.0f);
        g.setColour (gridText);
        g.drawText (minutesSeconds (length * k / 4.0), x - 35, bottom - 19, 70, 16, juce::Justification::centred, false);
    }

    // Sections
    for (int i = 0; i < item->sections.size(); ++i)
    {
        const auto& s = item->sections.getReference (i);
        const int x = xOfSeconds (s.timeSeconds);
        const bool isSelected = i == selected;
        g.setColour (isSelected ? juce::Colours::white : s.liveExtend ? accent : juce::Colours::white.withAlpha (0.46f));
        if (isSelected)
            g.fillRect (x - 2, top + 24, 4, std::max (height - 47, 1));
        else
            g.fillRect (x - 1, top + 24, 2, std::max (height - 47, 1));
        juce::Path tip;
        tip.addTriangle ((float) x - 6.0f, (float) bottom - 23.0f, (float) x + 6.0f, (float) bottom - 23.0f, (float) x, (float) bottom - 12.0f);
        g.fillPath (tip);

        auto label = s.name;
        if (s.liveExtend)
            label << " +1";
        if (s.cueIndex >= 0)
            label << "  L" << s.cueIndex;
        g.setFont (isSelected ? juce::Font (12.0f, juce::Font::bold) : juce::Font (11.0f));
        // The 126 px label box starts 5 px right of the marker but is clamped inside the waveform
        // area.
        g.drawFittedText (label, juce::jlimit (waveformArea.getX() + 2, waveformArea.getRight() - 128, x + 5), top + 3, 126, 19,
                          juce::Justification::centredLeft, 1);
    }

    drawMarker (g, waveformArea, startX, startColour, "START");
    drawMarker (g, waveformArea, endX, endColour, "END");

    // Cursor
    const int cx = xOfSeconds (juce::jlimit (0.0, length, cursorSeconds));
    g.setColour (cursorColour.withAlpha (0.9f));
    g.fillRect (cx - 1, top, 2, height);
    juce::Path tip;
    tip.addTriangle ((float) cx - 6.0f, (float) top, (float) cx + 6.0f, (float) top, (float) cx, (float) top + 9.0f);
    g.fillPath (tip);
}
