/*
 * Links the program to an external mixer. It keeps the mixer settings, asks a networked mixer for
 * its model over OSC on UDP, runs a monitor that reads back what the mixer reports, and sends OSC
 * commands either at once or in order through a send-queue thread. All state sits in a Shared
 * block. The owning controller and every queued job build controllers over the same block; a job's
 * handle has no sendThread, so a job can still run after the owner is gone. Each part of the state
 * has its own lock. An unknown model is learned on the send thread, with a back-off after a
 * failure.
 */
#include "mixerlink/DazodExternalMixerController.h"

#include "settings/AppSettings.h"
#include "platform/MidiBackend.h"
#include "common/WorkerThread.h"
#include "mixerlink/Flow8Commands.h"
#include "mixerlink/MixerDelivery.h"
#include "mixerlink/MixerSendQueue.h"
#include "mixerlink/XAirModelTables.h"
#include "mixerlink/XAirMonitor.h"
#include "osc/OscMessage.h"

#include <atomic>
#include <cstring>

namespace
{
// Counts the controllers that own a send thread. The public constructor raises it and their
// destructor lowers it; job handles are not counted.
std::atomic<int> liveControllers { 0 };
}

int DazodExternalMixerController::getLiveControllerCount() noexcept
{
    return liveControllers.load();
}
#include <thread>

namespace
{
// The process's clock: never destroyed, so a thread let go at shut-down may still read it.
const MillisecondClock& processClock()
{
    static const auto* clock = new SystemMillisecondClock();
    return *clock;
}
} // namespace

std::shared_ptr<DazodExternalMixerController::Shared> DazodExternalMixerController::makeShared (MixerUdpSocketFactory factory,
                                                                                               const MillisecondClock* clockToUse,
                                                                                               MidiBackend* backend)
{
    auto block = std::make_shared<DazodExternalMixerController::Shared>();
    // An empty factory falls back to datagram sockets, and a null clock falls back to the process
    // clock.
    block->socketFactory = factory != nullptr ? std::move (factory) : MixerUdpSocketFactory (makeDatagramMixerSocket);
    block->clock = clockToUse != nullptr ? clockToUse : &processClock();
    // A backend is created only when none is given. The block owns it, and midiBackend points into
    // it, so it lives as long as the last share of the block.
    if (backend == nullptr)
        block->ownMidiBackend = makeSystemMidiOutputs();
    block->midiBackend = backend != nullptr ? backend : block->ownMidiBackend.get();
    // Held by a shared pointer so that address lookups can keep a weak one and tell when the
    // controller is being torn down.
    block->alive = std::make_shared<std::atomic<bool>> (true);
    return block;
}

DazodExternalMixerController::DazodExternalMixerController (MixerUdpSocketFactory factory, const MillisecondClock* clockToUse,
                                                            MidiBackend* backend)
    : DazodExternalMixerController (makeShared (std::move (factory), clockToUse, backend))
{
    // Only this constructor creates a send thread. The delegated constructor has already bound
    // every member to the new block.
    sendThread = std::make_unique<MixerSendQueue> (clock);
    sendQueue = sendThread->getLine();
    // Counted only after the send thread exists, matching the destructor's early return for
    // handles without one.
    ++liveControllers;
}

// A handle over an existing block. Every member is bound to the block's state and sendThread stays
// null, so its destructor does nothing.
DazodExternalMixerController::DazodExternalMixerController (std::shared_ptr<Shared> block)
    : shared (std::move (block)),
      socketFactory (shared->socketFactory),
      clock (*shared->clock),
      settingsLock (shared->settingsLock),
      settings (shared->settings),
      monitorLock (shared->monitorLock),
      monitor (shared->monitor),
      detectedModel (shared->detectedModel),
      socketLock (shared->socketLock),
      commandSocket (shared->commandSocket),
      midiBackend (*shared->midiBackend),
      flow8Lock (shared->flow8Lock),
      flow8Output (shared->flow8Output),
      flow8OutputIdentifier (shared->flow8OutputIdentifier),
      flow8OutputFound (shared->flow8OutputFound),
      flow8TapGeneration (shared->flow8TapGeneration),
      statusLock (shared->statusLock),
      songRecallStatus (shared->songRecallStatus),
      songRecallGeneration (shared->songRecallGeneration),
      alive (shared->alive),
      sendQueue (shared->sendQueue)
{
}

DazodExternalMixerController::~DazodExternalMixerController()
{
    if (sendThread == nullptr)
        return;   // a send job's handle: the owner ends the link

    --liveControllers;
    // Cleared first, so that any address lookup still in flight drops its answer instead of
    // starting a monitor.
    alive->store (false);
    // A recall under way ends at its next pause or command. One stuck past the bound is let go
    // holding its share of the block.
    const bool sendsEnded = sendThread->stop();
    // The monitor is stopped after the send thread, once no queued job can still read it.
    stopXAirMonitor();
    if (! sendsEnded)
        return;   // the stuck job may hold the FLOW 8 lock: the output closes with the block's last share
    // Reset under the lock, so that no job is sending through the output while it closes.
    const juce::ScopedLock sl (flow8Lock);
    flow8Output.reset();
}

void DazodExternalMixerController::setGlobalSettings (const DazodExternalMixerGlobalSettings& newSettings)
{
    // The settings are swapped under settingsLock; the monitor is replaced only after the lock is
    // released.
    bool addressChanged = false;
    juce::String host;
    int port = 0;
    {
        const juce::ScopedLock sl (settingsLock);

        const auto previousHost = settings.xairHost;
        const auto previousPort = settings.xairPort;

        settings = newSettings;
        // Only the port is clamped: 0 is stored as 1 and 70000 as 65535.
        settings.xairPort = juce::jlimit (1, 65535, settings.xairPort);

        // Compares the host as stored, untrimmed, so a change of spaces alone also counts as a new
        // address.
        addressChanged = settings.xairHost != previousHost || settings.xairPort != previousPort;
        if (addressChanged)
        {
            detectedModel.clear();
            shared->modelQuestionFailed = false;   // another mixer is asked at once
        }
        host = settings.xairHost.trim();
        port = settings.xairPort;
    }

    // Replaced only when a monitor is running; a stopped monitor stays stopped until
    // startXAirMonitor.
    if (addressChanged && monitor != nullptr)
        replaceMonitor (host, port);
}

DazodExternalMixerGlobalSettings DazodExternalMixerController::getGlobalSettings() const
{
    const juce::ScopedLock sl (settingsLock);
    return settings;
}

juce::String DazodExternalMixerController::getDetectedModel() const
{
    const juce::ScopedLock sl (settingsLock);
    return detectedModel;
}

void DazodExternalMixerController::applySettings (const AppSettings& s)
{
    setGlobalSettings (s.mixer);
}

void DazodExternalMixerController::storeSettings (AppSettings& s) const
{
    s.mixer = getGlobalSettings();
}

//==================================================================================
juce::Result DazodExternalMixerController::askMixerForModel (const juce::String& host, int port, juce::String& model,
                                                           int waitMs, bool& replyMissing) const
{
    // replyMissing is set only when the deadline passes. Callers use it to tell silence apart from
    // a socket failure or a foreign reply.
    replyMissing = false;
    // A fresh socket for each question, so a reply to an earlier question cannot be read as the
    // answer to this one.
    auto socket = socketFactory();
    if (socket == nullptr || ! socket->bindToAnyPort())
        return juce::Result::fail ("Dazod could not open a UDP socket.");

    const auto query = buildOscQuery ("/xinfo");
    if (socket->send (host, port, query.getData(), query.getSize()) <= 0)
        return juce::Result::fail ("Dazod could not send to " + host + ".");

    const MixerPeer peer (host, port);
    const auto noReply = juce::Result::fail ("No reply from " + host + ". Check that Dazod and the mixer are on the same network.");
    // A negative wait counts as 0, which makes the first check below give up at once.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, waitMs);

    for (;;)
    {
        const auto now = juce::Time::getMillisecondCounter();
        // Checked before each receive, so datagrams from other senders cannot stretch the wait
        // past the deadline.
        if (deadlineHasPassed (now, deadline))
        {
            replyMissing = true;
            return noReply;
        }

        juce::uint8 buffer[connectionReplyBufferBytes] = {};
        juce::String senderAddress;
        int senderPort = 0;
        // Each receive waits only for the time left, so the whole exchange stays within waitMs.
        const int n = socket->receive (buffer, (int) sizeof (buffer), (int) (deadline - now), senderAddress, senderPort);
        // A receive error ends the wait at once, with replyMissing left false.
        if (n < 0)
            return noReply;
        // Nothing arrived this time; the loop checks the deadline again.
        if (n == 0)
            continue;

        // Anyone on the network can send a datagram to our port: only the mixer's own reply counts.
        if (! peer.isSender (senderAddress, senderPort))
            continue;

        // The reply's address: the bytes before the first zero among those read.
        const void* zero = std::memchr (buffer, 0, (size_t) n);
        // -1 when no zero byte was read: the address then stays empty and the reply is not
        // recognised.
        const auto addressLength = zero != nullptr ? (int) (static_cast<const juce::uint8*> (zero) - buffer) : -1;
        juce::String address;   // as 8-bit text: only the recognition words matter
        for (int i = 0; i < addressLength; ++i)
            address += (juce::juce_wchar) buffer[i];
        const bool recognised = address.contains ("/xinfo") || address.contains ("/info") || address.contains ("XR")
                             || address.contains ("MR") || address.contains ("X18");
        if (! recognised)
            return juce::Result::fail ("A UDP reply arrived, but it was not recognised as an XR/MR mixer.");

        // The model comes from the whole datagram and may be empty; the exchange still counts as
        // answered.
        model = parseXInfoModel (buffer, n);
        return juce::Result::ok();
    }
}

juce::Result DazodExternalMixerController::testMixerConnection (DazodExternalMixerKind kind)
{
    // The other kind of mixer has its own test; any kind other than these two is refused.
    if (kind == DazodExternalMixerKind::flow8)
        return testFlow8Connection();
    if (kind != DazodExternalMixerKind::xair)
        return juce::Result::fail ("Choose an external mixer first.");

    const auto current = getGlobalSettings();
    const auto host = current.xairHost.trim();
    if (host.isEmpty())
        return juce::Result::fail ("Enter the XR/MR mixer IP address first.");

    juce::String model;
    bool replyMissing = false;
    // This blocks the calling thread for up to connectionReplyWaitMs.
    const auto result = askMixerForModel (host, current.xairPort, model, connectionReplyWaitMs, replyMissing);
    if (result.wasOk())
    {
        const juce::ScopedLock sl (settingsLock);
        // Stored as soon as the mixer answers, without checking whether the address changed during
        // the wait.
        detectedModel = model;
    }
    return result;
}

//==================================================================================
void DazodExternalMixerController::replaceMonitor (const juce::String& trimmedHost, int port)
{
    std::unique_ptr<XAirMonitor> previous;
    {
        const juce::ScopedLock sl (monitorLock);
        // Swapped out under the lock, so readers on other threads see either the old monitor or
        // none, never one that is being stopped.
        previous = std::move (monitor);
    }
    // Asked and waited for within its bound, never killed; one stuck in its socket is let go and
    // kept, so nothing it touches is freed under it.
    if (previous != nullptr && ! previous->stop())
        keepUntilExit (std::shared_ptr<void> (std::move (previous)));
    previous.reset();
    // An empty host only stops the monitor, which is all stopXAirMonitor needs.
    if (trimmedHost.isEmpty())
        return;

    auto fresh = std::make_unique<XAirMonitor> (trimmedHost, port, socketFactory, clock);
    fresh->start();
    // A host that is a name rather than an address makes the monitor wait; it is started later
    // through lookUpMonitorAddress.
    const bool needsResolving = fresh->waitsForAddress();
    // Kept only as an identity for stillWanted to compare against; it is never dereferenced.
    const auto* waiting = fresh.get();
    {
        const juce::ScopedLock sl (monitorLock);
        monitor = std::move (fresh);
    }
    if (! needsResolving)
        return;

    lookUpMonitorAddress (waiting, trimmedHost, 0);
}

namespace
{
// A resolver cannot be interrupted, so the lookup runs on a thread of its own that holds only
// copies: neither a shut-down nor the recalls on the send thread ever wait for it. The answer
// is used on the message thread.
void resolveAway (const juce::String& host, std::function<void (const juce::String&)> onMessageThread)
{
    // The detached thread owns copies of the host and the callback, so nothing it touches can be
    // freed under it.
    std::thread ([host, done = std::move (onMessageThread)]
    {
        const auto address = resolveIpv4Address (host);
        // The answer always reaches the callback on the message thread.
        juce::MessageManager::callAsync ([done, address] { done (address); });
    }).detach();
}
} // namespace

void DazodExternalMixerController::lookUpMonitorAddress (const XAirMonitor* waiting, const juce::String& host, int attempt)
{
    // A weak token: a lookup that outlives the controller finds it expired or false and does
    // nothing.
    std::weak_ptr<std::atomic<bool>> token = alive;
    const auto stillWanted = [this, token, waiting, host]
    {
        const auto a = token.lock();
        // Compared before use: a monitor replaced meanwhile is not started. One made anew for
        // the same host at the same place may take the address as well.
        return a != nullptr && a->load() && monitor.get() == waiting && monitor->getHost() == host;
    };
    resolveAway (host, [this, token, waiting, host, attempt, stillWanted] (const juce::String& address)
    {
        if (! stillWanted())
            return;
        if (address.isNotEmpty())
        {
            // The monitor waiting since replaceMonitor is started with the address that was found.
            monitor->startWithAddress (address);
            return;
        }
        // Not found yet (the network may still be coming up): asked again, less and less often,
        // while this monitor is the one wanted.
        const int delayMs = juce::jmin (60000, 2000 << juce::jmin (attempt, 5));
        // Captures this; stillWanted checks the token before anything uses it.
        juce::Timer::callAfterDelay (delayMs, [this, waiting, host, attempt, stillWanted]
        {
            if (stillWanted())
                lookUpMonitorAddress (waiting, host, attempt + 1);
        });
    });
}

void DazodExternalMixerController::startXAirMonitor()
{
    const auto current = getGlobalSettings();
    // Uses the current settings and replaces any running monitor, even one for the same address.
    replaceMonitor (current.xairHost.trim(), current.xairPort);
}

void DazodExternalMixerController::stopXAirMonitor()
{
    replaceMonitor ({}, 0);
}

bool DazodExternalMixerController::isMonitorRunning() const
{
    return monitor != nullptr && monitor->isRunning();
}

bool DazodExternalMixerController::isMixerAnswering() const
{
    return monitor != nullptr && monitor->isRunning() && monitor->isMixerAnswering();
}

float DazodExternalMixerController::getChannelMeterDb (int channel) const
{
    // -100 dB is given when there is no monitor.
    return monitor != nullptr ? monitor->getReadings().getChannelMeterDb (channel) : -100.0f;
}

bool DazodExternalMixerController::hasChannelMeter (int channel) const
{
    return monitor != nullptr && monitor->getReadings().hasChannelMeter (channel);
}

bool DazodExternalMixerController::getChannelFader (int channel, float& db) const
{
    return monitor != nullptr && monitor->getReadings().getChannelFader (channel, db);
}

bool DazodExternalMixerController::getChannelMuted (int channel, bool& muted) const
{
    return monitor != nullptr && monitor->getReadings().getChannelMuted (channel, muted);
}

bool DazodExternalMixerController::getChannelSendLevel (int channel, int send, float& db) const
{
    return monitor != nullptr && monitor->getReadings().getChannelSendLevel (channel, send, db);
}

bool DazodExternalMixerController::getFxType (int slot, int& type) const
{
    return monitor != nullptr && monitor->getReadings().getFxType (slot, type);
}

bool DazodExternalMixerController::getFxParameter (int slot, int parameter, float& value, bool& isInteger) const
{
    return monitor != nullptr && monitor->getReadings().getFxParameter (slot, parameter, value, isInteger);
}

juce::int64 DazodExternalMixerController::getFxRevision (int slot) const
{
    return monitor != nullptr ? monitor->getReadings().getFxRevision (slot) : 0;
}

bool DazodExternalMixerController::getInputGainDb (int channel, int gainMode, float& db) const
{
    if (monitor == nullptr)
        return false;
    const auto& readings = monitor->getReadings();
    float value = 0.0f;

    // Mode 1 is the analogue preamp, whose channel maps to a preamp index and a gain range that
    // depend on the model. Mode 2 is the USB trim. Any other mode gives false.
    if (gainMode == 1)
    {
        const auto model = currentModel();
        const int headamp = ::xairHeadampIndexForChannel (model, channel);
        // An index below 1 means the model has no preamp for that channel.
        if (headamp < 1 || ! readings.getHeadampGain (headamp, value))
            return false;
        float minimum = 0.0f, maximum = 0.0f;
        ::getHeadampGainRange (model, channel, minimum, maximum);
        db = xairHeadampValueToGain (value, minimum, maximum);
        return true;
    }
    if (gainMode == 2 && readings.getUsbTrim (channel, value))
    {
        db = xairUsbValueToTrim (value);
        return true;
    }
    return false;
}

juce::int64 DazodExternalMixerController::getRtaRevision() const
{
    return monitor != nullptr ? monitor->getReadings().getRtaRevision() : 0;
}

bool DazodExternalMixerController::getRtaFrame (juce::int64 revision, std::array<float, 100>& bands, double& receivedMs) const
{
    return monitor != nullptr && monitor->getReadings().getRtaFrame (revision, bands, receivedMs);
}

bool DazodExternalMixerController::getRtaBands (std::array<float, 100>& bands) const
{
    return monitor != nullptr && monitor->getReadings().getRtaBands (bands);
}

bool DazodExternalMixerController::getChannelName (int channel, juce::String& name) const
{
    return monitor != nullptr && monitor->getReadings().getChannelName (channel, name);
}

// The count first: a report that lands between the two reads is taken at the next look.
bool DazodExternalMixerController::reportStandsNow (const MixerSentValues::Key& key) const
{
    // Asks sentValues whether the monitor's reading for key is the mixer's own word, going by the
    // number of reports seen so far.
    return shared->sentValues.reportStands (key, reportsOf (key));
}

bool DazodExternalMixerController::readBackChannelSendLevel (int channel, int send, float& db) const
{
    // Each read-back returns the monitor's value only when reportStandsNow allows it. Otherwise it
    // returns false, even when a reading exists.
    return monitor != nullptr && reportStandsNow ({ MixerSentValues::Key::Kind::sendLevel, channel, send })
        && monitor->getReadings().getChannelSendLevel (channel, send, db);
}

bool DazodExternalMixerController::readBackFxType (int slot, int& type) const
{
    return monitor != nullptr && reportStandsNow ({ MixerSentValues::Key::Kind::fxType, slot, 1 })
        && monitor->getReadings().getFxType (slot, type);
}

bool DazodExternalMixerController::readBackFxParameter (int slot, int parameter, float& value, bool& isInteger) const
{
    return monitor != nullptr && reportStandsNow ({ MixerSentValues::Key::Kind::fxParameter, slot, parameter })
        && monitor->getReadings().getFxParameter (slot, parameter, value, isInteger);
}

juce::int64 DazodExternalMixerController::reportsOf (const MixerSentValues::Key& key) const
{
    // Any thread: the monitor is looked at under its lock.
    const juce::ScopedLock sl (monitorLock);
    if (monitor == nullptr)
        return 0;
    const auto& readings = monitor->getReadings();
    switch (key.kind)
    {
        case MixerSentValues::Key::Kind::sendLevel:   return readings.getSendLevelReports (key.first, key.second);
        // An effect type is counted per slot only; key.second is ignored.
        case MixerSentValues::Key::Kind::fxType:      return readings.getFxTypeReports (key.first);
        case MixerSentValues::Key::Kind::fxParameter: return readings.getFxParameterReports (key.first, key.second);
    }
    // Reached only for a kind value outside the three cases.
    return 0;
}

//==================================================================================
juce::String DazodExternalMixerController::currentModel() const
{
    // A model learned by a test or by learnModel wins over the one the monitor reports.
    auto model = getDetectedModel();
    if (model.isEmpty())
    {
        // Commands may come from any thread: the monitor is looked at under its lock.
        const juce::ScopedLock sl (monitorLock);
        if (monitor != nullptr)
            model = monitor->getReadings().getReportedModel();
    }
    return model;
}

int DazodExternalMixerController::xairChannelCount() const
{
    return ::xairChannelCount (currentModel());
}

bool DazodExternalMixerController::xairChannelIsLineInput (int channel) const
{
    return ::xairChannelIsLineInput (currentModel(), channel);
}

bool DazodExternalMixerController::getHeadampGainRange (int channel, float& minimumDb, float& maximumDb) const
{
    return ::getHeadampGainRange (currentModel(), channel, minimumDb, maximumDb);
}

int DazodExternalMixerController::xairHeadampIndexForChannel (int channel) const
{
    return ::xairHeadampIndexForChannel (currentModel(), channel);
}

bool DazodExternalMixerController::xairModelHasUsbReturnTrim() const
{
    return ::xairModelHasUsbReturnTrim (currentModel());
}

//==================================================================================
bool DazodExternalMixerController::onMessageThread()
{
    // False when no message manager exists, so such callers take the direct send path.
    return juce::MessageManager::existsAndIsCurrentThread();
}

void DazodExternalMixerController::postInOrder (std::function<juce::Result (DazodExternalMixerController&)> work,
                                                bool failureForNextSend)
{
    // Raised before posting and lowered when the job ends, so the count is above 0 while any
    // ordered job is queued or running.
    ++shared->orderedJobs;
    auto delivery = MixerDelivery::current();
    // A delivery current at posting time takes the job's result; only without one is a failure
    // kept for the next send.
    if (delivery != nullptr)
        delivery->workQueued();
    sendQueue->post ([block = shared, work = std::move (work), delivery, failureForNextSend]
    {
        // On the job's own handle: the owner may be gone by the time it runs.
        DazodExternalMixerController link (block);
        const auto r = work (link);
        if (delivery != nullptr)
        {
            delivery->workDone (r);   // the line that waits for this delivery reports it
        }
        else if (r.failed() && failureForNextSend)
        {
            const juce::ScopedLock sl (block->statusLock);
            // Only the first failure is kept until it is taken; later ones are not recorded.
            if (block->orderedSendFailure.isEmpty())
                block->orderedSendFailure = r.getErrorMessage();
        }
        --block->orderedJobs;
    });
}

juce::Result DazodExternalMixerController::takeOrderedSendFailure()
{
    juce::String failure;
    {
        const juce::ScopedLock sl (statusLock);
        // The swap empties the stored failure, so each one is reported once.
        std::swap (failure, shared->orderedSendFailure);
    }
    return failure.isEmpty() ? juce::Result::ok() : juce::Result::fail (failure);
}

juce::Result DazodExternalMixerController::sendXAirCommand (const juce::MemoryBlock& message)
{
    // Any other thread sends at once, with no ordering against the queue.
    if (! onMessageThread())
        return sendXAirCommandNow (message);

    // A send from the message thread never overtakes what it queued on the send thread before.
    const auto earlier = takeOrderedSendFailure();
    // While ordered jobs are pending, this command is queued behind them, and only the earlier
    // failure can be returned now.
    if (shared->orderedJobs.load() > 0)
    {
        if (getGlobalSettings().xairHost.trim().isEmpty())
            return juce::Result::fail ("XR/MR IP address is not configured.");
        postXAirCommandInOrder (message);
        return earlier;
    }
    const auto sent = sendXAirCommandNow (message);
    // Its own failure is reported in place of an earlier one.
    return sent.failed() ? sent : earlier;
}

void DazodExternalMixerController::postXAirCommandInOrder (const juce::MemoryBlock& message)
{
    // Its value is on its way from now: what the monitor reports meanwhile is no word on it.
    if (const auto key = MixerSentValues::keyOf (message))
        shared->sentValues.queued (*key);
    // wasQueued tells sentValues that the key was marked queued when it was posted.
    postInOrder ([message] (DazodExternalMixerController& link) { return link.sendXAirCommandNow (message, true); });
}

juce::Result DazodExternalMixerController::sendXAirCommandNow (const juce::MemoryBlock& message, bool wasQueued)
{
    const auto current = getGlobalSettings();
    const auto host = current.xairHost.trim();
    // Counted before the send: the mixer's echo may be back before the send returns. Sent or
    // not, from now on only a later report of the mixer's own tells what it holds.
    const auto key = MixerSentValues::keyOf (message);
    const auto reportsBefore = key.has_value() ? reportsOf (*key) : 0;
    const auto noteOut = [&]
    {
        if (key.has_value())
            shared->sentValues.wentOut (*key, wasQueued, reportsBefore);
    };
    if (host.isEmpty())
    {
        noteOut();
        return juce::Result::fail ("XR/MR IP address is not configured.");
    }

    auto result = juce::Result::ok();
    {
        const juce::ScopedLock sl (socketLock);
        // The socket is made on first use and kept for later commands; if it cannot be made, the
        // next command tries again.
        if (commandSocket == nullptr)
        {
            auto socket = socketFactory();
            if (socket != nullptr && socket->bindToAnyPort())
                commandSocket = std::move (socket);
        }
        // A send that returns 0 or less counts as a failure.
        if (commandSocket == nullptr)
            result = juce::Result::fail ("Could not open XR/MR UDP socket.");
        else if (commandSocket->send (host, current.xairPort, message.getData(), message.getSize()) <= 0)
            result = juce::Result::fail ("XR/MR command could not be sent.");
    }
    noteOut();
    return result;
}

juce::Result DazodExternalMixerController::applyXAirHeadampGain (int channel, float gainDb)
{
    const auto current = getGlobalSettings();
    const auto host = current.xairHost.trim();
    if (host.isEmpty())
        return juce::Result::fail ("XR/MR IP address is not configured.");

    // An XR12's channel 5 is preamp 17 with a +20 dB range; sent as a generic mixer's channel 5
    // the gain would land on the wrong preamp with the wrong range.
    auto failure = juce::Result::ok();
    // Mode 1 picks the gain wording of the failure texts. An empty model means the command is not
    // sent, and failure says why.
    const auto model = modelForCommand (1, connectionReplyWaitMs, failure);
    if (model.isEmpty())
        return failure;

    const int headamp = ::xairHeadampIndexForChannel (model, channel);
    if (headamp < 1)
        return juce::Result::fail ("XR/MR analogue gain mapping is not valid.");

    float minimum = 0.0f, maximum = 0.0f;
    ::getHeadampGainRange (model, channel, minimum, maximum);
    // The index is padded to two digits: preamp 5 gives "/headamp/05/gain" and 17 gives
    // "/headamp/17/gain".
    const auto address = "/headamp/" + juce::String (headamp).paddedLeft ('0', 2) + "/gain";
    return sendXAirCommand (buildOscFloatMessage (address, xairHeadampGainToValue (gainDb, maximum)));
}

juce::String DazodExternalMixerController::learnModel (int boundMs, bool& heardNothing)
{
    heardNothing = false;
    // A model already known is returned without asking, and heardNothing stays false.
    auto model = currentModel();
    if (model.isNotEmpty())
        return model;

    const auto current = getGlobalSettings();
    const auto host = current.xairHost.trim();
    if (host.isEmpty())
        return {};

    // One lost datagram (the question or the reply) must not leave the model unknown: the mixer
    // is asked again while the bound allows, each time from a fresh socket so that a late reply
    // to an earlier question cannot be taken for this one.
    const auto start = juce::Time::getMillisecondCounter();
    for (;;)
    {
        // The time left: with a bound of 3000 ms and 1200 ms gone, 1800 ms are left, and each
        // question waits at most min(left, connectionReplyWaitMs).
        const int left = boundMs - (int) (juce::Time::getMillisecondCounter() - start);
        // A stop request on the send thread ends the loop between questions; it is reported as
        // heard nothing.
        if (left <= 0 || juce::Thread::currentThreadShouldExit())
        {
            heardNothing = true;
            return {};
        }
        bool replyMissing = false;
        const auto asked = askMixerForModel (host, current.xairPort, model, juce::jmin (left, (int) connectionReplyWaitMs), replyMissing);
        if (asked.wasOk())
            break;   // the mixer answered, naming its model or not
        if (! replyMissing)
            return {};   // no socket, or a reply from something that is no mixer: asking again changes nothing
    }

    if (model.isNotEmpty())
    {
        const juce::ScopedLock sl (settingsLock);
        // Kept only if the address is unchanged since the question was asked; otherwise the model
        // is returned but not stored.
        if (settings.xairHost.trim() == host && settings.xairPort == current.xairPort)
            detectedModel = model;
    }
    return model;
}

juce::String DazodExternalMixerController::modelForCommand (int gainMode, int boundMs, juce::Result& failure)
{
    auto model = currentModel();
    if (model.isNotEmpty())
        return model;

    // Off the message thread, the model is learned right here within boundMs, blocking the caller.
    if (! onMessageThread())
    {
        model = learnModel (boundMs);
        if (model.isEmpty())
            failure = juce::Result::fail (modelNotLearned (gainMode));
        return model;
    }

    const auto current = getGlobalSettings();
    {
        const juce::ScopedLock sl (settingsLock);
        // Only one question is in flight at a time.
        if (shared->modelQuestionRunning)
        {
            failure = juce::Result::fail (modelQuestionPending (gainMode));
            return {};
        }
        // A mixer that stayed silent is not asked again at every tick of the window.
        if (shared->modelQuestionFailed && ! deadlineHasPassed (clock.now(), shared->modelQuestionRetryAt))
        {
            failure = juce::Result::fail (shared->modelQuestionUnanswered ? mixerNotAnswering (gainMode) : modelNotLearned (gainMode));
            return {};
        }
        shared->modelQuestionRunning = true;
    }

    // The question runs on the send thread, so the message thread never waits for the mixer.
    sendQueue->post ([block = shared, host = current.xairHost.trim(), port = current.xairPort]
    {
        DazodExternalMixerController link (block);
        bool heardNothing = false;
        const auto learned = link.learnModel (connectionReplyWaitMs, heardNothing);
        const juce::ScopedLock sl (block->settingsLock);
        block->modelQuestionRunning = false;
        // Compared with the trimmed host, as captured, and the port.
        if (block->settings.xairHost.trim() != host || block->settings.xairPort != port)
            return;   // another mixer was chosen meanwhile: it is asked afresh
        // A success clears the failed flag. The retry time is set either way but is read only
        // while the flag is set.
        block->modelQuestionFailed = learned.isEmpty();
        block->modelQuestionUnanswered = heardNothing;
        block->modelQuestionRetryAt = block->clock->now() + (juce::uint32) modelQuestionBackoffMs;
    });
    // Even the call that posts the question reports it as pending; its command is not sent.
    failure = juce::Result::fail (modelQuestionPending (gainMode));
    return {};
}

juce::String DazodExternalMixerController::modelQuestionPending (int gainMode)
{
    // gainMode 2 picks the USB trim wording; any other value picks the gain wording.
    return gainMode == 2 ? "Dazod is asking the XR/MR mixer for its model, so no USB return trim was sent yet."
                         : "Dazod is asking the XR/MR mixer for its model, so no gain was sent yet.";
}

juce::String DazodExternalMixerController::mixerNotAnswering (int gainMode)
{
    return gainMode == 2 ? "The XR/MR mixer does not answer, so no USB return trim was sent. Check its IP address and CONNECT / TEST."
                         : "The XR/MR mixer does not answer, so no gain was sent. Check its IP address and CONNECT / TEST.";
}

juce::String DazodExternalMixerController::modelNotLearned (int gainMode)
{
    return gainMode == 2 ? "Dazod could not learn the XR/MR mixer model, so no USB return trim was sent."
                         : "Dazod could not learn the XR/MR mixer model, so no gain was sent.";
}
