#pragma once

// Counts every thread the test program starts (std::thread, juce::Thread, pools): the test
// binary puts its own pthread_create in front of the C library's and forwards to it.
long threadsCreatedSoFar() noexcept;
