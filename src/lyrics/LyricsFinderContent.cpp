/*
 * Searches LRCLIB for lyrics by title and optional artist, previews a chosen hit and hands its
 * text to the caller's callback. startSearch runs one request at a time on the pool; the job
 * parses the reply and posts it to the message thread, where showResults fills the results box
 * only if this component still exists. A 100 ms timer cancels the fetch once requestTimeoutMs has
 * passed. Use Lyrics and Cancel end the enclosing dialog's modal state with 1 or 0.
 */
#include "lyrics/LyricsFinderContent.h"

namespace
{
void setUpLabel (juce::Label& label, const juce::String& text, float alpha)
{
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (alpha));
    label.setJustificationType (juce::Justification::centredLeft);
}
} // namespace

LyricsFinderContent::LyricsFinderContent (const juce::String& initialTitle, const juce::String& initialArtist,
                                          std::function<void (const juce::String&)> useLyrics,
                                          std::unique_ptr<HttpFetcher> fetcherToUse, juce::String serviceAddressToUse)
    : onUseLyrics (std::move (useLyrics)), fetcher (std::move (fetcherToUse)), serviceAddress (std::move (serviceAddressToUse))
{
    setUpLabel (titleLabel, "Title", 1.0f);
    setUpLabel (artistLabel, "Artist", 1.0f);
    setUpLabel (statusLabel, "Online search sends the entered title and optional artist to LRCLIB. Nothing changes until Use Lyrics.", 0.72f);
    setUpLabel (creditLabel, "Online lyrics search powered by LRCLIB", 0.55f);

    titleEditor.setText (initialTitle, false);
    titleEditor.setTextToShowWhenEmpty ("Song title", juce::Colour (0xff808080));
    artistEditor.setText (initialArtist, false);
    artistEditor.setTextToShowWhenEmpty ("Artist (optional)", juce::Colour (0xff808080));
    // Return in either field searches like the button; the searching guard drops repeats.
    titleEditor.onReturnKey = [this] { startSearch(); };
    artistEditor.onReturnKey = [this] { startSearch(); };

    previewEditor.setMultiLine (true, true);
    previewEditor.setReadOnly (true);
    previewEditor.setScrollbarsShown (true);
    previewEditor.setCaretVisible (false);
    previewEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff05070c));
    previewEditor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    previewEditor.setTextToShowWhenEmpty ("Select a result to preview its lyrics.", juce::Colours::white.withAlpha (0.35f));

    searchButton.setTooltip ("Online search: sends the entered title and optional artist to LRCLIB");
    useLyricsButton.setTooltip ("Replace the selected track's Song Notes with this lyric text");
    // Enabled only once a selected result shows non-blank text.
    useLyricsButton.setEnabled (false);
    resultsBox.setTextWhenNothingSelected ("Search results");

    searchButton.onClick = [this] { startSearch(); };
    useLyricsButton.onClick = [this] { useSelectedLyrics(); };
    cancelButton.onClick = [this] { closeWithResult (0); };
    // Also runs when showResults selects the first hit with a synchronous notification.
    resultsBox.onChange = [this] { showSelectedResult(); };

    for (auto* child : std::initializer_list<juce::Component*> { &titleLabel, &titleEditor, &artistLabel, &artistEditor,
                                                                 &searchButton, &resultsBox, &previewEditor, &statusLabel,
                                                                 &creditLabel, &useLyricsButton, &cancelButton })
        addAndMakeVisible (child);
    setSize (760, 580);
}

LyricsFinderContent::~LyricsFinderContent()
{
    // The request under way is cancelled, not waited out or killed with its thread.
    stopTimer();
    // Set first, so a job that has not started, or whose request has just returned, stops without
    // posting anything.
    closing->store (true);
    fetcher->cancel();
    // Waits up to 5000 ms, since the job calls the fetcher through a raw pointer to this member.
    searchPool.removeAllJobs (true, 5000);
}

void LyricsFinderContent::startSearch()
{
    // One search at a time: searching is cleared only in showResults.
    if (searching)
        return;
    const auto title = titleEditor.getText().trim();
    const auto artist = artistEditor.getText().trim();
    // The artist may be empty, the title may not; nothing is sent without one.
    if (title.isEmpty())
    {
        statusLabel.setText ("Enter a song title first.", juce::dontSendNotification);
        return;
    }

    searching = true;
    searchButton.setEnabled (false);
    useLyricsButton.setEnabled (false);
    resultsBox.clear (juce::dontSendNotification);
    previewEditor.clear();
    statusLabel.setText ("Searching LRCLIB...", juce::dontSendNotification);

    // Clears a cancel a previous timeout may have left, so the new request is not stopped at once.
    fetcher->resetCancel();
    searchStartedMs = juce::Time::getMillisecondCounter();
    startTimer (100);

    // The job uses only its copies, the fetcher (the destructor waits for the job) and the
    // weak reference, which it hands back to the message thread unread.
    juce::WeakReference<LyricsFinderContent> weakThis (this);
    auto* fetcherToUse = fetcher.get();
    const auto url = LyricsSearch::searchUrl (serviceAddress, title, artist);
    const auto stop = closing;
    const int timeoutMs = requestTimeoutMs;
    // The job reads no member: url, timeout and the shared closing flag are copies.
    searchPool.addJob ([weakThis, fetcherToUse, url, stop, timeoutMs]
    {
        if (stop->load())
            return;
        const auto reply = fetcherToUse->get (url, timeoutMs, LyricsSearch::maxReplyBytes, LyricsSearch::requestHeaders());
        // After closing starts, the reply is dropped unparsed and nothing is posted.
        if (stop->load())
            return;
        auto outcome = LyricsSearch::readReply (reply);
        juce::MessageManager::callAsync ([weakThis, outcome = std::move (outcome)]() mutable
        {
            // Null once the content is destroyed; the outcome is then discarded.
            if (auto* self = weakThis.get())
                self->showResults (std::move (outcome.hits), outcome.message);
        });
    });
}

void LyricsFinderContent::timerCallback()
{
    // However the server behaves, the search ends at the timeout.
    if (searching && juce::Time::getMillisecondCounter() - searchStartedMs >= (juce::uint32) requestTimeoutMs)
    {
        // The unsigned difference stays right across the millisecond counter's wrap. The search
        // stays marked until the cancelled reply reaches showResults.
        stopTimer();
        fetcher->cancel();
    }
}

void LyricsFinderContent::showResults (std::vector<LyricsSearchResult> hits, const juce::String& message)
{
    stopTimer();
    searching = false;
    results = std::move (hits);
    searchButton.setEnabled (true);
    resultsBox.clear (juce::dontSendNotification);

    if (results.empty())
    {
        previewEditor.clear();
        useLyricsButton.setEnabled (false);
        // readReply's message, such as an error, wins over the plain fallback.
        statusLabel.setText (message.isNotEmpty() ? message : juce::String ("No lyrics found."), juce::dontSendNotification);
        return;
    }

    for (size_t i = 0; i < results.size(); ++i)
        resultsBox.addItem (LyricsSearch::describeHit (results[i]), (int) i + 1);
    resultsBox.setSelectedId (1, juce::sendNotificationSync);
    statusLabel.setText (juce::String ((int) results.size()) + " result(s). Preview carefully, then choose Use Lyrics.",
                         juce::dontSendNotification);
}

void LyricsFinderContent::showSelectedResult()
{
    // With nothing selected the ID is 0, so index is -1 and the preview is cleared.
    const int index = resultsBox.getSelectedId() - 1;
    if (index >= 0 && index < (int) results.size())
    {
        previewEditor.setText (results[(size_t) index].lyrics, false);
        previewEditor.setCaretPosition (0);
        useLyricsButton.setEnabled (previewEditor.getText().trim().isNotEmpty());
        return;
    }
    previewEditor.clear();
    useLyricsButton.setEnabled (false);
}

void LyricsFinderContent::useSelectedLyrics()
{
    // The preview's text is used, with trailing whitespace trimmed; blank text does nothing.
    const auto text = previewEditor.getText().trimEnd();
    if (text.isEmpty())
        return;
    if (onUseLyrics != nullptr)
        onUseLyrics (text);
    closeWithResult (1);
}

void LyricsFinderContent::closeWithResult (int result)
{
    // Ends the nearest enclosing DialogWindow; outside a dialog nothing happens.
    for (auto* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* dialog = dynamic_cast<juce::DialogWindow*> (parent))
        {
            dialog->exitModalState (result);
            return;
        }
}

void LyricsFinderContent::resized()
{
    auto inner = getLocalBounds().reduced (14);
    // A window smaller than the 28 px of margins gives an empty area instead of negative sizes.
    if (inner.getWidth() < 0 || inner.getHeight() < 0)
        inner = {};

    auto row = inner.removeFromTop (juce::jmin (inner.getHeight(), 32));
    // Title and artist share what the 108 px kept for gaps and the search button leaves. At 760
    // wide, inner is 732: title gets (732 - 108) / 2 = 312, artist 412 - 100 = 312, and the search
    // button the last 92.
    const int titleWidth = juce::jmax (0, juce::jmin ((inner.getWidth() - 108) / 2, inner.getWidth()));
    auto titlePart = row.removeFromLeft (titleWidth);
    titleLabel.setBounds (titlePart.removeFromLeft (42));
    titlePart.removeFromLeft (4);
    titleEditor.setBounds (titlePart);
    row.removeFromLeft (8);
    auto artistPart = row.removeFromLeft (juce::jmax (0, row.getWidth() - 100));
    artistLabel.setBounds (artistPart.removeFromLeft (42));
    artistPart.removeFromLeft (4);
    artistEditor.setBounds (artistPart);
    row.removeFromLeft (8);
    searchButton.setBounds (row.removeFromRight (92));

    inner.removeFromTop (10);
    resultsBox.setBounds (inner.removeFromTop (34));
    inner.removeFromTop (8);

    // Bottom row from the right: Cancel, an 8 px gap, Use Lyrics, then the credit takes what is
    // left.
    auto bottom = inner.removeFromBottom (34);
    cancelButton.setBounds (bottom.removeFromRight (94));
    bottom.removeFromRight (8);
    useLyricsButton.setBounds (bottom.removeFromRight (110));
    creditLabel.setBounds (bottom);

    inner.removeFromBottom (6);
    statusLabel.setBounds (inner.removeFromBottom (30));
    inner.removeFromBottom (6);
    // The preview takes the rest: at 580 high, 552 less 32, 10, 34, 8, 34, 6, 30 and 6 leaves 392.
    previewEditor.setBounds (inner);
}
