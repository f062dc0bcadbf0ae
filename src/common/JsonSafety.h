#pragma once

#include "common/JuceHeaders.h"

// Replies from other machines are parsed with JUCE's JSON reader, which descends once per
// array or object: a reply nested deep enough would run it off the stack.

// Far deeper than any reply the program reads (an array of objects, an object of objects).
constexpr int maxJsonReplyDepth = 64;

// Whether arrays and objects open more than maxDepth deep, counted as the reader meets them:
// brackets inside strings ("..." or '...', backslash escapes skipped) do not count.
bool jsonNestsDeeperThan (const juce::String& text, int maxDepth);
