// The Live Space settings a window or the batch window stores: a settings file that keeps
// refusing them is said once, not once per store of a trim drag.
#include <gtest/gtest.h>

#include "settings/AppSettings.h"
#include "media/AudioReaderFactory.h"
#include "mixerui/MixerWindowHost.h"
#include "support/RecordingMidiBackend.h"
#include "support/MediaFixtures.h"

namespace
{
struct LiveSpaceHostRig
{
    LiveSpaceHostRig() { useFolder (folder.getFolder().getChildFile ("settings")); }

    void useFolder (const juce::File& where)
    {
        // The next store opens the file at the new place.
        properties.closeFiles();
        auto options = makeSettingsStoreOptions();
        options.folderName = where.getFullPathName();
        properties.setStorageParameters (options);
    }

    // Settings whose folder would have to be made inside a file.
    void makeUnwritable()
    {
        const auto blocker = folder.getFolder().getChildFile ("blocker");
        ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
        useFolder (blocker.getChildFile ("settings"));
    }

    ScopedTempFolder folder;
    juce::ApplicationProperties properties;
    SetlistModel setlist;
    RecordingMidiBackend midi;
    DazodExternalMixerController mixer { MixerUdpSocketFactory(), nullptr, &midi };
    SmartVocalHost smartVocal { setlist, mixer, makeBasicAudioReaderFactory() };
    juce::AudioDeviceManager devices;
    MixerWindowHost host { setlist, smartVocal, mixer, properties, devices, MixerWindowServices { &midi, {}, nullptr } };
};
} // namespace

TEST (MixerWindowHostLiveSpace, AFileThatKeepsRefusingTheSettingsIsSaidOncePerEpisode)
{
    LiveSpaceHostRig rig;
    juce::StringArray warnings;
    rig.host.showWarning = [&warnings] (const juce::String& title, const juce::String& text) { warnings.add (title + ": " + text); };

    DazodLiveSpaceSettings live;
    live.enabled = true;
    EXPECT_TRUE (rig.host.storeLiveSpaceSettings (live));
    EXPECT_TRUE (warnings.isEmpty());

    rig.makeUnwritable();
    // A trim drag's stores, every one refused.
    for (int i = 0; i < 20; ++i)
    {
        live.manualTrimDb = (float) i * 0.1f;
        EXPECT_FALSE (rig.host.storeLiveSpaceSettings (live)) << i;
    }
    ASSERT_EQ (warnings.size(), 1);
    EXPECT_EQ (warnings[0], juce::String (MixerWindowHost::liveSpaceTitle) + ": " + MixerWindowHost::liveSpaceNotSavedText);

    // Once the file takes them again, a later refusal is a new episode and is said again.
    rig.useFolder (rig.folder.getFolder().getChildFile ("settings"));
    EXPECT_TRUE (rig.host.storeLiveSpaceSettings (live));
    EXPECT_FLOAT_EQ (loadLiveSpaceSettings (rig.properties).manualTrimDb, live.manualTrimDb);
    rig.makeUnwritable();
    EXPECT_FALSE (rig.host.storeLiveSpaceSettings (live));
    EXPECT_EQ (warnings.size(), 2);
}
