#include <gtest/gtest.h>

#include "mixerlink/FakeXrMixer.h"
#include "mixerui/MixerWindowHost.h"
#include "smartvocal/SmartVocalDesignFixtures.h"
#include "support/MediaFixtures.h"
#include "support/MessagePump.h"
#include "support/ModalDialogs.h"

// The Smart FX batch window over a real setlist: every queued song is analysed and designed in a
// hidden window, stored into itself, and nothing reaches the mixer.

namespace
{
struct BatchRig
{
    BatchRig()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "DazodBatchTest";
        options.filenameSuffix = ".settings";
        options.folderName = folder.getFile ("settings").getFullPathName();
        properties.setStorageParameters (options);
        host.showWarning = [this] (const juce::String& title, const juce::String&) { warnings.add (title); };
    }

    ~BatchRig() { smartVocal.shutdown(); }

    void addSong (const juce::String& name, DazodExternalMixerKind kind)
    {
        const auto file = folder.getFile (name + ".wav");
        ASSERT_TRUE (makeSineWav (file, 3.0, 220.0, 44100.0, 2));
        PlaylistItem song;
        song.path = file;
        song.mixerKind = kind;
        song.loudnessMeasured = true;
        song.measuredLufs = -16.0f;
        setlist.addSong (song);
    }

    ScopedTempFolder folder;
    juce::ApplicationProperties properties;
    SetlistModel setlist;
    DazodExternalMixerController mixer;
    SmartVocalHost smartVocal { setlist, mixer, makeBasicAudioReaderFactory() };
    juce::AudioDeviceManager devices;
    MixerWindowHost host { setlist, smartVocal, mixer, properties, devices, {} };
    juce::StringArray warnings;
};
} // namespace

TEST (SmartFxBatchWindow, ANotReadySingerRefusesTheRunAndTheCountsFollowTheToggle)
{
    BatchRig rig;
    rig.addSong ("One", DazodExternalMixerKind::xair);
    rig.addSong ("Two", DazodExternalMixerKind::flow8);
    rig.setlist.selectRow (1);
    auto window = rig.host.makeSmartVocalSetlistWindow();
    ASSERT_NE (window, nullptr);

    EXPECT_EQ (window->getSingerSummaryText(), "No saved Singer Profile / Smart Singer + Venue Setup");
    EXPECT_EQ (window->getMixerBoxId(), 3) << "the selected FLOW 8 song starts the box on FLOW 8";
    EXPECT_EQ (window->getCountsText(), "2 songs | 0 already designed | 2 to process");
    window->getProcessNewToggle().setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (window->getCountsText(), "2 songs | 0 already designed | 2 to process");

    window->getRunButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    auto* box = openDialog();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Singer Profile Not Ready");
    answer (*box, 0);
    EXPECT_FALSE (window->getBatch().isRunning());
}

TEST (SmartFxBatchWindow, EverySongIsDesignedInAHiddenWindowStoredIntoItselfAndNothingIsSent)
{
    FakeXrMixer peer ("XR18");
    ASSERT_TRUE (peer.start());

    BatchRig rig;
    auto global = rig.mixer.getGlobalSettings();
    global.xairHost = "127.0.0.1";
    global.xairPort = peer.getPort();
    global.defaultSingerConfigured = true;
    global.defaultSingerChannel = 1;
    global.singers[0] = SmartVocalDesignFixtures::singerProfile ("Anna", 1, 0.0f);
    global.singers[0].mixerSetupConfigured = true;
    auto& setup = global.singers[0].mixerSetups[0];
    setup.configured = true;
    setup.useGlobalFxRack = true;
    setup.fxUse = { true, true, false, false };
    rig.mixer.setGlobalSettings (global);

    for (auto name : { "First", "Second", "Third" })
        rig.addSong (name, DazodExternalMixerKind::none);
    const auto identityOfThird = rig.setlist.getItems().getReference (2).identity.get();

    auto window = rig.host.makeSmartVocalSetlistWindow();
    ASSERT_TRUE (window->getSingerSummaryText().endsWith ("  - READY")) << window->getSingerSummaryText();
    peer.clearLog();

    window->getRunButton().triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return window->getBatch().isRunning() || openDialog() != nullptr; }));
    ASSERT_TRUE (window->getBatch().isRunning()) << window->getBatch().getStatus() << " / " << window->getBatch().getLog() << " / " << (openDialog() != nullptr ? openDialog()->getName() : juce::String());
    EXPECT_FALSE (window->getRunButton().isEnabled());
    EXPECT_TRUE (window->getStopButton().isEnabled());

    // The third song moves to the top while the first is designed: it is still designed as itself.
    rig.setlist.moveRow (2, 0);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! window->getBatch().isRunning(); }, 120000));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    const auto& batch = window->getBatch();
    EXPECT_EQ (batch.getSucceeded(), 3) << batch.getLog();
    EXPECT_TRUE (batch.getStatus().startsWith ("Smart FX batch complete.")) << batch.getStatus();
    EXPECT_EQ (rig.host.getHiddenBatchWindowCount(), 0) << "every hidden window is released";
    EXPECT_TRUE (window->getLog().getText().contains ("[1/3] First ..."));

    // Each stored design is the batch's kind, in its own song.
    for (int row = 0; row < rig.setlist.size(); ++row)
    {
        const auto& song = rig.setlist.getItems().getReference (row);
        EXPECT_EQ (song.mixerKind, DazodExternalMixerKind::xair) << row;
        EXPECT_TRUE (rig.smartVocal.playlistRowHasSmartFxDesign (row)) << row;
    }
    EXPECT_EQ (rig.setlist.getItems().getReference (0).identity.get(), identityOfThird);
    EXPECT_EQ (window->getCountsText(), "3 songs | 3 already designed | 0 to process");

    // Designs are stored, never sent.
    int writes = 0;
    for (const auto& m : peer.getLog())
        writes += m.typeTags.length() > 1 ? 1 : 0;
    EXPECT_EQ (writes, 0);
}

TEST (SmartFxBatchWindow, ViewResultsOpensTheSummaryOnlyWhenTheHostOffersIt)
{
    BatchRig rig;
    rig.addSong ("One", DazodExternalMixerKind::xair);

    auto without = rig.host.makeSmartVocalSetlistWindow();
    EXPECT_FALSE (without->getViewButton().isEnabled());
    EXPECT_EQ (without->getViewButton().getTooltip(), "Not available yet");

    int opened = 0;
    rig.host.onViewResults = [&opened] { ++opened; };
    auto with = rig.host.makeSmartVocalSetlistWindow();
    ASSERT_TRUE (with->getViewButton().isEnabled());
    with->getViewButton().triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return opened == 1; }));
}
