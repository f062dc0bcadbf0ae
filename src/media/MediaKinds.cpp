/*
 * Classifies a file as video by its extension alone.
 */
#include "media/MediaKinds.h"

bool isVideoFileExtension (const juce::File& file)
{
    return file.hasFileExtension (".mp4;.mov;.mkv;.avi");
}
