#pragma once

// How a video or the lyrics are presented on a second display. The settings file keeps the
// numbers.
enum class PresentationMode { disabled = 0, half = 1, full = 2 };
