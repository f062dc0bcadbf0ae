/*
 * Decodes datagrams from the mixer into XAirMonitorReadings and serves them to readers on other
 * threads. handleOscPacket reads one OSC message and dispatches on its address: meter blobs, the
 * "/xinfo" reply, effect slots through handleFx, headamp gains, and channel values through
 * handleChannel. Values are range-checked and clamped, stored in their atomics before their valid
 * flags are set, and report and revision counters are raised so a reader can tell a fresh report
 * from an older one. Analyser frames also go into a ring of stamped slots that getRtaFrame reads
 * by revision.
 */
#include "mixerlink/XAirMonitorReadings.h"

#include "song/XAirFxCatalogue.h"

#include <cmath>
#include <cstring>

namespace
{
// The value of the leading decimal digits, 0 when there are none (a handful of digits at most).
int leadingNumber (const juce::String& text)
{
    // At most 6 digits are read, so value stays well inside int; "05" gives 5, "12/gain" gives 12
    // and "x1" gives 0, which every caller's range check rejects.
    int value = 0;
    for (int i = 0; i < text.length() && i < 6 && juce::CharacterFunctions::isDigit (text[i]); ++i)
        value = value * 10 + (int) (text[i] - '0');
    return value;
}

bool inRange (int value, int low, int high) noexcept
{
    return value >= low && value <= high;
}

std::optional<float> finiteFloat (const OscReceivedMessage& message)
{
    // NaN and infinities count as no value, so the clamps and stores below only ever see finite
    // numbers.
    const auto value = message.getFloat();
    if (! value.has_value() || ! std::isfinite (*value))
        return std::nullopt;
    return value;
}

// After 4 leading bytes, `count` little-endian int16 levels in 1/256 dB, each clamped to -128..+12.
// The caller has checked that the blob holds them.
void storeLevels (const juce::uint8* blob, int count, std::atomic<float>* levels, std::atomic<bool>* valid)
{
    for (int i = 0; i < count; ++i)
    {
        const auto* p = blob + 4 + 2 * i;
        // Two bytes little-endian, read as signed: bytes 0x00,0xFF give -256, which is -1.0 dB;
        // 0x00,0x80 give -32768, -128 dB, the floor; 0x00,0x0C give 3072, the +12 dB cap.
        const auto raw = (juce::int16) (juce::uint16) (p[0] | (p[1] << 8));
        levels[i].store (juce::jlimit (-128.0f, 12.0f, (float) raw / 256.0f));
        // valid is null for the analyser bands, which have the single rtaValid flag instead.
        if (valid != nullptr)
            valid[i].store (true);
    }
}

// The range of each of the first 16 parameters of every effect type, made once from the
// catalogue: the highest index of a choice, positionRange for a 0..1 position, absent past
// the type's last parameter.
constexpr int positionRange = -1;
constexpr int absent = -2;
// The table has one row for each type from 0 through highestFxType.
constexpr int highestFxType = 21;

using FxParameterRanges = std::array<std::array<int, XAirMonitorReadings::numFxParameters>, highestFxType + 1>;

const FxParameterRanges& fxParameterRanges()
{
    // Built on first use through a function-local static, whose initialisation C++ makes
    // thread-safe; a choice with an empty list gets range 0 through the jmax.
    static const FxParameterRanges ranges = []
    {
        FxParameterRanges r;
        for (int type = 0; type <= highestFxType; ++type)
        {
            const auto catalogue = buildXAirFxParameterCatalogue (type);
            for (int p = 0; p < XAirMonitorReadings::numFxParameters; ++p)
            {
                auto& range = r[(size_t) type][(size_t) p];
                if (p >= catalogue.size())
                    range = absent;
                else if (const auto& d = catalogue.getReference (p); d.kind == XAirFxParameterDefinition::choice)
                    range = juce::jmax (0, d.choices.size() - 1);
                else
                    range = positionRange;
            }
        }
        return r;
    }();
    return ranges;
}

// std::array::fill would have to copy an atomic, which is not allowed, so each element is stored
// one by one.
template <typename Array, typename Value>
void fill (Array& array, Value value)
{
    for (auto& a : array)
        a.store (value);
}
} // namespace

XAirMonitorReadings::XAirMonitorReadings()
{
    // Values before any report: meters and analyser bands at -100 dB, send levels at -90, mute at
    // -1 and every valid flag false, so getters return no value until the mixer has answered.
    fill (channelMeterDb, -100.0f);
    fill (channelMeterValid, false);
    fill (channelFaderDb, 0.0f);
    fill (channelFaderValid, false);
    fill (channelMuted, -1);
    fill (headampGain, 0.0f);
    fill (headampGainValid, false);
    fill (usbTrim, 0.0f);
    fill (usbTrimValid, false);
    fill (rtaBandDb, -100.0f);
    fill (fxType, -1);
    fill (fxTypeValid, false);
    fill (fxRevision, (juce::int64) 0);
    fill (fxTypeReports, (juce::int64) 0);
    for (int s = 0; s < numFxSlots; ++s)
    {
        fill (fxParameterReports[(size_t) s], (juce::int64) 0);
        fill (fxParameter[(size_t) s], 0.0f);
        fill (fxParameterValid[(size_t) s], false);
        fill (fxParameterIsInt[(size_t) s], false);
    }
    for (int c = 0; c < numChannels; ++c)
    {
        fill (sendLevelDb[(size_t) c], -90.0f);
        fill (sendLevelValid[(size_t) c], false);
        fill (sendLevelReports[(size_t) c], (juce::int64) 0);
    }
}

void XAirMonitorReadings::handleOscPacket (const void* data, size_t length)
{
    // Stamps the frame with the high-resolution millisecond counter at the moment of decoding.
    handleOscPacket (data, length, juce::Time::getMillisecondCounterHiRes());
}

void XAirMonitorReadings::handleOscPacket (const void* data, size_t length, double receivedMs)
{
    // When readOscMessage yields no message the datagram changes nothing.
    const auto message = readOscMessage (data, length);
    if (! message.has_value())
        return;

    const auto& address = message->address;

    if (address == "/meters/1" || address == "/meters/4")
    {
        const bool channels = address == "/meters/1";
        const int count = channels ? numChannels : numRtaBands;
        const auto blob = message->getBlob();   // known to lie within the datagram
        // The blob must hold 4 leading bytes plus two per level, 204 bytes for the 100 analyser
        // bands; a shorter blob changes nothing.
        if (! blob.has_value() || blob->size < (size_t) (4 + 2 * count))
            return;
        if (channels)
        {
            storeLevels (blob->data, count, channelMeterDb.data(), channelMeterValid.data());
        }
        else
        {
            storeLevels (blob->data, count, rtaBandDb.data(), nullptr);
            rtaValid.store (true);
            // The slot for revision r is r modulo rtaHistorySize; its stamp is cleared before the
            // copy and set to r after, and rtaRevision is published last, so revision 65
            // overwrites the slot of revision 1 and a reader asking for 1 then gets false.
            const auto revision = rtaRevision.load() + 1;
            auto& slot = rtaHistory[(size_t) (revision % rtaHistorySize)];
            slot.stamp.store (0);
            for (size_t i = 0; i < slot.bandDb.size(); ++i)
                slot.bandDb[i].store (rtaBandDb[i].load());
            slot.receivedMs.store (receivedMs);
            slot.stamp.store (revision);
            rtaRevision.store (revision);
        }
        return;
    }

    if (address == "/xinfo")
    {
        // Only the first 4096 bytes go to parseXInfoModel; an empty result keeps the earlier
        // model, and a new one is written under nameLock because a String is not atomic.
        const auto model = parseXInfoModel (data, (int) juce::jmin (length, (size_t) 4096));
        if (model.isNotEmpty())
        {
            const juce::ScopedLock sl (nameLock);
            reportedModel = model;
        }
        return;
    }

    // When handleFx rejects the slot it returns false, and no later branch matches a "/fx/"
    // address, so nothing changes.
    if (address.startsWith ("/fx/") && address.length() >= 8 && handleFx (address, *message))
        return;

    if (address.startsWith ("/headamp/") && address.endsWith ("/gain"))
    {
        // Characters 9 and 10 hold the headamp number: "/headamp/05/gain" gives 5.
        const int headamp = leadingNumber (address.substring (9, 11));
        const auto value = finiteFloat (*message);
        if (inRange (headamp, 1, numHeadamps) && value.has_value())
        {
            headampGain[(size_t) headamp - 1].store (juce::jlimit (0.0f, 1.0f, *value));
            headampGainValid[(size_t) headamp - 1].store (true);
        }
        return;
    }

    if (address.startsWith ("/ch/") && address.length() >= 12)
        handleChannel (address, *message);
}

bool XAirMonitorReadings::handleFx (const juce::String& address, const OscReceivedMessage& message)
{
    // Only the one character after "/fx/" is the slot; the prefix is rebuilt from the parsed
    // number, so "/fx/1x/type" matches neither branch below and is consumed without effect.
    const int slot = leadingNumber (address.substring (4, 5));
    if (! inRange (slot, 1, numFxSlots))
        return false;

    const auto s = (size_t) slot - 1;
    const auto prefix = "/fx/" + juce::String (slot);

    if (address == prefix + "/type")
    {
        // A type the mixer does not have is nobody's report: it changes nothing.
        const auto type = message.getInt();
        if (! type.has_value() || ! isXAirFxType (*type))
            return true;
        // previous is -1 while no type is known, so a first report counts as a change; a changed
        // type invalidates all parameters of the slot until they are reported again, while a
        // repeated type keeps them.
        const int previous = fxTypeValid[s].load() ? fxType[s].load() : -1;
        fxType[s].store (*type);
        fxTypeValid[s].store (true);
        if (*type != previous)
            fill (fxParameterValid[s], false);
        // Both counters rise even when the type is unchanged, so a report that only confirms a
        // sent value still counts.
        ++fxTypeReports[s];
        ++fxRevision[s];
        return true;
    }

    if (address.startsWith (prefix + "/par/"))
    {
        // The number after "/fx/N/par/" is the parameter: "/fx/2/par/07" gives 7; anything outside
        // 1..numFxParameters is consumed without effect.
        const int parameter = leadingNumber (address.substring (prefix.length() + 5));
        if (! inRange (parameter, 1, numFxParameters))
            return true;
        const auto p = (size_t) parameter - 1;

        // Every value is limited to its parameter's range before it is stored: a float is a
        // position 0..1, an integer a choice index of the slot's reported type (or a position).
        // An integer whose range is not known yet waits for the next report.
        const int range = fxTypeValid[s].load() ? fxParameterRanges()[(size_t) fxType[s].load()][p] : absent;
        // A finite float wins and is stored as a position; an integer is taken only when the
        // message yields no finite float.
        if (const auto f = finiteFloat (message))
        {
            fxParameter[s][p].store (juce::jlimit (0.0f, 1.0f, *f));
            fxParameterIsInt[s][p].store (false);
        }
        else if (const auto i = message.getInt(); i.has_value() && range != absent)
        {
            // A position-range integer is clamped to 0..1 and a choice to 0..range: with range 5,
            // a reported 9 is stored as 5.0 and -2 as 0.0.
            const int highest = range == positionRange ? 1 : range;
            fxParameter[s][p].store ((float) juce::jlimit (0, highest, *i));
            fxParameterIsInt[s][p].store (true);
        }
        else
        {
            return true;
        }
        // The flag is set only after the value, so a reader that sees it valid reads a stored
        // value.
        fxParameterValid[s][p].store (true);
        ++fxParameterReports[s][p];
        ++fxRevision[s];
    }
    return true;
}

void XAirMonitorReadings::handleChannel (const juce::String& address, const OscReceivedMessage& message)
{
    // Characters 4 and 5 are the channel: "/ch/03/mix/fader" gives 3.
    const int channel = leadingNumber (address.substring (4, 6));
    if (! inRange (channel, 1, numChannels))
        return;
    const auto c = (size_t) channel - 1;

    if (address.endsWith ("/config/name"))
    {
        if (const auto name = message.getString())
        {
            const juce::ScopedLock sl (nameLock);
            // Names are trimmed and cut to maxNameLength characters, and written with their flag
            // under nameLock.
            channelName[c] = name->trim().substring (0, maxNameLength);
            channelNameValid[c] = true;
        }
        return;
    }

    if (address.endsWith ("/level") && address.contains ("/mix/"))
    {
        const auto mix = address.indexOf ("/mix/");
        // The two characters after "/mix/" are the bus; only 07..10 are sends, stored at bus - 7,
        // so "/ch/05/mix/09/level" lands at channel 5, send 3; any other bus falls through to
        // checks none of which end in "/level".
        const int bus = leadingNumber (address.substring (mix + 5, mix + 7));
        const auto value = finiteFloat (message);
        if (bus >= 7 && bus <= 10 && value.has_value())
        {
            sendLevelDb[c][(size_t) bus - 7].store (xairFaderToDb (*value));
            sendLevelValid[c][(size_t) bus - 7].store (true);
            ++sendLevelReports[c][(size_t) bus - 7];
            return;
        }
    }

    if (address.endsWith ("/mix/fader"))
    {
        if (const auto value = finiteFloat (message))
        {
            channelFaderDb[c].store (xairFaderToDb (*value));
            channelFaderValid[c].store (true);
        }
        return;
    }

    if (address.endsWith ("/preamp/rtntrim"))
    {
        if (const auto value = finiteFloat (message))
        {
            usbTrim[c].store (juce::jlimit (0.0f, 1.0f, *value));
            usbTrimValid[c].store (true);
        }
        return;
    }

    // An "on" value of 0 means the channel is muted, so 0 is stored as 1 and any other integer as
    // 0.
    if (address.endsWith ("/mix/on"))
        if (const auto on = message.getInt())
            channelMuted[c].store (*on == 0 ? 1 : 0);
}

//==================================================================================
float XAirMonitorReadings::getChannelMeterDb (int channel) const
{
    // Outside 1..numChannels the answer is -100, the same as a meter never reported.
    return inRange (channel, 1, numChannels) ? channelMeterDb[(size_t) channel - 1].load() : -100.0f;
}

bool XAirMonitorReadings::hasChannelMeter (int channel) const
{
    return inRange (channel, 1, numChannels) && channelMeterValid[(size_t) channel - 1].load();
}

bool XAirMonitorReadings::getChannelFader (int channel, float& db) const
{
    if (! inRange (channel, 1, numChannels) || ! channelFaderValid[(size_t) channel - 1].load())
        return false;
    db = channelFaderDb[(size_t) channel - 1].load();
    return true;
}

bool XAirMonitorReadings::getChannelMuted (int channel, bool& muted) const
{
    if (! inRange (channel, 1, numChannels))
        return false;
    const int value = channelMuted[(size_t) channel - 1].load();
    // -1 means no mute report yet, so there is no value.
    if (value < 0)
        return false;
    muted = value != 0;
    return true;
}

bool XAirMonitorReadings::getChannelSendLevel (int channel, int send, float& db) const
{
    if (! inRange (channel, 1, numChannels) || ! inRange (send, 1, numFxSends)
        || ! sendLevelValid[(size_t) channel - 1][(size_t) send - 1].load())
        return false;
    db = sendLevelDb[(size_t) channel - 1][(size_t) send - 1].load();
    return true;
}

bool XAirMonitorReadings::getHeadampGain (int headamp, float& value) const
{
    if (! inRange (headamp, 1, numHeadamps) || ! headampGainValid[(size_t) headamp - 1].load())
        return false;
    value = headampGain[(size_t) headamp - 1].load();
    return true;
}

bool XAirMonitorReadings::getUsbTrim (int channel, float& value) const
{
    if (! inRange (channel, 1, numChannels) || ! usbTrimValid[(size_t) channel - 1].load())
        return false;
    value = usbTrim[(size_t) channel - 1].load();
    return true;
}

bool XAirMonitorReadings::getFxType (int slot, int& type) const
{
    if (! inRange (slot, 1, numFxSlots) || ! fxTypeValid[(size_t) slot - 1].load())
        return false;
    type = fxType[(size_t) slot - 1].load();
    return true;
}

bool XAirMonitorReadings::getFxParameter (int slot, int parameter, float& value, bool& isInteger) const
{
    if (! inRange (slot, 1, numFxSlots) || ! inRange (parameter, 1, numFxParameters))
        return false;
    const auto s = (size_t) slot - 1;
    const auto p = (size_t) parameter - 1;
    if (! fxParameterValid[s][p].load())
        return false;
    value = fxParameter[s][p].load();
    isInteger = fxParameterIsInt[s][p].load();
    return true;
}

juce::int64 XAirMonitorReadings::getFxRevision (int slot) const
{
    // A bad slot gives 0, the same as a slot before any report.
    return inRange (slot, 1, numFxSlots) ? fxRevision[(size_t) slot - 1].load() : 0;
}

juce::int64 XAirMonitorReadings::getSendLevelReports (int channel, int send) const
{
    return inRange (channel, 1, numChannels) && inRange (send, 1, numFxSends) ? sendLevelReports[(size_t) channel - 1][(size_t) send - 1].load() : 0;
}

juce::int64 XAirMonitorReadings::getFxTypeReports (int slot) const
{
    return inRange (slot, 1, numFxSlots) ? fxTypeReports[(size_t) slot - 1].load() : 0;
}

juce::int64 XAirMonitorReadings::getFxParameterReports (int slot, int parameter) const
{
    return inRange (slot, 1, numFxSlots) && inRange (parameter, 1, numFxParameters)
             ? fxParameterReports[(size_t) slot - 1][(size_t) parameter - 1].load() : 0;
}

juce::int64 XAirMonitorReadings::getRtaRevision() const
{
    return rtaRevision.load();
}

bool XAirMonitorReadings::getRtaBands (std::array<float, numRtaBands>& bands) const
{
    // False until the first analyser frame arrives; getRtaFrame gives one whole frame where that
    // matters.
    if (! rtaValid.load())
        return false;
    for (size_t i = 0; i < bands.size(); ++i)
        bands[i] = rtaBandDb[i].load();
    return true;
}

bool XAirMonitorReadings::getRtaFrame (juce::int64 revision, std::array<float, numRtaBands>& bands, double& receivedMs) const
{
    // Revision 0 is never stored, since rtaRevision starts at 0 and the first frame gets 1.
    if (revision <= 0)
        return false;
    // A slot holding another stamp has been overwritten or never filled: after 67 frames, revision
    // 3 shares its slot with 67 and returns false.
    const auto& slot = rtaHistory[(size_t) (revision % rtaHistorySize)];
    if (slot.stamp.load() != revision)
        return false;
    for (size_t i = 0; i < bands.size(); ++i)
        bands[i] = slot.bandDb[i].load();
    receivedMs = slot.receivedMs.load();
    // The stamp is checked again after copying, so a frame overwritten mid-copy is reported as
    // gone rather than returned mixed.
    return slot.stamp.load() == revision;
}

bool XAirMonitorReadings::getChannelName (int channel, juce::String& name) const
{
    if (! inRange (channel, 1, numChannels))
        return false;
    // The range is checked before the lock; the flag and the name are then read together under it.
    const juce::ScopedLock sl (nameLock);
    if (! channelNameValid[(size_t) channel - 1])
        return false;
    name = channelName[(size_t) channel - 1];
    return true;
}

juce::String XAirMonitorReadings::getReportedModel() const
{
    // Returned by value under the lock, so the caller's string does not change with later reports.
    const juce::ScopedLock sl (nameLock);
    return reportedModel;
}
