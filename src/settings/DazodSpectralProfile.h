#pragma once

#include <array>

/** A five-band spectral profile, low to high: each band's energy as a share of the
    five-band total, so a valid profile's values lie in 0..1 and add up to 1. */
struct DazodSpectralProfile
{
    bool valid = false;
    std::array<float, 5> bands {};

    bool operator== (const DazodSpectralProfile& o) const { return valid == o.valid && bands == o.bands; }
    bool operator!= (const DazodSpectralProfile& o) const { return ! (*this == o); }
};
