/*
 * Copies a song's mixer settings between its song record and a DazodExternalMixerSongState in both
 * directions. buildExternalMixerSongState reads the record's fields and appends each stem's recall
 * in stem order. copySongStateIntoPlaylistItem writes those fields back and matches recalls to
 * stems by index.
 */
#include "song/SongStateTransfer.h"

DazodExternalMixerSongState buildExternalMixerSongState (const PlaylistItem& item)
{
    DazodExternalMixerSongState state;
    state.kind = item.mixerKind;
    state.recallOnPlay = item.mixerRecallOnPlay;
    state.track = item.trackRecall;
    for (const auto& stem : item.stems)
        state.stems.add (stem.recall);
    state.space = item.vocalSpace;
    state.dynamics = item.vocalDynamics;
    assignFxSlotStates (state.fxSlots, item.fxSlots);
    state.singers = item.singers;
    state.selectedVocalChannel = item.selectedVocalChannel;
    state.selectedFxSlot = item.selectedFxSlot;
    state.performanceEq = item.performanceEq;
    return state;
}

void copySongStateIntoPlaylistItem (PlaylistItem& item, const DazodExternalMixerSongState& state)
{
    item.mixerKind = state.kind;
    item.mixerRecallOnPlay = state.recallOnPlay;
    item.trackRecall = state.track;
    item.vocalSpace = state.space;
    item.vocalDynamics = state.dynamics;
    item.fxSlots = state.fxSlots;
    item.singers = state.singers;
    item.selectedVocalChannel = state.selectedVocalChannel;
    item.selectedFxSlot = state.selectedFxSlot;
    item.performanceEq = state.performanceEq;

    // The record's stem count decides the loop: with 3 stems and 5 recalls, recalls 3 and 4 are
    // ignored; with 5 stems and 3 recalls, stems 3 and 4 get a default recall.
    for (int i = 0; i < item.stems.size(); ++i)
        item.stems.getReference (i).recall = i < state.stems.size() ? state.stems.getReference (i)
                                                                    : DazodExternalMixerChannelRecall();
}
