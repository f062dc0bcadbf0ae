/*
 * Scans the text once, counting how deeply arrays and objects are open outside quoted strings, and
 * answers true as soon as that depth passes the limit.
 */
#include "common/JsonSafety.h"

bool jsonNestsDeeperThan (const juce::String& text, int maxDepth)
{
    int depth = 0;
    juce::juce_wchar quote = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (quote != 0)
        {
            // The escaped character, even a quote, is skipped so it cannot end the string.
            if (c == '\\' && ! p.isEmpty())
                ++p;
            else if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > maxDepth)
                return true;
        }
        else if ((c == ']' || c == '}') && depth > 0)
        {
            // A closer with nothing open is ignored, so depth never goes below zero.
            --depth;
        }
    }
    return false;
}
