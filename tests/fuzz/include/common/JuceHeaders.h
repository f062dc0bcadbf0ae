#pragma once

// The fuzz targets' stand-in for the application's JUCE header: juce_core is all the
// text readers use.
#include <juce_core/juce_core.h>
