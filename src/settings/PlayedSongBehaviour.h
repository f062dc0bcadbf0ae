#pragma once

// What a stop does to the row that played; stored in the settings as its number.
enum class PlayedSongBehaviour
{
    remove = 0,
    greyOut = 1,
    tick = 2
};
