// Prints the time to build the full setlist audit of a 200-song setlist and the cost of one
// 2 Hz refresh of the FX summary (the song state and its whole design text rebuilt).
#include "BestTime.h"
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

    size_t length = 0;
    const double audit = bestSeconds (5, [&] { length = buildFullSetlistAuditText (rows, juce::Time::getCurrentTime()).length(); });
    const double refresh = bestSeconds (20, [&] { length += buildSongDesignText ("Song 1", rows.songState (1), rows.liveSpace()).length(); });
    std::printf ("full setlist audit, 200 songs: %.2f ms (%zu characters)\n", audit * 1000.0, length);
    std::printf ("one 2 Hz summary refresh (state + design text): %.3f ms\n", refresh * 1000.0);
    return 0;
}
