#include <gtest/gtest.h>

#include "app/AudioSettingsLayout.h"
#include "app/AudioSettingsPage.h"
#include "app/MainComponent.h"
#include "common/MillisecondClock.h"
#include "support/MessagePump.h"
#include "support/ReplayAudioDevice.h"
#include "support/TestJackServer.h"

#include <jack/jack.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <mutex>

namespace
{
void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

AudioSettingsPage* findPage (juce::Component& root)
{
    // A tab's page is a child only while its tab is shown.
    if (auto* tabs = dynamic_cast<juce::TabbedComponent*> (&root))
        for (int i = 0; i < tabs->getNumTabs(); ++i)
            if (auto* page = dynamic_cast<AudioSettingsPage*> (tabs->getTabContentComponent (i)))
                return page;

    for (auto* child : root.getChildren())
    {
        if (auto* page = dynamic_cast<AudioSettingsPage*> (child))
            return page;
        if (auto* page = findPage (*child))
            return page;
    }
    return nullptr;
}

juce::StringArray itemTexts (const juce::ComboBox& box)
{
    juce::StringArray texts;
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i));
    return texts;
}

// A JACK client standing in for an output device: its input ports record the loudest sample
// each one received, written by the JACK process thread and read by the test.
class JackSink
{
public:
    static constexpr int maxPorts = 8;

    JackSink (const char* name, int numPorts)
    {
        jack_status_t status {};
        client = jack_client_open (name, JackNoStartServer, &status);
        if (client == nullptr)
            return;
        for (int i = 0; i < numPorts && i < maxPorts; ++i)
            ports.push_back (jack_port_register (client, ("monitor_" + std::to_string (i + 1)).c_str(),
                                                 JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
        jack_set_process_callback (client, process, this);
        jack_activate (client);
    }

    ~JackSink()
    {
        if (client != nullptr)
        {
            jack_deactivate (client);
            jack_client_close (client);
        }
    }

    bool isOpen() const noexcept { return client != nullptr; }
    juce::String getName() const { return client != nullptr ? juce::String (jack_get_client_name (client)) : juce::String(); }
    float peak (int port) const noexcept { return peaks[(size_t) port].load(); }
    void resetPeaks() noexcept { for (auto& p : peaks) p.store (0.0f); }

private:
    static int process (jack_nframes_t frames, void* arg)
    {
        auto& self = *static_cast<JackSink*> (arg);
        for (size_t p = 0; p < self.ports.size(); ++p)
        {
            const auto* samples = static_cast<const float*> (jack_port_get_buffer (self.ports[p], frames));
            float peak = 0.0f;
            for (jack_nframes_t i = 0; i < frames; ++i)
                peak = std::max (peak, std::abs (samples[i]));
            if (peak > self.peaks[p].load())
                self.peaks[p].store (peak);
        }
        return 0;
    }

    jack_client_t* client = nullptr;
    std::vector<jack_port_t*> ports;
    std::array<std::atomic<float>, maxPorts> peaks {};
};
} // namespace

//==============================================================================
TEST (AudioDeviceStatus, StatusLineTexts)
{
    struct Case { double rate; int buffer; int xruns; const char* text; };
    const Case cases[] = {
        { 44100.0, 512, -1, "44.1 kHz  |  512 samples (11.6 ms)  |  XRuns: n/a" },
        { 48000.0, 256, 0, "48.0 kHz  |  256 samples (5.3 ms)  |  XRuns: 0" },
        { 96000.0, 64, 12, "96.0 kHz  |  64 samples (0.7 ms)  |  XRuns: 12" },
        { 0.0, 512, 3, "0.0 kHz  |  512 samples (0.0 ms)  |  XRuns: 3" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatAudioDeviceStatus (c.rate, c.buffer, c.xruns), c.text);
}

TEST (AudioSettingsLayout, RowsGridAndTestButton)
{
    // 800 px wide: 760 inside, 4 columns of 190 px.
    auto layout = layOutAudioSettings ({ 0, 0, 800, 600 }, false, 6);
    EXPECT_EQ (layout.driverType.label, juce::Rectangle<int> (20, 20, 170, 30));
    EXPECT_EQ (layout.driverType.control, juce::Rectangle<int> (200, 20, 580, 30));
    EXPECT_EQ (layout.outputDevice.label.getY(), 58);
    EXPECT_EQ (layout.deviceStatus.control, juce::Rectangle<int> (200, 96, 580, 30));
    EXPECT_TRUE (layout.controlPanelButton.isEmpty());
    EXPECT_EQ (layout.outputsHeading, juce::Rectangle<int> (20, 134, 760, 28));
    EXPECT_EQ (layout.toggleColumns, 4);
    EXPECT_EQ (layout.toggles[0], juce::Rectangle<int> (20, 170, 184, 26));
    EXPECT_EQ (layout.toggles[3], juce::Rectangle<int> (20 + 3 * 190, 170, 184, 26));
    EXPECT_EQ (layout.toggles[5], juce::Rectangle<int> (20 + 190, 200, 184, 26));
    EXPECT_EQ (layout.testButton, juce::Rectangle<int> (20, 550, 180, 34));

    // The control panel row when the button is shown.
    layout = layOutAudioSettings ({ 0, 0, 800, 600 }, true, 2);
    EXPECT_EQ (layout.controlPanelButton, juce::Rectangle<int> (200, 134, 210, 30));
    EXPECT_EQ (layout.outputsHeading.getY(), 176);

    // 300 px wide: one column.
    layout = layOutAudioSettings ({ 0, 0, 300, 600 }, false, 3);
    EXPECT_EQ (layout.toggleColumns, 1);
    EXPECT_EQ (layout.toggles[2], juce::Rectangle<int> (20, 230, 254, 26));

    // A page too short for its rows: nothing gets a negative size and the button follows the grid.
    layout = layOutAudioSettings ({ 0, 0, 150, 120 }, true, 4);
    for (auto r : { layout.driverType.control, layout.deviceStatus.label, layout.controlPanelButton, layout.outputsHeading })
    {
        EXPECT_GE (r.getWidth(), 0);
        EXPECT_GE (r.getHeight(), 0);
    }
    EXPECT_EQ (layout.testButton.getY(), 100);
}

//==============================================================================
class AudioDeviceWithoutServer : public ::testing::Test
{
protected:
    void SetUp() override { ::setenv ("JACK_DEFAULT_SERVER", "dazod-no-such-server", 1); }
};

TEST_F (AudioDeviceWithoutServer, TheSelectorsOfferAlsaAndJackAndTheStatusFollowsTheDevice)
{
    MainComponent mc;
    AudioSettingsPage page (mc.getServices().audioDevices);

    const auto types = itemTexts (page.getDriverTypeSelector());
    EXPECT_TRUE (types.contains ("ALSA"));
    EXPECT_TRUE (types.contains ("JACK"));
    EXPECT_FALSE (page.getControlPanelButton().isVisible());

    if (auto* device = mc.getDeviceManager().getCurrentAudioDevice())
    {
        EXPECT_EQ (page.getDeviceStatusText(), formatAudioDeviceStatus (device->getCurrentSampleRate(),
                                                                        device->getCurrentBufferSizeSamples(),
                                                                        device->getXRunCount()));
        EXPECT_EQ (mc.getServices().audioDevices.getNumOutputs(), device->getOutputChannelNames().size());
        EXPECT_EQ (page.getNumOutputToggles(), device->getOutputChannelNames().size());
    }
    else
    {
        // None opened at start-up: the service looks again by itself, and says so.
        EXPECT_TRUE (mc.getServices().audioDevices.isLookingAgain());
        EXPECT_EQ (page.getDeviceStatusText(), "No audio device open - looking again for one (up to 60 s)");
        EXPECT_EQ (mc.getServices().audioDevices.getNumOutputs(), 0);
        EXPECT_EQ (page.getNumOutputToggles(), 0);
    }
}

TEST_F (AudioDeviceWithoutServer, TheSettingsWindowOpensOnceAndHostsTheDeviceControls)
{
    MainComponent mc;

    mc.getWindows().openSettingsWindow();
    auto* window = mc.getWindows().getSettingsWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Dazod Settings");
    EXPECT_FALSE (window->isResizable());
    auto* page = findPage (*window);
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (page->getDriverTypeSelector().getParentComponent(), page);
    EXPECT_EQ (page->getTestButton().getParentComponent(), page);
    EXPECT_TRUE (page->getTestButton().isVisible());

    // A second press raises the same window with the same page.
    window->setBounds (10, 10, 300, 200);
    mc.getWindows().openSettingsWindow();
    EXPECT_EQ (mc.getWindows().getSettingsWindow(), window);
    EXPECT_EQ (findPage (*window), page);
    EXPECT_EQ (window->getWidth(), 900);

    // Closing takes the page and its controls; the device state stays with the service, and
    // the next page shows it again.
    const auto statusShown = page->getDeviceStatusText();
    const int togglesShown = page->getNumOutputToggles();
    window->closeButtonPressed();
    pump (50);
    EXPECT_EQ (mc.getWindows().getSettingsWindow(), nullptr);
    EXPECT_EQ (mc.getServices().audioDevices.getDeviceStatusText(), statusShown);
    EXPECT_EQ (mc.getServices().audioDevices.getNumOutputs(), togglesShown);
    mc.getWindows().openSettingsWindow();
    page = findPage (*mc.getWindows().getSettingsWindow());
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (page->getDeviceStatusText(), statusShown);
    EXPECT_EQ (page->getNumOutputToggles(), togglesShown);
}

//==============================================================================
// Under the test script's JACK server with its dummy driver.
class AudioDeviceUnderJack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DAZOD_USE_TEST_JACK_SERVER();
    }
};

namespace
{
// A busy JACK server can refuse the device scan at start-up (libjack says "Cannot open
// JuceJackDummy client") and nothing opens. The performer then chooses JACK again on the Audio
// page, which looks at the devices once more: so does the test, a bounded number of times.
juce::AudioIODevice* jackDeviceOpenedBy (MainComponent& mc)
{
    auto& service = mc.getServices().audioDevices;
    for (int attempt = 0; attempt < 20 && mc.getDeviceManager().getCurrentAudioDevice() == nullptr; ++attempt)
    {
        juce::Thread::sleep (250);
        service.refreshDriverTypeList();
        service.audioDriverTypeChanged (service.getDriverTypeNames().indexOf ("JACK"));
    }
    return mc.getDeviceManager().getCurrentAudioDevice();
}
} // namespace

TEST_F (AudioDeviceUnderJack, SwitchingDevicesRebuildsTheTogglesAndTheToneReachesOnlyTickedOutputs)
{
    MainComponent mc;
    auto* device = jackDeviceOpenedBy (mc);
    ASSERT_NE (device, nullptr) << "the JACK dummy device did not open";

    mc.getWindows().openSettingsWindow();
    auto* page = findPage (*mc.getWindows().getSettingsWindow());
    ASSERT_NE (page, nullptr);

    EXPECT_EQ (page->getDriverTypeSelector().getText(), "JACK");
    // A device scan is a short-lived JACK client, which a heavily loaded server (sanitizer
    // builds) can refuse; the list is filled again on every device change, so allow one refill.
    if (! itemTexts (page->getOutputDeviceSelector()).contains ("system"))
        mc.getServices().audioDevices.refreshOutputDeviceList();
    EXPECT_TRUE (itemTexts (page->getOutputDeviceSelector()).contains ("system"));
    EXPECT_EQ (page->getOutputDeviceSelector().getText(), "system");
    EXPECT_TRUE (page->getDeviceStatusText().startsWith ("48.0 kHz  |  512 samples (10.7 ms)  |  XRuns: "));

    // Every output of the device is open; its toggles carry the port names, all ticked.
    ASSERT_EQ (mc.getServices().audioDevices.getNumOutputs(), device->getOutputChannelNames().size());
    ASSERT_EQ (page->getNumOutputToggles(), mc.getServices().audioDevices.getNumOutputs());
    ASSERT_GE (mc.getServices().audioDevices.getNumOutputs(), 2);
    EXPECT_EQ (page->getOutputToggle (0)->getButtonText(), device->getOutputChannelNames()[0]);
    for (int i = 0; i < mc.getServices().audioDevices.getNumOutputs(); ++i)
        EXPECT_TRUE (page->getOutputToggle (i)->getToggleState()) << i;

    // Output 2 is switched off before the device changes.
    page->getOutputToggle (1)->setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (page->getOutputToggle (1)->getToggleState());

    // A second output device with four inputs appears: the sink that listens to what we send.
    JackSink sink ("dazodsink", 4);
    ASSERT_TRUE (sink.isOpen());
    // The server lists a new client's ports a moment after it registers them (later under load).
    juce::StringArray devices;
    int sinkIndex = -1;
    for (int tries = 0; tries < 100 && sinkIndex < 0; ++tries)
    {
        if (tries > 0)
            juce::Thread::sleep (50);
        mc.getServices().audioDevices.refreshOutputDeviceList();
        devices = itemTexts (page->getOutputDeviceSelector());
        sinkIndex = devices.indexOf (sink.getName());
    }
    ASSERT_GE (sinkIndex, 0) << devices.joinIntoString (", ");
    page->getOutputDeviceSelector().setSelectedItemIndex (sinkIndex, juce::sendNotificationSync);

    device = mc.getDeviceManager().getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getName(), sink.getName());
    // All four outputs are connected. JACK applies a connection at its next cycle, so the
    // device manager's snapshot taken at opening can miss a port on a loaded server; the
    // device's own set follows JACK's confirmations, which come through the message thread.
    for (int i = 0; i < 500 && device->getActiveOutputChannels().countNumberOfSetBits() < 4; ++i)
        pump (10);
    EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 4);
    ASSERT_EQ (mc.getServices().audioDevices.getNumOutputs(), 4);
    ASSERT_EQ (page->getNumOutputToggles(), 4);
    // JACK lists a client's ports in no fixed order: toggle i is the device's output i,
    // whichever sink port that is.
    std::array<int, 4> portOfToggle {};
    juce::StringArray seen;
    for (int i = 0; i < 4; ++i)
    {
        const auto text = page->getOutputToggle (i)->getButtonText();
        EXPECT_EQ (text, device->getOutputChannelNames()[i]);
        ASSERT_TRUE (text.startsWith ("monitor_")) << text;
        portOfToggle[(size_t) i] = text.fromFirstOccurrenceOf ("_", false, false).getIntValue() - 1;
        ASSERT_TRUE (portOfToggle[(size_t) i] >= 0 && portOfToggle[(size_t) i] < 4) << text;
        seen.addIfNotAlreadyThere (text);
        EXPECT_EQ (page->getOutputToggle (i)->getParentComponent(), page) << "the open page took toggle " << i;
    }
    EXPECT_EQ (seen.size(), 4);
    EXPECT_TRUE (page->getOutputToggle (0)->getToggleState());
    EXPECT_FALSE (page->getOutputToggle (1)->getToggleState());   // kept from the old toggle
    EXPECT_TRUE (page->getOutputToggle (2)->getToggleState());    // new outputs are active, so ticked
    EXPECT_TRUE (page->getOutputToggle (3)->getToggleState());
    EXPECT_EQ (page->getOutputDeviceSelector().getText(), sink.getName());

    // The test tone: heard on the ticked outputs only, and over by itself.
    pump (100);
    sink.resetPeaks();
    page->getTestButton().onClick();
    page->getTestButton().onClick();   // a second press while it sounds changes nothing
    for (int i = 0; i < 200 && mc.getServices().audioDevices.isTestToneRequested(); ++i)
        pump (10);
    EXPECT_FALSE (mc.getServices().audioDevices.isTestToneRequested());

    for (int toggle : { 0, 2, 3 })
        EXPECT_NEAR (sink.peak (portOfToggle[(size_t) toggle]), 0.2f, 0.02f) << "output " << toggle + 1;
    EXPECT_EQ (sink.peak (portOfToggle[1]), 0.0f) << "the unticked output sounded";

    // Once it is over, the outputs fall silent.
    pump (100);
    sink.resetPeaks();
    pump (100);
    EXPECT_EQ (sink.peak (0), 0.0f);

    mc.getWindows().getSettingsWindow()->closeButtonPressed();
    pump (20);
}

TEST_F (AudioDeviceUnderJack, ChangingTheDriverTypeReopensAndRebuilds)
{
    MainComponent mc;
    ASSERT_NE (jackDeviceOpenedBy (mc), nullptr) << "the JACK dummy device did not open";
    AudioSettingsPage page (mc.getServices().audioDevices);

    auto& types = page.getDriverTypeSelector();
    const auto names = itemTexts (types);
    ASSERT_TRUE (names.contains ("ALSA"));

    types.setSelectedItemIndex (names.indexOf ("ALSA"), juce::sendNotificationSync);
    EXPECT_EQ (mc.getDeviceManager().getCurrentAudioDeviceType(), "ALSA");
    EXPECT_EQ (types.getText(), "ALSA");
    if (auto* alsa = mc.getDeviceManager().getCurrentAudioDevice())
        EXPECT_EQ (mc.getServices().audioDevices.getNumOutputs(), alsa->getOutputChannelNames().size());
    else
    {
        EXPECT_EQ (mc.getServices().audioDevices.getNumOutputs(), 0);
        EXPECT_EQ (page.getDeviceStatusText(), "No audio device open");
    }

    types.setSelectedItemIndex (names.indexOf ("JACK"), juce::sendNotificationSync);
    auto* device = mc.getDeviceManager().getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getTypeName(), "JACK");
    EXPECT_EQ (types.getText(), "JACK");
    EXPECT_EQ (mc.getServices().audioDevices.getNumOutputs(), device->getOutputChannelNames().size());
    EXPECT_TRUE (page.getDeviceStatusText().startsWith ("48.0 kHz"));
}

//==============================================================================
// The device service alone, on a device manager of its own.
namespace
{
struct RecordingDeviceListener : AudioDeviceService::Listener
{
    void deviceListsChanged() override { ++lists; }
    void outputsChanged() override { ++outputs; }
    void deviceStatusChanged() override { ++status; }
    int lists = 0, outputs = 0, status = 0;
};

struct StandaloneDevices
{
    juce::AudioDeviceManager manager;
    OutputChannelSelection selection;
    std::atomic<bool> toneRequest { false };
    AudioDeviceService service { manager, selection, toneRequest };
    RecordingDeviceListener heard;
    int settingsSaves = 0;

    StandaloneDevices()
    {
        service.addListener (&heard);
        service.onSettingsChanged = [this] { ++settingsSaves; };
    }
    ~StandaloneDevices() { manager.closeAudioDevice(); }

    // What the device manager opened with, as the construction of the screen sets it up.
    void setUp()
    {
        service.refreshDriverTypeList();
        service.refreshOutputDeviceList();
        service.enableAllOutputChannels();
        service.rebuildOutputChannels();
    }
};
} // namespace

TEST_F (AudioDeviceWithoutServer, TheServiceAloneReportsNoDeviceAndHandsOverWhatItIsGiven)
{
    StandaloneDevices d;   // no device opened
    d.setUp();

    EXPECT_TRUE (d.service.getDriverTypeNames().contains ("ALSA"));
    EXPECT_TRUE (d.service.getDriverTypeNames().contains ("JACK"));
    EXPECT_EQ (d.service.getOutputDeviceNames(), juce::StringArray ("No audio driver selected"));
    EXPECT_EQ (d.service.getCurrentOutputDeviceIndex(), 0);
    EXPECT_EQ (d.service.getDeviceStatusText(), "No audio device open");
    EXPECT_FALSE (d.service.isControlPanelAvailable());
    EXPECT_EQ (d.service.getNumOutputs(), 0);
    EXPECT_EQ (d.service.getOutputMaskText(), "");
    EXPECT_EQ (d.selection.read().numToggles, 0);
    EXPECT_EQ (d.heard.lists, 2);
    EXPECT_EQ (d.heard.outputs, 1);
    EXPECT_EQ (d.settingsSaves, 0) << "setting up is no user change";

    // A mask handed over directly reaches the audio thread's view as it is.
    juce::BigInteger firstAndThird;
    firstAndThird.setBit (0);
    firstAndThird.setBit (2);
    d.service.setEnabledOutputChannels (4, firstAndThird);
    const auto outputs = d.selection.read();
    EXPECT_EQ (outputs.numToggles, 4);
    for (int ch = 0; ch < 5; ++ch)
        EXPECT_EQ (outputs.isTicked (ch), ch == 0 || ch == 2) << ch;
    EXPECT_EQ (d.service.getEnabledOutputChannels(), firstAndThird);

    // The status poll: due 33 ms after the last one; with no device the status stays 2.
    struct Poll { juce::uint32 now; bool due; };
    for (auto [now, due] : { Poll { 20, false }, Poll { 32, false }, Poll { 33, true } })
        EXPECT_EQ (d.service.isStatusPollDue (now), due) << now;
    EXPECT_FALSE (d.service.pollStatus (33));
    EXPECT_EQ (d.service.getAudioStatus(), 2);
    EXPECT_EQ (d.service.getStatusPollCount(), 1);
    EXPECT_FALSE (d.service.isStatusPollDue (65));
    EXPECT_TRUE (d.service.isStatusPollDue (66));

    // The tone request is raised once and lowered by itself.
    d.service.playOutputTestTone();
    EXPECT_TRUE (d.toneRequest.load());
    d.service.playOutputTestTone();
    for (int i = 0; i < 200 && d.toneRequest.load(); ++i)
        pump (10);
    EXPECT_FALSE (d.toneRequest.load());
}

namespace
{
// A driver type with no device at all, to switch away from.
struct EmptyDeviceType final : juce::AudioIODeviceType
{
    EmptyDeviceType() : juce::AudioIODeviceType ("Empty") {}
    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return {}; }
    int getDefaultDeviceIndex (bool) const override { return -1; }
    int getIndexOfDevice (juce::AudioIODevice*, bool) const override { return -1; }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override { return nullptr; }
};
} // namespace

// The device manager opens a switched-to type's device from that type's last scan. A device
// plugged in since then (or a scan a busy JACK server refused) must still open on the switch.
TEST_F (AudioDeviceWithoutServer, ChoosingADriverTypeWhoseDeviceAppearedSinceTheLastScanOpensIt)
{
    for (const bool pluggedLate : { false, true })
    {
        SCOPED_TRACE (pluggedLate ? "plugged in after the first scan" : "listed from the start");
        ReplayStudio studio;
        studio.unplugged = pluggedLate;
        StandaloneDevices d;
        d.manager.addAudioDeviceType (std::make_unique<EmptyDeviceType>());
        auto replay = std::make_unique<ReplayAudioDeviceType> (studio);
        auto* replayType = replay.get();
        d.manager.addAudioDeviceType (std::move (replay));
        d.manager.setCurrentAudioDeviceType ("Empty", true);
        ASSERT_EQ (d.manager.getCurrentAudioDevice(), nullptr);
        replayType->scanForDevices();   // the scan at start-up
        d.setUp();

        studio.unplugged = false;
        const auto replayIndex = d.service.getDriverTypeNames().indexOf (ReplayStudio::typeName);
        ASSERT_GE (replayIndex, 0);
        d.service.audioDriverTypeChanged (replayIndex);

        auto* device = d.manager.getCurrentAudioDevice();
        ASSERT_NE (device, nullptr);
        EXPECT_EQ (device->getName(), ReplayStudio::outputName);
        EXPECT_TRUE (device->isOpen());
        EXPECT_EQ (d.service.getCurrentDriverTypeIndex(), replayIndex);
        EXPECT_EQ (d.service.getOutputDeviceNames()[d.service.getCurrentOutputDeviceIndex()], ReplayStudio::outputName);
        EXPECT_EQ (d.service.getNumOutputs(), ReplayStudio::outputs);
        EXPECT_EQ (d.service.getOutputMaskText(), "11");
        EXPECT_NE (d.service.getDeviceStatusText(), "No audio device open");
        EXPECT_EQ (d.settingsSaves, 1);
    }
}

// A type that still finds nothing leaves no device open, says so, and does not pretend.
TEST_F (AudioDeviceWithoutServer, ChoosingADriverTypeWithNoDeviceOpensNothingAndSaysSo)
{
    ReplayStudio studio;
    studio.unplugged = true;
    StandaloneDevices d;
    d.manager.addAudioDeviceType (std::make_unique<EmptyDeviceType>());
    d.manager.addAudioDeviceType (std::make_unique<ReplayAudioDeviceType> (studio));
    d.manager.setCurrentAudioDeviceType ("Empty", true);
    d.setUp();

    d.service.audioDriverTypeChanged (d.service.getDriverTypeNames().indexOf (ReplayStudio::typeName));
    EXPECT_EQ (d.manager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (d.manager.getCurrentAudioDeviceType(), ReplayStudio::typeName);
    EXPECT_EQ (d.service.getNumOutputs(), 0);
    EXPECT_EQ (d.service.getDeviceStatusText(), "No audio device open");
    EXPECT_EQ (studio.opens, 0);
}

TEST_F (AudioDeviceUnderJack, TheServiceAloneListsTheDeviceAndHandsTheTickedOutputsOver)
{
    StandaloneDevices d;
    ASSERT_EQ (d.manager.initialise (0, 2, nullptr, true), juce::String());
    auto* device = d.manager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr) << "the JACK dummy device did not open";
    d.setUp();

    const auto& types = d.service.getDriverTypeNames();
    ASSERT_TRUE (juce::isPositiveAndBelow (d.service.getCurrentDriverTypeIndex(), types.size()));
    EXPECT_EQ (types[d.service.getCurrentDriverTypeIndex()], "JACK");
    if (! d.service.getOutputDeviceNames().contains ("system"))   // a refused scan, as above
        d.service.refreshOutputDeviceList();
    EXPECT_EQ (d.service.getOutputDeviceNames()[d.service.getCurrentOutputDeviceIndex()], "system");
    EXPECT_TRUE (d.service.getDeviceStatusText().startsWith ("48.0 kHz  |  512 samples (10.7 ms)  |  XRuns: "));

    // Every output open and ticked, and the audio thread sees them all.
    const int n = device->getOutputChannelNames().size();
    ASSERT_GE (n, 2);
    ASSERT_EQ (d.service.getNumOutputs(), n);
    EXPECT_EQ (d.service.getOutputName (0), device->getOutputChannelNames()[0]);
    EXPECT_EQ (d.service.getOutputMaskText(), juce::String::repeatedString ("1", n));
    EXPECT_EQ (d.selection.read().numToggles, n);
    EXPECT_TRUE (d.selection.read().isTicked (n - 1));

    // Unticking output 2 is handed over and stored; the page's state survives a rebuild.
    d.service.setOutputTicked (1, false);
    EXPECT_FALSE (d.selection.read().isTicked (1));
    EXPECT_TRUE (d.selection.read().isTicked (0));
    EXPECT_EQ (d.service.getOutputMaskText(), "10" + juce::String::repeatedString ("1", n - 2));
    EXPECT_EQ (d.settingsSaves, 1);
    d.service.rebuildOutputChannels();
    EXPECT_FALSE (d.service.isOutputTicked (1));
    EXPECT_FALSE (d.selection.read().isTicked (1));

    // The header's status poll sees the open device.
    EXPECT_TRUE (d.service.pollStatus (100));
    EXPECT_EQ (d.service.getAudioStatus(), 1);
    EXPECT_FALSE (d.service.pollStatus (200));

    // A page opened now shows that state, and hears the next rebuild.
    AudioSettingsPage page (d.service);
    ASSERT_EQ (page.getNumOutputToggles(), n);
    EXPECT_FALSE (page.getOutputToggle (1)->getToggleState());
    EXPECT_EQ (page.getDriverTypeSelector().getText(), "JACK");
    page.getOutputToggle (1)->setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (d.selection.read().isTicked (1));
    EXPECT_EQ (d.settingsSaves, 2);
}

//==============================================================================
// Looking again for a device when none opened at start-up.
namespace
{
// The device types' lists as the test sets them, from any thread: the service's scan rounds
// make type objects of their own on their own thread. While `answer` is reset every scan waits
// for it, as a JACK scan waits for a server that is busy.
struct Shelf
{
    std::mutex lock;
    juce::StringArray outputs;
    int defaultOutput = 0;
    std::atomic<int> scansOffMessageThread { 0 };
    juce::WaitableEvent answer { true };
    juce::StringArray devicesMade;   // by the device manager's type, on the message thread

    Shelf() { answer.signal(); }

    void list (juce::StringArray names, int defaultIndex)
    {
        const std::lock_guard<std::mutex> guard (lock);
        outputs = std::move (names);
        defaultOutput = defaultIndex;
    }
};

// Lists the shelf's devices; the device manager's own object opens them as Replay devices, so it
// carries the Replay type's name (the name the device manager takes from an opened device).
class ShelfDeviceType final : public juce::AudioIODeviceType
{
public:
    ShelfDeviceType (std::shared_ptr<Shelf> shelfToList, ReplayStudio* studioForDevices)
        : juce::AudioIODeviceType (ReplayStudio::typeName), shelf (std::move (shelfToList)), studio (studioForDevices)
    {
    }

    void scanForDevices() override
    {
        if (! juce::MessageManager::existsAndIsCurrentThread())
            ++shelf->scansOffMessageThread;
        shelf->answer.wait (-1);
        const std::lock_guard<std::mutex> guard (shelf->lock);
        names = shelf->outputs;
        defaultIndex = shelf->defaultOutput;
    }

    juce::StringArray getDeviceNames (bool input) const override { return input ? juce::StringArray() : names; }
    int getDefaultDeviceIndex (bool) const override { return defaultIndex; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool input) const override
    {
        return device != nullptr && ! input ? names.indexOf (device->getName()) : -1;
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }

    juce::AudioIODevice* createDevice (const juce::String& output, const juce::String& input) override
    {
        if (studio == nullptr || input.isNotEmpty() || ! names.contains (output))
            return nullptr;
        shelf->devicesMade.add (output);
        return new ReplayAudioDevice (*studio, output, {});
    }

private:
    std::shared_ptr<Shelf> shelf;
    ReplayStudio* studio;
    juce::StringArray names;
    int defaultIndex = 0;
};

// The service over a device manager with an empty type and the shelf's.
struct ShelfDevices : StandaloneDevices
{
    std::shared_ptr<Shelf> shelf = std::make_shared<Shelf>();
    ReplayStudio studio;

    ShelfDevices()
    {
        manager.addAudioDeviceType (std::make_unique<EmptyDeviceType>());
        manager.addAudioDeviceType (std::make_unique<ShelfDeviceType> (shelf, &studio));
        service.setScanTypeMaker ([s = shelf] (const juce::String& name) -> std::unique_ptr<juce::AudioIODeviceType>
        {
            return name == ReplayStudio::typeName ? std::make_unique<ShelfDeviceType> (s, nullptr) : nullptr;
        });
    }

    ~ShelfDevices() { manager.closeAudioDevice(); }   // while the studio its device plays is here

    // The screen's start-up: the default device with no inputs and two outputs, then the lists.
    void startUp()
    {
        manager.initialise (0, 2, nullptr, true);
        setUp();
    }

    static juce::uint32 now() { return juce::Time::getMillisecondCounter(); }

    // Polls the status every 10 ms, as the screen's timer does, until the condition holds.
    bool pollUntil (const std::function<bool()>& condition, int timeoutMs = 15000)
    {
        const auto end = now() + (juce::uint32) timeoutMs;
        while (! condition())
        {
            if (deadlineHasPassed (now(), end))
                return false;
            service.pollStatus (now());
            pump (10);
        }
        return true;
    }

    void pollFor (int ms)
    {
        pollUntil ([] { return false; }, ms);
    }
};
} // namespace

// The start-up asked for "Desk B" and its open was refused. By the next look another device has
// become the type's default: the one the start-up asked for still opens first, by itself.
TEST_F (AudioDeviceWithoutServer, TheDeviceTheStartUpAskedForOpensByItselfOnceItIsListedAgain)
{
    ShelfDevices d;
    d.shelf->list ({ "Desk A", "Desk B" }, 1);
    d.studio.failNextOpens = 1;
    d.startUp();
    ASSERT_EQ (d.manager.getCurrentAudioDevice(), nullptr);
    ASSERT_EQ (d.studio.opens, 1);

    d.service.lookAgainForDevice (ShelfDevices::now(), { 10000, 50 });
    EXPECT_EQ (d.service.getWantedDevice(), (AudioDeviceChoice { ReplayStudio::typeName, "Desk B" }));
    EXPECT_TRUE (d.service.isLookingAgain());
    EXPECT_EQ (d.service.getAudioStatus(), AudioDeviceService::statusLookingAgain);
    EXPECT_EQ (d.service.getDeviceStatusText(), "No audio device open - looking again for one (up to 10 s)");

    d.shelf->list ({ "Desk A", "Desk B" }, 0);
    ASSERT_TRUE (d.pollUntil ([&] { return d.manager.getCurrentAudioDevice() != nullptr; }));
    EXPECT_EQ (d.manager.getCurrentAudioDevice()->getName(), "Desk B");
    EXPECT_EQ (d.shelf->devicesMade, juce::StringArray ({ "Desk B", "Desk B" })) << "the device asked for is tried first";
    EXPECT_GE (d.shelf->scansOffMessageThread.load(), 1) << "the looking scans off the message thread";

    // Everything a device choice sets up follows, and the pill shows the device.
    EXPECT_FALSE (d.service.isLookingAgain());
    d.service.pollStatus (ShelfDevices::now());
    EXPECT_EQ (d.service.getAudioStatus(), 1);
    EXPECT_EQ (d.service.getOutputDeviceNames()[d.service.getCurrentOutputDeviceIndex()], "Desk B");
    EXPECT_EQ (d.service.getNumOutputs(), ReplayStudio::outputs);
    EXPECT_EQ (d.service.getOutputMaskText(), "11");
    EXPECT_EQ (d.selection.read().numToggles, ReplayStudio::outputs);
    EXPECT_EQ (d.service.getDeviceStatusText(), formatAudioDeviceStatus (ReplayStudio::sampleRate, ReplayStudio::blockSize, -1));
    EXPECT_EQ (d.settingsSaves, 0) << "no choice of the performer's";
}

// While a scan waits for a busy server the message thread goes on: every poll returns at once.
TEST_F (AudioDeviceWithoutServer, AScanWaitingForABusyServerNeverHoldsTheMessageThread)
{
    ShelfDevices d;
    d.startUp();
    ASSERT_EQ (d.manager.getCurrentAudioDevice(), nullptr);

    d.shelf->answer.reset();
    d.service.lookAgainForDevice (ShelfDevices::now(), { 20000, 20 });
    ASSERT_TRUE (d.pollUntil ([&] { return d.shelf->scansOffMessageThread.load() >= 1; }));
    EXPECT_EQ (d.service.getLookAgainRounds(), 1);

    double longestPollMs = 0.0;
    const auto end = ShelfDevices::now() + 400;
    while (! deadlineHasPassed (ShelfDevices::now(), end))
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        d.service.pollStatus (ShelfDevices::now());
        longestPollMs = std::max (longestPollMs, juce::Time::getMillisecondCounterHiRes() - start);
        pump (10);
    }
    EXPECT_LT (longestPollMs, 100.0);
    EXPECT_EQ (d.service.getAudioStatus(), AudioDeviceService::statusLookingAgain);

    // The server answers, now with a device.
    d.shelf->list ({ "Desk A" }, 0);
    d.shelf->answer.signal();
    ASSERT_TRUE (d.pollUntil ([&] { return d.manager.getCurrentAudioDevice() != nullptr; }));
    EXPECT_EQ (d.manager.getCurrentAudioDevice()->getName(), "Desk A");
}

// The performer's own choice of a driver type ends the looking: what appears later is not opened.
TEST_F (AudioDeviceWithoutServer, ThePerformersChoiceEndsTheLooking)
{
    ShelfDevices d;
    d.startUp();
    d.service.lookAgainForDevice (ShelfDevices::now(), { 20000, 20 });
    ASSERT_TRUE (d.pollUntil ([&] { return d.service.getLookAgainRounds() >= 2; }));

    d.service.audioDriverTypeChanged (d.service.getDriverTypeNames().indexOf ("Empty"));
    EXPECT_FALSE (d.service.isLookingAgain());
    EXPECT_EQ (d.service.getDeviceStatusText(), "No audio device open");

    const int rounds = d.service.getLookAgainRounds();
    d.shelf->list ({ "Desk A" }, 0);
    d.pollFor (300);
    EXPECT_EQ (d.service.getLookAgainRounds(), rounds);
    EXPECT_EQ (d.manager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (d.studio.opens, 0);
    EXPECT_EQ (d.service.getAudioStatus(), 2);
}

// Nothing appears: it gives up at its bound, says so, and leaves the choice to the performer.
TEST_F (AudioDeviceWithoutServer, TheLookingGivesUpAtItsBoundAndSaysSo)
{
    ShelfDevices d;
    d.startUp();
    const auto start = ShelfDevices::now();
    d.service.lookAgainForDevice (start, { 2000, 100 });
    ASSERT_TRUE (d.pollUntil ([&] { return d.service.hasGivenUpLooking(); }));
    EXPECT_GE (millisecondsSince (ShelfDevices::now(), start), 2000u);
    EXPECT_GE (d.service.getLookAgainRounds(), 3);
    EXPECT_EQ (d.service.getAudioStatus(), 2);
    EXPECT_EQ (d.service.getDeviceStatusText(), "No audio device open - none appeared in 2 s; choose a driver type to look again");

    // A device that appears now is not opened by itself; choosing the driver type opens it.
    d.shelf->list ({ "Desk A" }, 0);
    const int rounds = d.service.getLookAgainRounds();
    d.pollFor (300);
    EXPECT_EQ (d.manager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (d.service.getLookAgainRounds(), rounds);

    d.service.audioDriverTypeChanged (d.service.getDriverTypeNames().indexOf (ReplayStudio::typeName));
    ASSERT_NE (d.manager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (d.manager.getCurrentAudioDevice()->getName(), "Desk A");
    EXPECT_FALSE (d.service.hasGivenUpLooking());
}

// With JACK alone and no server at all, the rounds scan JACK off the message thread and give up.
TEST_F (AudioDeviceWithoutServer, LookingForAJackServerThatNeverStartsGivesUp)
{
    StandaloneDevices d;
    d.manager.addAudioDeviceType (std::unique_ptr<juce::AudioIODeviceType> (juce::AudioIODeviceType::createAudioIODeviceType_JACK()));
    d.manager.initialise (0, 2, nullptr, true);
    d.setUp();
    ASSERT_EQ (d.manager.getCurrentAudioDevice(), nullptr);

    const auto now = [] { return juce::Time::getMillisecondCounter(); };
    d.service.lookAgainForDevice (now(), { 1500, 100 });
    EXPECT_TRUE (pumpMessagesUntil ([&] { d.service.pollStatus (now()); return d.service.hasGivenUpLooking(); }, 15000));
    EXPECT_GE (d.service.getLookAgainRounds(), 2);
    EXPECT_EQ (d.manager.getCurrentAudioDevice(), nullptr);
    EXPECT_TRUE (d.service.shutdown (1000));
}

//==============================================================================
namespace
{
// A JACK server with the dummy driver that the test starts, under a name of its own, once the
// program runs; stopped (by its process id) when the test ends.
class LateJackServer
{
public:
    explicit LateJackServer (juce::String serverName) : name (std::move (serverName)) {}
    ~LateJackServer() { stop(); }

    bool start()
    {
        const std::string server = name.toStdString();
        const char* args[] = { "jackd", "--no-realtime", "-n", server.c_str(), "-d", "dummy", "-r", "48000", "-p", "512", nullptr };
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int error = posix_spawnp (&pid, "jackd", &actions, nullptr, const_cast<char* const*> (args), environ);
        posix_spawn_file_actions_destroy (&actions);
        if (error != 0)
            pid = -1;
        return pid > 0;
    }

    void stop()
    {
        if (pid <= 0)
            return;
        ::kill (pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 500 && ::waitpid (pid, &status, WNOHANG) == 0; ++i)
            juce::Thread::sleep (10);
        if (::waitpid (pid, &status, WNOHANG) == 0)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, &status, 0);
        }
        pid = -1;
    }

private:
    juce::String name;
    pid_t pid = -1;
};
} // namespace

// The program starts before its JACK server: it shows that it looks again, and the server's
// device opens by itself once the server is up, with everything the start-up would have set.
TEST (AudioDeviceLateServer, TheJackDeviceOpensByItselfOnceTheServerIsUp)
{
    if (! juce::File ("/usr/bin/jackd").existsAsFile() && ! testJackServerRequired())
        GTEST_SKIP() << "no jackd";

    const auto serverName = "dazodlate" + juce::String (::getpid());
    ::setenv ("JACK_DEFAULT_SERVER", serverName.toRawUTF8(), 1);
    ::setenv ("JACK_NO_START_SERVER", "1", 1);
    ::setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);

    LateJackServer server (serverName);   // stopped after the program's client has gone
    MainComponent mc;
    auto& devices = mc.getServices().audioDevices;
    ASSERT_EQ (mc.getDeviceManager().getCurrentAudioDevice(), nullptr) << "a device opened with no server";
    EXPECT_TRUE (devices.isLookingAgain());
    pump (100);
    EXPECT_EQ (mc.getHeaderBar().getAudioStatus(), AudioDeviceService::statusLookingAgain);

    ASSERT_TRUE (server.start());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return mc.getDeviceManager().getCurrentAudioDevice() != nullptr; }, 45000))
        << "the device never opened by itself";

    auto* device = mc.getDeviceManager().getCurrentAudioDevice();
    EXPECT_EQ (device->getTypeName(), "JACK");
    EXPECT_EQ (device->getName(), "system");
    EXPECT_FALSE (devices.isLookingAgain());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return mc.getHeaderBar().getAudioStatus() == 1; }));
    EXPECT_EQ (devices.getNumOutputs(), device->getOutputChannelNames().size());
    EXPECT_GE (devices.getNumOutputs(), 2);
    EXPECT_EQ (devices.getOutputMaskText(), juce::String::repeatedString ("1", devices.getNumOutputs()));
    EXPECT_TRUE (devices.getDeviceStatusText().startsWith ("48.0 kHz  |  512 samples")) << devices.getDeviceStatusText();
}
