/*
 * Tests the vocal profile library view of a mixer window that has no mixer: its rows, the
 * selection, renaming, deleting and importing an a cappella file. Each test builds a LibraryRig,
 * whose five configured profiles and two song singers set the starting state. It makes a window
 * from the rig's song and presses its controls. Commits reach the rig, which counts them in
 * commits and keeps committedSettings and committed, so a test can check what was stored and when.
 * Dialogs are found with openDialog() and closed with answer(), where 1 confirms and 0 declines.
 */
#include <gtest/gtest.h>

#include "mixerui/MixerWindowTestRig.h"
#include "support/MessagePump.h"
#include "support/ModalDialogs.h"

// The vocal profile library view of the mixer window without a mixer: its rows, the selection,
// renaming and deleting a profile, each stored through the host at once.

namespace
{
// Five profiles in the library, two of them used by the song's singers.
struct LibraryRig : MixerWindowTestRig
{
    LibraryRig() : MixerWindowTestRig (1000)
    {
        size = { 1280, 760 };
        // Slot numbers are 1-based, so n - 1 indexes global.singers; slot 30's voice is invalid
        // and its row is shown as incomplete.
        for (int n : { 2, 17, 18, 19, 30 })
        {
            auto& p = global.singers[(size_t) n - 1];
            p.configured = true;
            p.name = "Voice " + juce::String (n);
            p.voice.valid = n != 30;
            p.voice.bands = { 0.2f, 0.2f, 0.2f, 0.2f, 0.2f };
        }
        global.voiceProfileName = "Voice 18";
        song = buildExternalMixerSongState (PlaylistItem());
        song.singers[0].configured = true;
        // Song singer 0 uses slot 18 and singer 1 uses slot 17, yet the library selects 17 first.
        song.singers[0].profileSourceChannel = 18;
        song.singers[1].configured = true;
        song.singers[1].profileSourceChannel = 17;
    }

    // Builds each window from this rig's song, so every test starts from the singers set above.
    std::unique_ptr<ExternalMixerSetupWindow> make() { return MixerWindowTestRig::make (song); }

    DazodExternalMixerSongState song;
};

// Finds a library row by its text, not by position. The trailing space in the prefix keeps slot 2
// from matching a row for slot 20 or higher. A nullptr result means no row still shows that
// default name.
juce::TextButton* rowButton (ExternalMixerSetupWindow& w, int slot)
{
    auto* viewport = static_cast<juce::Viewport*> (w.getControl (MixerControl::libraryViewport));
    auto* container = viewport->getViewedComponent();
    const auto shown = "Voice " + juce::String (slot);
    for (auto* child : container->getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText().startsWith (shown + " "))
            return b;
    return nullptr;
}

// A failed ASSERT here only ends this helper; the calling test goes on.
void openLibrary (ExternalMixerSetupWindow& w)
{
    pressButton (w, MixerControl::tabSingerSetup);
    pressButton (w, MixerControl::openLibraryButton);
    ASSERT_TRUE ((w.getSession().getPage() == MixerPage::vocalProfileLibrary));
}
} // namespace

TEST (MixerWindowVocalProfiles, TheLibraryListsTheSavedProfilesAndSelectsTheFirstSinger)
{
    LibraryRig rig;
    auto window = rig.make();
    openLibrary (*window);

    EXPECT_EQ (text (*window, MixerControl::libraryHeading), "VOCAL PROFILE LIBRARY - 5 saved - tick everyone singing this song");
    // Slot 17 is chosen even though song singer 0 uses slot 18.
    EXPECT_EQ (window->getVocalProfileLibraryView().getSelectedProfile(), 17) << "the first profile singing in the song";

    for (int n : { 2, 17, 18, 19, 30 })
    {
        auto* row = rowButton (*window, n);
        ASSERT_NE (row, nullptr) << n;
        EXPECT_TRUE (row->isVisible());
        EXPECT_FALSE (row->getBounds().isEmpty()) << n;
    }
    EXPECT_EQ (rowButton (*window, 2)->getButtonText(), "Voice 2  [XR/MR Ch 2]");
    // Slot 30 is marked incomplete because its voice.valid is false.
    EXPECT_EQ (rowButton (*window, 30)->getButtonText(), "Voice 30  [Library 14] - incomplete");
    // The selected row, slot 17, is drawn in the highlight colour.
    EXPECT_EQ (rowButton (*window, 17)->findColour (juce::TextButton::buttonColourId), juce::Colour (0xff1f4660));

    // A row click selects it.
    rowButton (*window, 19)->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (window->getVocalProfileLibraryView().getSelectedProfile(), 19);
    // Selecting a row only changes the view; nothing is committed.
    EXPECT_EQ (rig.commits, 0);

    // NEW VOCAL PROFILE: nothing selected, back to the singer and venue view.
    pressButton (*window, MixerControl::newProfileButton);
    // 0 means no profile is selected.
    EXPECT_EQ (window->getVocalProfileLibraryView().getSelectedProfile(), 0);
    EXPECT_FALSE ((window->getSession().getPage() == MixerPage::vocalProfileLibrary));
}

TEST (MixerWindowVocalProfiles, RenameIsTrimmedCarriesTheLegacyNameAndIsStored)
{
    LibraryRig rig;
    auto window = rig.make();
    openLibrary (*window);
    rowButton (*window, 18)->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    pressButton (*window, MixerControl::renameProfileButton);
    auto* dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Rename Vocal Profile");
    EXPECT_EQ (dialog->getTextEditorContents ("profileName"), "Voice 18");
    // Surrounding spaces are trimmed before storing, so the stored name is "Mara" at index 17,
    // which is slot 18.
    dialog->getTextEditor ("profileName")->setText ("  Mara  ");
    answer (*dialog, 1);

    ASSERT_EQ (rig.commits, 1);
    EXPECT_EQ (rig.committedSettings.singers[17].name, "Mara");
    // The row now starts with "Mara", so no row matches "Voice 18 " any more.
    EXPECT_EQ (rowButton (*window, 18), nullptr) << "the row shows the new name";

    // Cancel and a blank name change nothing.
    pressButton (*window, MixerControl::renameProfileButton);
    // Declining, and then confirming a name that trims to nothing, both leave the commit count at
    // 1.
    answer (*openDialog(), 0);
    pressButton (*window, MixerControl::renameProfileButton);
    openDialog()->getTextEditor ("profileName")->setText ("   ");
    answer (*openDialog(), 1);
    EXPECT_EQ (rig.commits, 1);
}

TEST (MixerWindowVocalProfiles, DeleteAsksFirstAndResetsTheSingersThatUsedIt)
{
    LibraryRig rig;
    auto window = rig.make();
    openLibrary (*window);
    rowButton (*window, 2)->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    pressButton (*window, MixerControl::deleteProfileButton);
    auto* dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Delete Vocal Profile");
    // Declining keeps slot 2 configured in the working settings (index 1) and commits nothing.
    answer (*dialog, 0);
    EXPECT_EQ (rig.commits, 0);
    EXPECT_TRUE (window->getSession().working.settings.singers[1].configured);

    // A channel profile's question says it is also the XR/MR channel singer; a library one does not.
    rowButton (*window, 17)->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    pressButton (*window, MixerControl::deleteProfileButton);
    dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    // The commit still happens and is counted, but the host's failure text must reach the library
    // status line.
    rig.commitResult = juce::Result::fail ("disk full");
    answer (*dialog, 1);

    ASSERT_EQ (rig.commits, 1);
    // Index 16 is slot 17. Song singer 1, which used it, is reset, while singer 0, on slot 18,
    // keeps its source.
    EXPECT_FALSE (rig.committedSettings.singers[16].configured);
    EXPECT_FALSE (rig.committed.singers[1].configured) << "the singer that used it";
    EXPECT_EQ (rig.committed.singers[0].profileSourceChannel, 18) << "the other singer stays";
    EXPECT_EQ (window->getVocalProfileLibraryView().getSelectedProfile(), 0);
    EXPECT_EQ (text (*window, MixerControl::libraryStatusLabel), "Could not save the Vocal Profile library: disk full");
}

TEST (MixerWindowVocalProfiles, TheStatusLineFollowsTheSinger)
{
    // Without a mixer the window shows singer 1's voice.
    LibraryRig rig;
    // Singer slot 1 is set after the rig's constructor but before make(), so the window reads it.
    auto& first = rig.global.singers[0];
    first.configured = true;
    first.name = "Voice 1";
    first.voice.valid = true;
    first.voice.bands = { 0.125f, 0.375f, 0.2f, 0.2f, 0.1f };
    auto window = rig.make();
    pressButton (*window, MixerControl::tabSingerSetup);
    // Bands show as percentages: 0.125 shows as 12% and 0.375 as 38%, so here the two halves round
    // to the even whole number.
    EXPECT_EQ (text (*window, MixerControl::vocalProfileStatusLabel),
               "Voice 1 - Voice profile captured / analysed - Warmth 12% | Body 38% | Mid 20% | Presence 20% | Air 10% | LEVEL not calibrated");
}

TEST (MixerWindowVocalProfiles, AnAcappellaImportIsAnalysedNamedAfterItsFileAndStoredAsANewProfile)
{
    // What the host's analysis answers, and what the view then shows and stores.
    struct Case
    {
        const char* what;
        juce::Result result;
        bool validVoice;
        // A null status means the import succeeds and the name dialog opens.
        const char* status;   // null: the name dialog opens
    };
    const Case cases[] = {
        { "the file could not be read", juce::Result::fail ("The vocal file could not be read."), false, "The vocal file could not be read." },
        { "no usable audio", juce::Result::ok(), false, "The imported vocal did not contain enough usable audio." },
        { "a voice", juce::Result::ok(), true, nullptr },
    };

    for (const auto& c : cases)
    {
        LibraryRig rig;
        // Without this offer the import button would not be checked as enabled.
        rig.offers.vocalFileAnalysis = true;
        auto window = rig.make();
        auto& view = window->getVocalProfileLibraryView();
        pressButton (*window, MixerControl::tabSingerSetup);
        pressButton (*window, MixerControl::newProfileButton);
        const auto& importButton = *window->getControl (MixerControl::importAcappellaButton);
        const auto& createButton = *window->getControl (MixerControl::createProfileButton);
        ASSERT_TRUE (importButton.isEnabled()) << c.what;

        const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Mara take 2.wav");
        // The rig only records the file and its result callback; no analysis runs until the test
        // calls vocalFileReceivers[0] itself.
        view.analyseAcappellaFile (file);
        ASSERT_EQ (rig.vocalFiles.size(), 1u) << c.what;
        EXPECT_EQ (rig.vocalFiles[0], file) << c.what;
        EXPECT_TRUE (view.isImportRunning()) << c.what;
        EXPECT_FALSE (importButton.isEnabled()) << c.what;
        // While an import runs, both the import button and CREATE PROFILE are off.
        EXPECT_FALSE (createButton.isEnabled()) << c.what;
        EXPECT_EQ (text (*window, MixerControl::smartVocalStatusLabel), "ANALYSING A CAPPELLA VOCAL: Mara take 2.wav") << c.what;

        DazodSpectralProfile voice;
        voice.valid = c.validVoice;
        voice.bands = { 0.1f, 0.3f, 0.2f, 0.3f, 0.1f };
        rig.vocalFileReceivers[0] (c.result, voice);
        // Lets the posted result reach the view before it is checked.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_FALSE (view.isImportRunning()) << c.what;
        EXPECT_TRUE (importButton.isEnabled()) << c.what << ": usable again";

        if (c.status != nullptr)
        {
            EXPECT_EQ (openDialog(), nullptr) << c.what;
            EXPECT_EQ (text (*window, MixerControl::smartVocalStatusLabel), c.status) << c.what;
            EXPECT_EQ (rig.commits, 0) << c.what;
            // Failed or empty analyses open no dialog and commit nothing.
            continue;
        }

        // Named after the file, in the first free library place.
        auto* dialog = openDialog();
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getName(), "Save Vocal Profile");
        // The suggested name is the file name without its extension.
        EXPECT_EQ (dialog->getTextEditorContents ("profileName"), "Mara take 2");
        answer (*dialog, 1);

        // Slot 1 is free but not taken, and slots 17 to 19 are in use, so the import lands in slot
        // 20 (index 19).
        const auto& stored = window->getSession().working.settings.singers[19];
        EXPECT_TRUE (stored.configured);
        EXPECT_EQ (stored.name, "Mara take 2");
        EXPECT_TRUE (stored.voice.valid);
        EXPECT_EQ (stored.voice.bands, voice.bands);
        EXPECT_EQ (view.getSelectedProfile(), 20);
        ASSERT_EQ (rig.commits, 1);
        EXPECT_TRUE (rig.committedSettings.singers[19].configured);
        EXPECT_EQ (text (*window, MixerControl::smartVocalStatusLabel), "A CAPPELLA VOCAL PROFILE IMPORTED - Mara take 2");
    }
}

TEST (MixerWindowVocalProfiles, AnAcappellaAnalysisThatEndsAfterTheWindowClosedIsDropped)
{
    LibraryRig rig;
    rig.offers.vocalFileAnalysis = true;
    auto window = rig.make();
    pressButton (*window, MixerControl::tabSingerSetup);
    window->getVocalProfileLibraryView().analyseAcappellaFile (juce::File::getSpecialLocation (juce::File::tempDirectory)
                                                                   .getChildFile ("late.wav"));
    ASSERT_EQ (rig.vocalFileReceivers.size(), 1u);
    // The window is destroyed while the rig still holds the analysis callback; the late result
    // must then open no dialog and commit nothing.
    window.reset();

    DazodSpectralProfile voice;
    voice.valid = true;
    rig.vocalFileReceivers[0] (juce::Result::ok(), voice);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (openDialog(), nullptr);
    EXPECT_EQ (rig.commits, 0);
}
