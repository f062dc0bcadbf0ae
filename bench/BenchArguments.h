#pragma once

// Reading the benchmarks' "--name=value" arguments.
#include "common/JuceHeaders.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace bencharguments
{
// "--name=1,2.5,3" into values (replacing them); false when arg is another argument.
inline bool readNumberList (const char* arg, const char* name, std::vector<double>& values)
{
    if (std::strncmp (arg, name, std::strlen (name)) != 0)
        return false;
    values.clear();
    for (const auto& v : juce::StringArray::fromTokens (arg + std::strlen (name), ",", {}))
        values.push_back (v.getDoubleValue());
    return true;
}

// "--name=2.5" into value; false when arg is another argument.
inline bool readNumber (const char* arg, const char* name, double& value)
{
    if (std::strncmp (arg, name, std::strlen (name)) != 0)
        return false;
    value = std::atof (arg + std::strlen (name));
    return true;
}
} // namespace bencharguments
