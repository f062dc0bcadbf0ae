#pragma once

#include "platform/HttpFetcher.h"
#include "common/JobPool.h"
#include "common/JuceHeaders.h"
#include "lyrics/LyricsSearch.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// The Find Lyrics dialog's content: a title and an optional artist, one search on its own
// thread when Search is pressed, the hits with a preview, and Use Lyrics. Message thread; the
// request runs on the content's one-thread pool and its answer comes back as a posted call.
class LyricsFinderContent final : public juce::Component,
                                  private juce::Timer
{
public:
    LyricsFinderContent (const juce::String& initialTitle, const juce::String& initialArtist,
                         std::function<void (const juce::String&)> useLyrics,
                         std::unique_ptr<HttpFetcher> fetcherToUse = std::make_unique<UrlHttpFetcher>(),
                         juce::String serviceAddressToUse = LyricsSearch::defaultAddress);
    ~LyricsFinderContent() override;

    void resized() override;

    void startSearch();
    void showSelectedResult();
    void useSelectedLyrics();
    void closeWithResult (int result);
    void showResults (std::vector<LyricsSearchResult> hits, const juce::String& message);

    bool isSearching() const noexcept { return searching; }
    const std::vector<LyricsSearchResult>& getResults() const noexcept { return results; }

    // A request that has not finished by then is given up as unreachable.
    int requestTimeoutMs = LyricsSearch::requestTimeoutMs;

    juce::Label titleLabel, artistLabel, statusLabel, creditLabel;
    juce::TextEditor titleEditor, artistEditor, previewEditor;
    juce::TextButton searchButton { "Search" }, useLyricsButton { "Use Lyrics" }, cancelButton { "Cancel" };
    juce::ComboBox resultsBox;

private:
    void timerCallback() override;

    std::vector<LyricsSearchResult> results;
    std::function<void (const juce::String&)> onUseLyrics;
    std::unique_ptr<HttpFetcher> fetcher;
    const juce::String serviceAddress;
    // Set when the content closes, so that a job that has not started yet sends nothing.
    std::shared_ptr<std::atomic<bool>> closing = std::make_shared<std::atomic<bool>> (false);
    bool searching = false;
    juce::uint32 searchStartedMs = 0;
    JobPool searchPool { 1 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (LyricsFinderContent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LyricsFinderContent)
};
