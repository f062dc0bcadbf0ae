#pragma once

// The page a mixer setup shows, one at a time. The vocal profile library stands in for the
// singer page (its own view only with no mixer); a smart vocal run that finds the default
// singer's mixer set-up missing shows the singer panel on the SMART FX page.
enum class MixerPage : int
{
    mixer,
    singerSetup,
    vocalProfileLibrary,
    smartFx,
    singerOnSmartFx,
    backingEq
};

// The singer and venue controls are open (on their page, in the library or beside SMART FX).
constexpr bool showsSingerSetup (MixerPage page) noexcept
{
    return page == MixerPage::singerSetup || page == MixerPage::vocalProfileLibrary || page == MixerPage::singerOnSmartFx;
}

// The singer page on its own: not the panel beside SMART FX.
constexpr bool showsSingerPageAlone (MixerPage page) noexcept
{
    return page == MixerPage::singerSetup || page == MixerPage::vocalProfileLibrary;
}

constexpr bool showsSmartFx (MixerPage page) noexcept
{
    return page == MixerPage::smartFx || page == MixerPage::singerOnSmartFx;
}
