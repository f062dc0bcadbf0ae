// Prints the time to build the full setlist audit of a 200-song setlist and the cost of one
// 2 Hz refresh of the FX summary (the song state and its whole design text rebuilt).
#include "BestTime.h"
#include "mixerui/SmartVocalFxSummaryWindow.h"
#include "smartvocal/SmartVocalFxSummaryText.h"
#include "song/XAirFxCatalogue.h"

#include <cstdio>

namespace
{
DazodExternalMixerSongState designedSong (int i)
{
    DazodExternalMixerSongState s;
    s.kind = i % 3 == 0 ? DazodExternalMixerKind::flow8 : DazodExternalMixerKind::xair;
    s.singers[0].configured = true;
    for (int n = 0; n < 4; ++n)
    {
        auto& slot = s.fxSlots[(size_t) n];
        slot.configured = slot.enabled = slot.designedForTrack = true;
        slot.algorithm = (i + n * 3) % 13;
        slot.effectParam = xairFxDefaultParameters (slot.algorithm);
        slot.flow8Preset = 1 + (i + n) % 16;
        slot.autoSelectionDiagnostics = "score 0.8 over 0.7";
        s.singers[0].fxSend[(size_t) n] = -20.0f + (float) n;
    }
    return s;
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI gui;
    SmartVocalReportRows rows;
    rows.numRows = 200;
    rows.songName = [] (int row) { return "Song " + juce::String (row + 1); };
    rows.songState = [] (int row) { return designedSong (row); };
    rows.liveSpace = [] { return DazodLiveSpaceSettings(); };

    int length = 0;
    const double audit = bestSeconds (5, [&] { length = buildFullSetlistAuditText (rows, juce::Time::getCurrentTime()).length(); });
    std::printf ("full setlist audit, 200 songs: %.2f ms (%d characters)\n", audit * 1000.0, length);

    // The window's refresh: the song state asked for, the design text rebuilt and, as after an
    // edit in the mixer window, written into the editor with the caret kept.
    int tick = 0;
    DazodSmartVocalFxSummaryWindow summary (1, 0, [] (int) { return juce::String ("Song 1"); },
                                            [&tick] (int) { auto s = designedSong (1); s.singers[0].fxSend[0] = -30.0f + (float) (tick % 20); return s; },
                                            [] { return DazodLiveSpaceSettings(); }, nullptr);
    const double changed = bestSeconds (20, [&] { ++tick; summary.refreshSongDetail(); });
    const double unchanged = bestSeconds (20, [&] { summary.refreshSongDetail(); });
    std::printf ("one 2 Hz summary refresh after an edit: %.3f ms; with nothing changed: %.3f ms\n", changed * 1000.0, unchanged * 1000.0);
    return 0;
}
