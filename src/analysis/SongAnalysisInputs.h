#pragma once

#include "analysis/LoudnessAnalysisRunner.h"

/*  What the analyses take from a song record. Written against the record's field names
    (path, stems with path / mono / gainDb, stemFiles) so that any song record type fits.
*/

/** The stems to mix: the song's stems with their mono flag and gain when it has any,
    otherwise its bare stem files (not mono, 0 dB). Empty for a single-file song. */
template <typename Song>
std::vector<StemMixInput> stemMixInputsFor (const Song& song)
{
    std::vector<StemMixInput> inputs;

    if (! song.stems.isEmpty())
    {
        for (const auto& stem : song.stems)
            inputs.push_back ({ stem.path, stem.mono, stem.gainDb });
    }
    else
    {
        for (const auto& file : song.stemFiles)
            inputs.push_back ({ file, false, 0.0f });
    }

    return inputs;
}

/** A loudness job for the song at a row; songKey is its identity. */
template <typename Song>
LoudnessJobItem loudnessJobItemFor (const Song& song, int row, const juce::String& songKey)
{
    LoudnessJobItem item;
    item.songKey = songKey;
    item.rowHint = row;
    item.mediaFile = song.path;
    item.stems = stemMixInputsFor (song);
    return item;
}
