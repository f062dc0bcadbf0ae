#pragma once

#include "common/JuceHeaders.h"
#include "analysis/DurationScan.h"
#include "analysis/LoudnessAnalysisRunner.h"
#include "setlist/SetlistModel.h"

#include <atomic>
#include <vector>

/*  Analyse Track, Analyse Playlist (loudness and auto level) and the duration scan of the
    setlist's songs.

    The measurements run on the loudness runner's threads and the scan thread with copies of the
    songs; their results come back to this owner on the message thread and find their song again
    by its row identity, never by the row index it had. What the screen shows (texts, the Volume
    slider, message boxes) goes out through the listener. Message thread only.
*/
class SongAnalysis : private SetlistModel::Listener
{
public:
    /** Called synchronously on the message thread, in the order the screen updates. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void analysisMessage (juce::MessageBoxIconType, const juce::String& title, const juce::String& message) {}
        virtual void analyseTrackEnabledChanged (bool enabled) {}
        virtual void measuredLoudnessTextChanged (const juce::String& text) {}
        virtual void playlistAnalysisTextChanged (const juce::String& text) {}
        /** Auto level wrote the row's gain: the playing song's audio follows. */
        virtual void songAutoLevelled (int row) {}
        /** Analyse Track levelled this row: its new gain is reported as an edit. */
        virtual void measuredSongGainReady (int row) {}
        /** Songs were levelled; showSelectedSong: the selected song's gain and loudness are
            shown again; edited: the setlist changed. */
        virtual void analysedSongsChanged (bool showSelectedSong, bool edited) {}
        /** A scan started or ended, or the songs were planned: the set time shows it. */
        virtual void durationScanChanged() {}
        /** A scan's results arrived and were written. */
        virtual void durationScanFinished() {}
        /** The scan's results went into the setlist; copies of it may take them too. */
        virtual void durationsScanned (const std::vector<DurationScanResult>& results) {}
    };

    explicit SongAnalysis (SetlistModel& setlist);
    ~SongAnalysis() override;

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    //==============================================================================
    // Loudness
    /** Measures the selected song and levels it to the target as typed. */
    void analyseSelectedTrack (float targetLufs);
    /** Starts the playlist analysis towards the typed target, or cancels the running one. */
    void analysePlaylist (double typedTargetLufs);
    bool isPlaylistAnalysisRunning() const noexcept { return playlistLoudnessAnalysisRunning; }

    /** Replaces the measurement for analyses started from now on (tests hold songs back with it). */
    void setMeasureFunction (LoudnessAnalysisRunner::MeasureFunction f) { loudnessRunner.setMeasureFunction (std::move (f)); }
    /** Readers over the formats the show plays, as the measurements open them. */
    AudioReaderFactory getAnalysisReaders() const { return makeMediaAudioReaderFactory (analysisFormats); }

    //==============================================================================
    // Durations
    /** Scans the songs without a length; a request during a scan becomes one rescan after it. */
    void scanMissingDurations();
    void applyScannedDurations (const std::vector<DurationScanResult>& results);
    bool isDurationScanRunning() const noexcept { return durationScanRunning; }
    /** The scan thread is joined, bounded; its results are dropped. */
    void stopDurationScan();

    /** Cancels and joins every analysis thread (bounded); results still queued are dropped. */
    void shutdownLoudness();

private:
    void showMeasurementResult (const LoudnessJobResult& result, float targetLufs);
    void showPlaylistLoudnessItemProgress (int k, int total, bool multitrack);
    void showPlaylistLoudnessProgress (const std::vector<LoudnessJobResult>& results, double targetLufs,
                                       bool cancelled, int processed, int total);
    int findAnalysedSongRow (const LoudnessJobResult& result) const;
    void applySongAutoLevel (int row, float targetLufs, double measuredLufs, SongField field);
    void message (juce::MessageBoxIconType, const juce::String& title, const juce::String& text);

    // A set that replaced the songs (a load) has its missing lengths measured.
    void setlistChanged (const SetlistChange& change) override;

    SetlistModel& setlist;
    const juce::Array<PlaylistItem>& playlist;   // the setlist's songs, in row order; edited through the setlist

    // Loudness analysis reads with its own readers, in every format the show plays.
    std::shared_ptr<juce::AudioFormatManager> analysisFormats { makeDazodAudioFormatManager() };
    LoudnessAnalysisRunner loudnessRunner { makeMediaAudioReaderFactory (analysisFormats) };
    bool playlistLoudnessAnalysisRunning = false;
    std::atomic<bool> playlistLoudnessCancelRequested { false };

    bool durationScanRunning = false;
    bool durationRescanRequested = false;
    DurationScanner durationScanner;   // one scan thread at a time; joined at shut-down

    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SongAnalysis)
    JUCE_DECLARE_NON_COPYABLE (SongAnalysis)
};
