/*
 * Tests lyrics search from the text helpers up to the song list. The helpers that split a display
 * name, strip time tags, describe a hit and build the request URL are checked directly.
 * LyricsFinderContent is then driven against a local HTTP server, a fetcher that hangs until
 * cancelled, and a TableHttpFetcher, with searchEnds pumping the message loop until each
 * background search reports back. The last tests open the dialog from MainComponent's Find Lyrics
 * button and check that Use Lyrics writes into the song the dialog was opened for, or into none
 * once that song is gone.
 */
#include "app/MainComponent.h"
#include "lyrics/LyricsFinderContent.h"
#include "lyrics/LyricsSearch.h"
#include "support/LocalHttpServer.h"
#include "support/MainScreenTestAccess.h"
#include "support/MessagePump.h"
#include "support/Screenshots.h"
#include "support/TableHttpFetcher.h"

#include <gtest/gtest.h>

namespace
{
// Four entries: a full hit with plain lyrics, a hit whose plain lyrics are only spaces so its
// synced lyrics are used, a bare number, and an entry with no lyrics at all. The server test
// expects exactly two results, so the number and the lyric-less entry are skipped. The 185.6 s
// duration is what later shows as 3:06.
const std::string twoHits = R"json([
  { "trackName": "Blue Road", "artistName": "Night Band", "albumName": "Roads", "duration": 185.6,
    "plainLyrics": "Down the blue road\nWe ride tonight\n", "syncedLyrics": "" },
  { "trackName": "Blue Road (Live)", "artistName": "", "duration": 0,
    "plainLyrics": "  ", "syncedLyrics": "[00:12.34] First line\n[00:15.00][00:45.00] Chorus\n[ar: Someone]" },
  42,
  { "trackName": "Instrumental", "plainLyrics": "", "syncedLyrics": "" }
])json";

// Waits until the content's search has come back.
bool searchEnds (LyricsFinderContent& content)
{
    // The loop is pumped rather than just waited on, so answers posted to the message thread can
    // arrive; it gives up after 60 000 ms.
    return pumpMessagesUntil ([&] { return ! content.isSearching(); }, 60000);
}

// A fetcher whose request hangs until it is cancelled; what happened is kept outside it,
// since the content owns and deletes it.
struct HangingRequest
{
    // Both events are manual-reset (the true argument), so a signal stays set. The test can still
    // wait on started after the job has already signalled it, and can still see cancelled with
    // wait (0) after the job has returned.
    juce::WaitableEvent cancelled { true }, started { true };
    // Atomic because the job thread sets it and the test thread reads it afterwards.
    std::atomic<bool> returned { false };
};

// Ignores the URL and limits. get blocks on the cancelled event for up to 60 s and reports
// cancelled only if the event fired, so a return without a cancel shows as not cancelled.
class HangingFetcher final : public HttpFetcher
{
public:
    explicit HangingFetcher (std::shared_ptr<HangingRequest> r) : request (std::move (r)) {}
    HttpResult get (const juce::URL&, int, size_t, const juce::String&) override
    {
        request->started.signal();
        HttpResult result;
        result.cancelled = request->cancelled.wait (60000);
        request->returned = true;
        return result;
    }
    void cancel() override { request->cancelled.signal(); }
    // Clears the signal so a later get hangs again; otherwise a cancel from an earlier request
    // would end the next one at once.
    void resetCancel() override { request->cancelled.reset(); }

private:
    // Shared with the test so the record outlives the content deleting this fetcher.
    std::shared_ptr<HangingRequest> request;
};
} // namespace

TEST (LyricsSearchText, DisplayNamesSplitIntoTitleAndArtistAtTheFirstSpacedDash)
{
    struct Case { const char* name; const char* title; const char* artist; };
    // The split is at the first space-dash-space, so 'One - Two - Three' gives artist 'One' and
    // keeps the rest as the title. An unspaced dash leaves the whole name as the title, and
    // surrounding spaces are trimmed.
    for (const auto& c : { Case { "Night Band - Blue Road", "Blue Road", "Night Band" },
                           Case { "One - Two - Three", "Two - Three", "One" },
                           Case { "One-Two", "One-Two", "" },
                           Case { "  Solo Song  ", "Solo Song", "" } })
    {
        const auto split = LyricsSearch::splitDisplayName (c.name);
        EXPECT_EQ (split.title, c.title) << c.name;
        EXPECT_EQ (split.artist, c.artist) << c.name;
    }
}

TEST (LyricsSearchText, TimeTagsLeaveEachLineAndTrailingBlankLinesGo)
{
    // Every leading tag on a line goes, including two in a row, along with the space after it. The
    // last line holds only a bracketed tag, ends up blank, and is dropped as a trailing blank
    // line.
    EXPECT_EQ (stripLyricTimeTags ("[00:12.34] First line\n[00:15.00][00:45.00] Chorus\n[ar: Someone]"), "First line\nChorus");
    // CR LF and a lone CR both end a line. The blank line between One and Two is kept because it
    // is not trailing.
    EXPECT_EQ (stripLyricTimeTags ("[00:01]One\r\n\r\n[00:02]  Two\r[00:03]Three\n"), "One\n\nTwo\nThree");
    EXPECT_EQ (stripLyricTimeTags (" [00:01] kept"), " [00:01] kept") << "white space before the tag keeps it";
    EXPECT_EQ (stripLyricTimeTags ("[no end"), "[no end");
}

TEST (LyricsSearchText, AHitIsListedWithItsArtistLengthAndSyncedMark)
{
    LyricsSearchResult hit;
    hit.trackName = "Blue Road";
    hit.artistName = "Night Band";
    hit.duration = 185.6;
    // 185.6 s shows as 3:06, that is 186 s = 3 min 6 s rather than 3:05, so the length is rounded,
    // not cut. Two spaces separate the name from the length.
    EXPECT_EQ (LyricsSearch::describeHit (hit), "Blue Road - Night Band  (3:06)");
    hit.artistName = {};
    hit.duration = 0.0;
    hit.syncedLyrics = "[00:01] x";
    // With no artist the dash goes, a zero duration shows no length, and any synced lyrics add the
    // mark.
    EXPECT_EQ (LyricsSearch::describeHit (hit), "Blue Road  [Synced available]");
}

TEST (LyricsSearchText, TheRequestAsksTheSetServiceForTitleAndArtist)
{
    // The service address gets api/search appended. Spaces become %20, and the ampersand in the
    // artist becomes %26 so it cannot start a new parameter.
    EXPECT_EQ (LyricsSearch::searchUrl ("https://lyrics.example/", "Blue Road", "Night & Band").toString (true),
               "https://lyrics.example/api/search?track_name=Blue%20Road&artist_name=Night%20%26%20Band");
    // An empty address falls back to the built-in default service, and an empty artist leaves
    // artist_name out entirely.
    EXPECT_EQ (LyricsSearch::searchUrl ("", "X", "").toString (true), "https://lrclib.net/api/search?track_name=X");
}

// Each kind of answer from a real server on 127.0.0.1 ends in the dialog's results or message.
TEST (LyricsSearchAgainstServer, EachReplyGivesItsHitsOrMessage)
{
    struct Case
    {
        const char* what;
        LocalHttpServer::Reply reply;
        int hits;
        juce::String status;
    };
    // Status for replies that are read but give no usable hit.
    const juce::String none = "No usable lyrics were found. Try simplifying the title or artist.";
    // A 429 gets its own rate-limit text, while other non-200 codes name the code. A 200 whose
    // body is not a list, nests too deeply or exceeds maxReplyBytes is an unexpected response. The
    // brackets case puts 300 '[' and an escaped quote inside a string, which must neither count as
    // nesting nor end the string.
    const std::vector<Case> cases {
        { "hits", { 200, twoHits }, 2, "2 result(s). Preview carefully, then choose Use Lyrics." },
        { "empty list", { 200, "[]" }, 0, none },
        { "object instead of a list", { 200, R"({"error":"x"})" }, 0, "The lyrics service returned an unexpected response." },
        { "rate limit", { 429, "{}" }, 0, "LRCLIB rate limit reached. Please wait and try again." },
        { "server error page", { 500, "<html><body>Internal error</body></html>" }, 0, "Lyrics search failed (HTTP 500)." },
        { "not found", { 404, "" }, 0, "Lyrics search failed (HTTP 404)." },
        { "nested past any answer", { 200, std::string (100000, '[') }, 0, "The lyrics service returned an unexpected response." },
        { "brackets inside the lyrics", { 200, "[{\"trackName\":\"B\",\"plainLyrics\":\"" + std::string (300, '[') + "\\\"{{'\"}]" }, 1,
          "1 result(s). Preview carefully, then choose Use Lyrics." },
        { "oversized", { 200, "[" + std::string (LyricsSearch::maxReplyBytes + 10, ' ') + "]" }, 0,
          "The lyrics service returned an unexpected response." },
    };

    for (const auto& c : cases)
    {
        LocalHttpServer server (c.reply);
        ASSERT_TRUE (server.isListening());
        // A fresh server and content for each case, so requests and results cannot carry over
        // between cases; UrlHttpFetcher makes a real HTTP request to the local address.
        LyricsFinderContent content ("Blue Road", "Night Band", {}, std::make_unique<UrlHttpFetcher>(), server.address());
        content.startSearch();
        // The busy state is already set when startSearch returns, with Search disabled until the
        // reply is handled.
        EXPECT_EQ (content.statusLabel.getText(), "Searching LRCLIB...") << c.what;
        EXPECT_FALSE (content.searchButton.isEnabled()) << c.what;
        ASSERT_TRUE (searchEnds (content)) << c.what;

        EXPECT_EQ (content.statusLabel.getText(), c.status) << c.what;
        EXPECT_EQ ((int) content.getResults().size(), c.hits) << c.what;
        EXPECT_EQ (content.resultsBox.getNumItems(), c.hits) << c.what;
        // Whatever the outcome, Search is enabled again; Use Lyrics is enabled only when there is
        // a hit to use.
        EXPECT_TRUE (content.searchButton.isEnabled()) << c.what;
        EXPECT_EQ (content.useLyricsButton.isEnabled(), c.hits > 0) << c.what;
        const auto request = server.getLastRequest();
        // The request line carries the encoded title and artist. The trailing space before the
        // HTTP version shows nothing else was appended to the query.
        EXPECT_TRUE (request.startsWith ("GET /api/search?track_name=Blue%20Road&artist_name=Night%20Band ")) << request;
        EXPECT_TRUE (request.containsIgnoreCase ("Accept: application/json")) << c.what;
        // The fixed User-Agent header must appear whole, CRLF included.
        EXPECT_TRUE (request.contains ("User-Agent: Dazod/1.0 (no web address configured)\r\n")) << c.what;

        if (c.hits == 2)
        {
            EXPECT_EQ (content.resultsBox.getItemText (0), "Blue Road - Night Band  (3:06)");
            EXPECT_EQ (content.resultsBox.getItemText (1), "Blue Road (Live)  [Synced available]");
            // The first hit is selected and previewed without any click.
            EXPECT_EQ (content.previewEditor.getText(), "Down the blue road\nWe ride tonight\n") << "the first hit is previewed";
            // Item ID 2 is the second hit; sendNotificationSync runs the change handler before the
            // next line.
            content.resultsBox.setSelectedId (2, juce::sendNotificationSync);
            EXPECT_EQ (content.previewEditor.getText(), "First line\nChorus") << "synced lyrics without their tags";
        }
        else if (c.hits == 1)
        {
            // The escaped quote in the body arrives as a plain quote after the 300 brackets.
            EXPECT_EQ (content.previewEditor.getText(), juce::String (std::string (300, '[') + "\"{{'")) << c.what;
        }
        else
        {
            // Failed and empty searches leave no stale preview.
            EXPECT_TRUE (content.previewEditor.getText().isEmpty()) << c.what;
        }
    }
}

TEST (LyricsSearchAgainstServer, NoTitleSendsNothing)
{
    LocalHttpServer server ({ 200, twoHits });
    // A title of only spaces counts as none.
    LyricsFinderContent content ("  ", "Night Band", {}, std::make_unique<UrlHttpFetcher>(), server.address());
    content.startSearch();
    // The check happens inside startSearch, so no search is ever started.
    EXPECT_EQ (content.statusLabel.getText(), "Enter a song title first.");
    EXPECT_FALSE (content.isSearching());
    // Gives a stray request 200 ms of message loop to show up before counting.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (server.getRequestCount(), 0);
}

TEST (LyricsSearchAgainstServer, AStalledReplyEndsAtTheTimeout)
{
    // This reply never completes, so only the request timeout can end the search.
    LocalHttpServer server ({ 200, "", true });
    LyricsFinderContent content ("Blue Road", {}, {}, std::make_unique<UrlHttpFetcher>(), server.address());
    // Set before startSearch so this search uses it; 1000 ms keeps the test short. The outcome is
    // the connection-failure text, not an HTTP error.
    content.requestTimeoutMs = 1000;
    content.startSearch();
    ASSERT_TRUE (searchEnds (content));
    EXPECT_EQ (content.statusLabel.getText(), "Could not connect to the lyrics service. Check your internet connection.");
    EXPECT_TRUE (content.searchButton.isEnabled());
    EXPECT_EQ (content.resultsBox.getNumItems(), 0);
}

// Closing the dialog mid-search cancels the request: the job returns because it was told to,
// and its late answer reaches nothing.
TEST (LyricsSearchAgainstServer, ClosingDuringASearchCancelsTheRequest)
{
    auto request = std::make_shared<HangingRequest>();
    bool used = false;
    {
        // The address is never contacted, because the hanging fetcher ignores the URL. The content
        // lives only in this block, so leaving the block destroys it mid-request.
        LyricsFinderContent content ("Blue Road", {}, [&] (const juce::String&) { used = true; },
                                     std::make_unique<HangingFetcher> (request), "http://127.0.0.1:9/");
        content.startSearch();
        // Waits until the job is blocked inside get, so the cancel meets a live request.
        ASSERT_TRUE (request->started.wait (30000));
    }
    // True right after the block means the content's destructor waited for the job to return.
    EXPECT_TRUE (request->returned.load()) << "the job ended before the content was gone";
    // wait (0) only reads the manual-reset event; had get timed out after 60 s instead, the event
    // would still be unset.
    EXPECT_TRUE (request->cancelled.wait (0)) << "ended by the cancel, not by a time limit";
    // Gives any posted result 100 ms to arrive; the callback must still not run.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_FALSE (used);
}

TEST (LyricsSearchDialog, UseLyricsTakesThePreviewWithoutTrailingBlankLinesAndIgnoresBlankText)
{
    juce::StringArray used;
    // No search is started here; results are fed in through showResults.
    LyricsFinderContent content ("T", {}, [&] (const juce::String& text) { used.add (text); }, std::make_unique<TableHttpFetcher>());
    LyricsSearchResult blank, lyrics;
    blank.trackName = "Blank";
    blank.lyrics = "   ";
    lyrics.trackName = "Song";
    // Trailing blank lines, including one holding only spaces, are cut from the text used:
    // 'One\nTwo\n\n  \n' becomes 'One\nTwo'.
    lyrics.lyrics = "One\nTwo\n\n  \n";
    content.showResults ({ blank, lyrics }, {});
    EXPECT_FALSE (content.useLyricsButton.isEnabled()) << "the first hit holds only spaces";
    // Called directly, bypassing the disabled button; the call itself still refuses blank text.
    content.useSelectedLyrics();
    EXPECT_TRUE (used.isEmpty());
    content.resultsBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (content.useLyricsButton.isEnabled());
    content.useSelectedLyrics();
    EXPECT_EQ (used, juce::StringArray { "One\nTwo" });
}

// From the Find Lyrics button to the song: the dialog searches the selected song's name, and
// Use Lyrics writes into that song even after the rows moved.
TEST (LyricsSearchDialog, UseLyricsWritesIntoTheSongItWasOpenedForAfterRowsMoved)
{
    LocalHttpServer server ({ 200, twoHits });
    MainComponent main;
    MainScreenTestAccess access (main);
    main.setSize (1400, 900);
    // The files need not exist. The first name's ' - ' later yields artist and title, with the
    // extension dropped.
    access.loadSetlist ({ juce::File ("/nonexistent/Night Band - Blue Road.wav"), juce::File ("/nonexistent/Other.wav"),
                          juce::File ("/nonexistent/Third.wav") });
    auto& presentation = main.getServices().presentation;
    const auto address = server.address();
    // Points the dialog's searches at the local server instead of the default service.
    presentation.lyricsServiceAddress = [address] { return address; };

    auto& button = main.getMiddlePanel().songNotes.findLyricsButton;
    main.getPlaylistBox().deselectAllRows();
    // The panel is refreshed by hand after each selection change so the button state follows it.
    main.getServices().presentation.updateSongNotesPanel();
    EXPECT_FALSE (button.isEnabled()) << "no row selected";
    main.getPlaylistBox().selectRow (0);
    main.getServices().presentation.updateSongNotesPanel();
    ASSERT_TRUE (button.isEnabled());
    EXPECT_EQ (button.getTooltip(), "Search LRCLIB, preview matches, then choose whether to use the lyrics");

    // onClick is called directly; the dialog opens and is reachable through getLyricsFinder.
    button.onClick();
    auto* content = presentation.getLyricsFinder();
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->titleEditor.getText(), "Blue Road");
    EXPECT_EQ (content->artistEditor.getText(), "Night Band");
    EXPECT_EQ (server.getRequestCount(), 0) << "nothing is sent before Search";
    auto* dialog = content->findParentComponentOfClass<juce::DialogWindow>();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Find Lyrics");

    content->searchButton.onClick();
    ASSERT_TRUE (searchEnds (*content));
    ASSERT_EQ (content->resultsBox.getNumItems(), 2);
    if (auto* top = content->getTopLevelComponent())
        saveScreenshotIfAsked (top->createComponentSnapshot (top->getLocalBounds()), "find-lyrics-results");

    // The song's identity is kept so its row can be found again after the move.
    const auto song = main.getPlaylist().getReference (0).identity.get();
    // Moves row 0 to the end, so row 0 now holds another song; a write by the old row number would
    // land there.
    main.movePlaylistItem (0, 2);
    ASSERT_EQ (findSongRow (main.getPlaylist(), song), 2);
    // Selecting the moved song lets the notes editor show what was written.
    main.getPlaylistBox().selectRow (2);
    content->useLyricsButton.onClick();

    // The first hit's plain lyrics, with the trailing newline cut.
    EXPECT_EQ (main.getPlaylist().getReference (2).notes, "Down the blue road\nWe ride tonight");
    EXPECT_TRUE (main.getPlaylist().getReference (0).notes.isEmpty());
    EXPECT_TRUE (main.getPlaylist().getReference (1).notes.isEmpty());
    EXPECT_EQ (main.getMiddlePanel().songNotes.songNotesEditor.getText(), "Down the blue road\nWe ride tonight")
        << "the selected song's notes show the lyrics";
    EXPECT_TRUE (main.getServices().setlistFiles.isPlaylistAutosavePending());
    // The dialog closes after Use Lyrics through the message loop, so the loop is pumped until the
    // finder is gone.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return presentation.getLyricsFinder() == nullptr; }, 10000)) << "the dialog closed";
}

TEST (LyricsSearchDialog, ASongRemovedWhileTheDialogIsOpenTakesNothing)
{
    MainComponent main;
    MainScreenTestAccess access (main);
    access.loadSetlist ({ juce::File ("/nonexistent/Gone.wav"), juce::File ("/nonexistent/Stays.wav") });
    auto& presentation = main.getServices().presentation;
    // Fetches go to a TableHttpFetcher, and the hit is fed in by hand below.
    presentation.makeLyricsFetcher = [] { return std::make_unique<TableHttpFetcher>(); };
    main.getPlaylistBox().selectRow (0);
    main.getMiddlePanel().songNotes.findLyricsButton.onClick();
    auto* content = presentation.getLyricsFinder();
    ASSERT_NE (content, nullptr);

    // The song is removed from the model while the dialog is open, and the list box is refreshed.
    main.getServices().setlistModel.removeRow (0);
    main.getPlaylistBox().updateContent();
    LyricsSearchResult hit;
    hit.trackName = "Gone";
    hit.lyrics = "Words";
    content->showResults ({ hit }, {});
    content->useLyricsButton.onClick();
    ASSERT_EQ (main.getPlaylist().size(), 1);
    EXPECT_TRUE (main.getPlaylist().getReference (0).notes.isEmpty()) << "the song now in that row is not touched";
    // Closes the dialog before main is destroyed.
    presentation.closeLyricsSearch();
}
