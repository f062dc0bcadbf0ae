// The XR/MR write commands of the mixer controller.
#include "mixerlink/DazodExternalMixerController.h"

#include "mixerlink/MixerSendQueue.h"
#include "mixerlink/XAirCommands.h"
#include "mixerlink/XAirModelTables.h"
#include "mixerlink/XAirMonitor.h"
#include "osc/OscMessage.h"
#include "song/XAirFxCatalogue.h"

#include <optional>

namespace
{
    const juce::String noHost = "XR/MR IP address is not configured.";
    const juce::String noMixer = "Choose an external mixer first.";
}

juce::Result DazodExternalMixerController::sendXAirCommands (const std::vector<juce::MemoryBlock>& messages)
{
    for (const auto& message : messages)
    {
        const auto result = sendXAirCommand (message);
        if (result.failed())
            return result;
    }
    return juce::Result::ok();
}

bool DazodExternalMixerController::pauseSending (int milliseconds)
{
    return sendQueue->pause (milliseconds);
}

namespace
{
    // Which preamp an analogue gain goes to, its range, and whether a USB return trim exists
    // all depend on the model.
    bool gainDependsOnModel (const DazodExternalMixerChannelRecall& recall)
    {
        return (recall.gainMode == 1 || recall.gainMode == 2) && ! xairRecallChannels (recall).isEmpty();
    }
}

juce::Result DazodExternalMixerController::applyXAirGainTrim (const DazodExternalMixerChannelRecall& recall, float gainDb)
{
    // Decided by the model, learned first when unknown; nothing is sent when it cannot be.
    auto model = currentModel();
    if (model.isEmpty() && gainDependsOnModel (recall))
    {
        if (getGlobalSettings().xairHost.trim().isEmpty())
            return juce::Result::fail (noHost);
        auto failure = juce::Result::ok();
        model = modelForCommand (recall.gainMode, connectionReplyWaitMs, failure);
        if (model.isEmpty())
            return failure;
    }

    const auto list = buildXAirGainTrim (model, recall, gainDb);
    const auto sent = sendXAirCommands (list.messages);
    return sent.failed() ? sent : list.result;
}

juce::Result DazodExternalMixerController::applyXAirFader (const DazodExternalMixerChannelRecall& recall, float levelDb)
{
    return sendXAirCommands (buildXAirFader (recall, levelDb).messages);
}

juce::Result DazodExternalMixerController::applyXAirMute (const DazodExternalMixerChannelRecall& recall, bool muted)
{
    return sendXAirCommands (buildXAirMute (recall, muted).messages);
}

juce::Result DazodExternalMixerController::applyXAirChannelRecall (const ChannelRecalls& recalls)
{
    if (getGlobalSettings().xairHost.trim().isEmpty())
        return juce::Result::fail (noHost);

    for (const auto& recall : recalls)
    {
        if (! recall.enabled)
            continue;
        if (recall.recallGain && recall.gainMode != 0)
            if (const auto r = applyXAirGainTrim (recall, recall.gainDb); r.failed())
                return r;
        if (recall.recallLevel)
            if (const auto r = applyXAirFader (recall, recall.levelDb); r.failed())
                return r;
        if (recall.recallMute)
            if (const auto r = applyXAirMute (recall, recall.muted); r.failed())
                return r;
    }
    return juce::Result::ok();
}

juce::Result DazodExternalMixerController::recallXAirChannels (const ChannelRecalls& recalls, juce::StringArray& skipped)
{
    if (getGlobalSettings().xairHost.trim().isEmpty())
        return juce::Result::fail (noHost);

    // Learned at most once per recall, at the first gain that needs it, so every gain of the
    // song is decided from the same model whether or not it was known before the song.
    std::optional<juce::String> model;
    auto notLearned = juce::Result::ok();
    for (const auto& recall : recalls)
    {
        if (! recall.enabled)
            continue;
        if (recall.recallGain && recall.gainMode != 0)
        {
            if (! model.has_value() && gainDependsOnModel (recall))
                model = modelForCommand (recall.gainMode, recallModelQuestionBoundMs, notLearned);

            if (gainDependsOnModel (recall) && model->isEmpty())
            {
                // On the message thread the reason is the question's (asked on the send thread).
                skipped.addIfNotAlreadyThere (onMessageThread() ? notLearned.getErrorMessage() : modelNotLearned (recall.gainMode));
            }
            else
            {
                // What the model cannot take is refused before it is built; the rest goes out.
                const auto list = buildXAirGainTrim (model.value_or (juce::String()), recall, recall.gainDb);
                if (const auto r = sendXAirCommands (list.messages); r.failed())
                    return r;
                if (list.result.failed())
                    skipped.addIfNotAlreadyThere (list.result.getErrorMessage());
            }
        }
        if (recall.recallLevel)
            if (const auto r = applyXAirFader (recall, recall.levelDb); r.failed())
                return r;
        if (recall.recallMute)
            if (const auto r = applyXAirMute (recall, recall.muted); r.failed())
                return r;
    }
    return juce::Result::ok();
}

juce::Result DazodExternalMixerController::applyXAirVocalDynamics (const DazodSmartVocalDynamicsState& dynamics)
{
    if (! dynamics.enabled)
        return juce::Result::ok();
    if (getGlobalSettings().xairHost.trim().isEmpty())
        return juce::Result::fail (noHost);
    return sendXAirCommands (buildXAirVocalDynamics (dynamics).messages);
}

juce::Result DazodExternalMixerController::sendXAirFxParameter (int slot, int parameter, const XAirFxParameterDefinition& definition, float value)
{
    const auto list = buildXAirFxParameter (slot, parameter, definition, value);
    const auto sent = sendXAirCommands (list.messages);
    return sent.failed() ? sent : list.result;
}

juce::Result DazodExternalMixerController::setXAirFxParameter (int slot, int parameter, const XAirFxParameterDefinition& definition, float value)
{
    return sendXAirFxParameter (slot, parameter, definition, value);
}

juce::Result DazodExternalMixerController::applyXAirFxSends (int feedChannel, int slot, float sendDb, DazodVocalRouting routingMode)
{
    const auto list = buildXAirFxSends (feedChannel, slot, sendDb, routingMode);
    const auto sent = sendXAirCommands (list.messages);
    return sent.failed() ? sent : list.result;
}

juce::Result DazodExternalMixerController::setXAirRtaSource (int channel)
{
    const auto list = buildXAirRtaSource (channel);
    const auto sent = sendXAirCommands (list.messages);
    return sent.failed() ? sent : list.result;
}

bool DazodExternalMixerController::pauseOnClock (int milliseconds)
{
    if (sendQueue->isSendThread())
        return sendQueue->pause (milliseconds);   // ends early when the send thread is asked to stop

    // Another worker (a window's apply job) waits on the same clock, fractions of a millisecond
    // counted. The message thread never comes here: its type changes go to the send thread.
    jassert (! onMessageThread());
    const auto start = clock.nowPrecise();
    while (preciseMillisecondsSince (clock.nowPrecise(), start) < (double) juce::jmax (0, milliseconds))
    {
        if (juce::Thread::currentThreadShouldExit())
            return false;
        juce::Thread::sleep (1);
    }
    return true;
}

juce::Result DazodExternalMixerController::applyXAirFxTypeAndParameters (int fxSlot, int algorithm,
                                                                         const SmartVocalFxParams& params,
                                                                         const XAirFxParameterCatalogue& catalogue)
{
    const int type = normaliseXAirFxType (algorithm);

    // Any thread: the monitor is looked at under its lock, without waiting for a fresh report.
    // Each slot is judged by its own report, which is no guide while a type this controller sent
    // to that slot is still queued or the mixer has not reported a type of it since it went out.
    const MixerSentValues::Key typeKey { MixerSentValues::Key::Kind::fxType, fxSlot, 1 };
    int runningType = -1;
    bool typeKnown = false;
    {
        const juce::ScopedLock sl (monitorLock);
        typeKnown = monitor != nullptr
                 && shared->sentValues.reportStands (typeKey, monitor->getReadings().getFxTypeReports (fxSlot))
                 && monitor->getReadings().getFxType (fxSlot, runningType);
    }
    const auto typeMessage = buildOscIntMessage ("/fx/" + juce::String (fxSlot) + "/type", type);
    if ((! typeKnown || runningType != type) && onMessageThread())
    {
        // The message thread does not wait out the mixer's loading: the type, the pause and the
        // parameters go from the send thread, and what it sends next follows them there.
        std::vector<juce::MemoryBlock> parameters;
        auto built = juce::Result::ok();
        for (int p = 0; p < juce::jmin (catalogue.size(), smartVocalNumFxParams) && built.wasOk(); ++p)
        {
            auto list = buildXAirFxParameter (fxSlot, p + 1, catalogue.getReference (p), params[(size_t) p]);
            for (auto& m : list.messages)
                parameters.push_back (std::move (m));
            built = list.result;
        }
        const auto earlier = takeOrderedSendFailure();
        shared->sentValues.queued (typeKey);
        for (const auto& m : parameters)
            if (const auto key = MixerSentValues::keyOf (m))
                shared->sentValues.queued (*key);
        postInOrder ([typeMessage, parameters] (DazodExternalMixerController& link)
        {
            // Every queued value goes out, or is given up as out, so none stays on its way.
            std::size_t sent = 0;
            auto result = link.sendXAirCommandNow (typeMessage, true);
            if (result.wasOk() && ! link.pauseOnClock (fxTypeChangePauseMs))
                result = juce::Result::fail ("The recall was stopped.");
            for (; sent < parameters.size() && result.wasOk(); ++sent)
                result = link.sendXAirCommandNow (parameters[sent], true);
            for (; sent < parameters.size(); ++sent)
                if (const auto key = MixerSentValues::keyOf (parameters[sent]))
                    link.shared->sentValues.wentOut (*key, true, link.reportsOf (*key));
            return result;
        });
        return built.failed() ? built : earlier;
    }

    if (! typeKnown || runningType != type)
    {
        if (const auto r = sendXAirCommand (typeMessage); r.failed())
            return r;
        if (! pauseOnClock (fxTypeChangePauseMs))   // the mixer loads the new effect before it takes parameters
            return juce::Result::fail ("The recall was stopped.");
    }

    for (int p = 0; p < juce::jmin (catalogue.size(), smartVocalNumFxParams); ++p)
        if (const auto r = sendXAirFxParameter (fxSlot, p + 1, catalogue.getReference (p), params[(size_t) p]); r.failed())
            return r;
    return juce::Result::ok();
}

juce::Result DazodExternalMixerController::applySmartVocalFx (const DazodSmartVocalFxSlotState& slot)
{
    if (! slot.enabled)
        return juce::Result::ok();
    if (getGlobalSettings().xairHost.trim().isEmpty())
        return juce::Result::fail (noHost);
    if (slot.fxSlot < 1 || slot.fxSlot > 4)
        return juce::Result::fail ("XR/MR FX rack slot must be 1-4.");
    const auto catalogue = buildXAirFxParameterCatalogue (slot.algorithm);
    if (catalogue.isEmpty())
        return juce::Result::fail ("That XR/MR FX algorithm has no Smart Vocal definition.");

    return applyXAirFxTypeAndParameters (slot.fxSlot, slot.algorithm, slot.effectParam, catalogue);
}

juce::Result DazodExternalMixerController::applySmartVocalSpace (const DazodSmartVocalSpaceState& space)
{
    if (! space.enabled)
        return juce::Result::ok();
    if (getGlobalSettings().xairHost.trim().isEmpty())
        return juce::Result::fail (noHost);
    if (space.fxSlot < 1 || space.fxSlot > 4)
        return juce::Result::fail ("Smart Vocal Space FX slot must be 1-4.");
    const int feed = space.routingMode == DazodVocalRouting::parallel ? space.parallelChannel : space.vocalChannel;
    if (feed < 1 || feed > 16)
        return juce::Result::fail ("Smart Vocal Space feed channel must be 1-16.");
    const auto catalogue = buildXAirFxParameterCatalogue (space.algorithm);
    if (catalogue.isEmpty())
        return juce::Result::fail ("That XR/MR FX algorithm has no Smart Vocal Space definition.");

    if (const auto r = applyXAirFxTypeAndParameters (space.fxSlot, space.algorithm, space.effectParam, catalogue); r.failed())
        return r;
    return applyXAirFxSends (feed, space.fxSlot, space.sendDb, space.routingMode);
}

//==================================================================================
juce::Result DazodExternalMixerController::setInputGain (DazodExternalMixerKind kind, const DazodExternalMixerChannelRecall& recall, float gainDb)
{
    if (kind == DazodExternalMixerKind::xair)
        return applyXAirGainTrim (recall, gainDb);
    if (kind == DazodExternalMixerKind::flow8)
        return sendFlow8InputGain (recall.channelA, gainDb);
    return juce::Result::fail (noMixer);
}

juce::Result DazodExternalMixerController::setChannelFader (DazodExternalMixerKind kind, const DazodExternalMixerChannelRecall& recall, float levelDb)
{
    if (kind == DazodExternalMixerKind::xair)
        return applyXAirFader (recall, levelDb);
    if (kind == DazodExternalMixerKind::flow8)
        return sendFlow8Fader (recall, levelDb);
    return juce::Result::fail (noMixer);
}

juce::Result DazodExternalMixerController::setChannelMute (DazodExternalMixerKind kind, const DazodExternalMixerChannelRecall& recall, bool muted)
{
    if (kind == DazodExternalMixerKind::xair)
        return applyXAirMute (recall, muted);
    if (kind == DazodExternalMixerKind::flow8)
        return sendFlow8Mute (recall, muted);
    return juce::Result::fail (noMixer);
}

juce::Result DazodExternalMixerController::applyChannelRecall (DazodExternalMixerKind kind, const ChannelRecalls& recalls)
{
    if (kind == DazodExternalMixerKind::xair)
        return applyXAirChannelRecall (recalls);
    if (kind == DazodExternalMixerKind::flow8)
        return applyFlow8ChannelRecall (recalls);
    return juce::Result::ok();
}
