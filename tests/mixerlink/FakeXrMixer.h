#pragma once

#include "common/JuceHeaders.h"
#include "common/WorkerThread.h"
#include "mixerlink/DazodExternalMixerController.h"
#include "osc/OscMessage.h"
#include "platform/UdpPort.h"

#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <cstring>

// An XR/MR mixer on loopback for tests and benchmarks: a thread of its own with a UDP socket
// bound to 127.0.0.1. It answers "/xinfo" and the monitor's queries from its state, takes
// "/meters" subscriptions and streams "/meters/1" and "/meters/4" blobs to the subscriber,
// and counts what it receives. Hostile modes: silent, lossy, malformed replies, and replies
// sent from a foreign port or a foreign address (127.0.0.2).
class FakeXrMixer
{
public:
    enum class Mode { normal, silent, lossy, malformed, foreignPort, foreignAddress, xinfoUnterminated };

    explicit FakeXrMixer (juce::String modelToReport = "XR18") : model (std::move (modelToReport))
    {
        for (int c = 0; c < 16; ++c)
        {
            names[(size_t) c] = "Ch " + juce::String (c + 1);
            faders[(size_t) c] = 0.75f;
            on[(size_t) c] = 1;
            trims[(size_t) c] = 0.5f;
            meters[(size_t) c] = (juce::int16) (-20 * 256);
            for (int s = 0; s < 4; ++s)
                sends[(size_t) c][(size_t) s] = 0.0f;
        }
        for (int h = 0; h < 24; ++h)
            headamps[(size_t) h] = 0.25f;
        for (int b = 0; b < 100; ++b)
            rta[(size_t) b] = (juce::int16) (-60 * 256);
        for (int s = 0; s < 4; ++s)
        {
            fxTypes[(size_t) s] = 0;
            for (int p = 0; p < 16; ++p)
                fxParameters[(size_t) s][(size_t) p] = 0.5f;
        }
    }

    ~FakeXrMixer() { stop(); }

    // Binds 127.0.0.1 at the port (0: any free one) and starts answering. False when it cannot bind.
    bool start (int portToUse = 0)
    {
        stop();
        socket = std::make_unique<juce::DatagramSocket> (false);
        if (! (portToUse == 0 ? bindToOwnPort (*socket, "127.0.0.1") : socket->bindToPort (portToUse, "127.0.0.1")))
            return false;
        // The monitor's first burst is a few hundred queries; on a loaded test machine this
        // thread may wait its turn longer than the default queue lasts, and a lost query is
        // only asked again on the monitor's clock, which a test's manual clock never moves.
        const int queueBytes = 4 << 20;
        setsockopt (socket->getRawSocketHandle(), SOL_SOCKET, SO_RCVBUF, &queueBytes, sizeof (queueBytes));
        // The kernel stamps each datagram as it arrives, so gaps between messages are measured
        // without this thread's own scheduling delays.
        const int stamp = 1;
        setsockopt (socket->getRawSocketHandle(), SOL_SOCKET, SO_TIMESTAMP, &stamp, sizeof (stamp));
        port = socket->getBoundPort();
        foreignPortSocket = std::make_unique<juce::DatagramSocket> (false);
        bindToOwnPort (*foreignPortSocket, "127.0.0.1");
        foreignAddressSocket = std::make_unique<juce::DatagramSocket> (false);
        bindToOwnPort (*foreignAddressSocket, "127.0.0.2");
        {
            const juce::ScopedLock sl (lock);
            subscriber = {};
        }
        thread = std::make_unique<WorkerThread> ("Fake XR mixer", WorkerThread::Overrun::waitForIt, [this] { run(); });
        thread->start();
        return port > 0;
    }

    // Stops answering and closes its sockets, as a mixer switched off.
    void stop()
    {
        if (thread != nullptr)
            thread->stopAndJoin (4000);
        thread.reset();
        socket.reset();
        foreignPortSocket.reset();
        foreignAddressSocket.reset();
    }

    int getPort() const { return port; }
    void setMode (Mode m) { mode.store (m); }
    // Lossy mode with this share of the replies lost, drawn from this seed (which takes effect
    // at the next start), so a run loses the same replies every time.
    void setLoss (float shareLost, juce::int64 seed)
    {
        lossShare.store (shareLost);
        randomSeed.store (seed);
        mode.store (Mode::lossy);
    }
    bool canSendFromForeignAddress() const { return foreignAddressSocket != nullptr && foreignAddressSocket->getBoundPort() > 0; }
    // Junk sent from the replying socket ahead of every reply and meter frame, whatever the
    // mode: an empty datagram, then a few bytes that are no OSC message.
    void setJunkBeforeReplies (bool on) { junkBeforeReplies.store (on); }
    // The reports of written effects and sends (the mixer's echo to its "/xremote" client) are
    // lost while this is set; queries are still answered.
    void setEchoesLost (bool lost) { echoesLost.store (lost); }

    // State the mixer reports (channel 1-16, headamp 1-24, slot 1-4, parameter 1-16, send 1-4).
    void setName (int channel, const juce::String& name) { const juce::ScopedLock sl (lock); names[(size_t) channel - 1] = name; }
    void setFader (int channel, float value) { const juce::ScopedLock sl (lock); faders[(size_t) channel - 1] = value; }
    void setOn (int channel, int value) { const juce::ScopedLock sl (lock); on[(size_t) channel - 1] = value; }
    void setTrim (int channel, float value) { const juce::ScopedLock sl (lock); trims[(size_t) channel - 1] = value; }
    void setSend (int channel, int send, float value) { const juce::ScopedLock sl (lock); sends[(size_t) channel - 1][(size_t) send - 1] = value; }
    void setHeadamp (int headamp, float value) { const juce::ScopedLock sl (lock); headamps[(size_t) headamp - 1] = value; }
    void setFxType (int slot, int type) { const juce::ScopedLock sl (lock); fxTypes[(size_t) slot - 1] = type; }
    void setFxParameter (int slot, int parameter, float value) { const juce::ScopedLock sl (lock); fxParameters[(size_t) slot - 1][(size_t) parameter - 1] = value; fxParameterInts[(size_t) slot - 1][(size_t) parameter - 1].reset(); }
    void setMeter (int channel, juce::int16 raw) { const juce::ScopedLock sl (lock); meters[(size_t) channel - 1] = raw; }
    void setRtaBand (int band, juce::int16 raw) { const juce::ScopedLock sl (lock); rta[(size_t) band - 1] = raw; }
    void setXInfoAddress (const juce::String& address) { const juce::ScopedLock sl (lock); xinfoAddress = address; }

    // How many messages with this address arrived (lost ones in lossy mode included).
    int countReceived (const juce::String& address) const
    {
        const juce::ScopedLock sl (lock);
        const auto it = received.find (address);
        return it == received.end() ? 0 : it->second;
    }
    // The last float sent to this address.
    float lastFloatReceived (const juce::String& address) const
    {
        const juce::ScopedLock sl (lock);
        const auto it = lastFloats.find (address);
        return it == lastFloats.end() ? -1.0f : it->second;
    }
    int countReceivedStartingWith (const juce::String& prefix) const
    {
        const juce::ScopedLock sl (lock);
        int n = 0;
        for (const auto& [address, count] : received)
            if (address.startsWith (prefix))
                n += count;
        return n;
    }
    // Every message received, in arrival order, with the kernel's arrival time in milliseconds
    // (wall clock, microsecond resolution; negative when the kernel gave none).
    struct Logged
    {
        juce::String address, typeTags;
        int intValue = 0;
        float floatValue = 0.0f;
        double arrivalMs = -1.0;
    };
    std::vector<Logged> getLog() const
    {
        const juce::ScopedLock sl (lock);
        return log;
    }
    void clearLog()
    {
        const juce::ScopedLock sl (lock);
        log.clear();
    }

    juce::int64 getDatagramsSent() const { return sent.load(); }
    juce::int64 getMeterFramesSent() const { return meterFrames.load(); }

    // OSC with any arguments, for replies the system itself never writes.
    struct Writer
    {
        juce::MemoryOutputStream out;
        void string (const juce::String& text)
        {
            out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
            const auto zeros = 4 - (text.getNumBytesAsUTF8() % 4);
            for (size_t i = 0; i < zeros; ++i)
                out.writeByte (0);
        }
        void int32 (int value) { out.writeIntBigEndian (value); }
        void float32 (float value) { out.writeFloatBigEndian (value); }
        void raw (const void* data, size_t n) { out.write (data, n); }
        juce::MemoryBlock block() { out.flush(); return out.getMemoryBlock(); }
    };

    static constexpr int actualBytes = std::numeric_limits<int>::min();

    // A meter blob of `count` levels; its byte count says `declaredBytes` when given.
    static juce::MemoryBlock meterBlob (const juce::String& address, const juce::int16* values, int count, int declaredBytes = actualBytes)
    {
        Writer w;
        w.string (address);
        w.string (",b");
        const int bytes = 4 + 2 * count;
        w.int32 (declaredBytes != actualBytes ? declaredBytes : bytes);
        w.int32 (count);   // the mixer puts the value count first (little-endian on the wire; read as skipped)
        for (int i = 0; i < count; ++i)
        {
            const auto v = (juce::uint16) values[i];
            w.out.writeByte ((char) (v & 0xff));
            w.out.writeByte ((char) (v >> 8));
        }
        while (w.out.getDataSize() % 4 != 0)
            w.out.writeByte (0);
        return w.block();
    }

private:
    struct Peer
    {
        juce::String address;
        int port = 0;
    };

    void run()
    {
        juce::Random random (randomSeed.load());
        char buffer[4096];
        juce::uint32 lastMeters = 0;

        while (! juce::Thread::currentThreadShouldExit())
        {
            if (socket->waitUntilReady (true, 5) == 1)
            {
                Peer from;
                const int n = readStamped (buffer, sizeof (buffer), from);
                if (n > 0)
                {
                    const bool lose = mode.load() == Mode::lossy && random.nextFloat() < lossShare.load();
                    handle (buffer, (size_t) n, from, lose, random);
                }
            }

            const auto now = juce::Time::getMillisecondCounter();
            if (now - lastMeters >= 20)
            {
                lastMeters = now;
                sendMeters (random);
            }
        }
    }

    // One datagram with its sender and the kernel's arrival stamp (into arrivalMs).
    int readStamped (char* data, size_t capacity, Peer& from)
    {
        sockaddr_in sender {};
        iovec part { data, capacity };
        alignas (cmsghdr) char control[CMSG_SPACE (sizeof (timeval))];
        msghdr header {};
        header.msg_name = &sender;
        header.msg_namelen = sizeof (sender);
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof (control);
        const auto n = recvmsg (socket->getRawSocketHandle(), &header, MSG_DONTWAIT);
        if (n <= 0)
            return -1;
        arrivalMs = -1.0;
        for (auto* c = CMSG_FIRSTHDR (&header); c != nullptr; c = CMSG_NXTHDR (&header, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_TIMESTAMP)
            {
                timeval tv {};
                std::memcpy (&tv, CMSG_DATA (c), sizeof (tv));
                arrivalMs = (double) tv.tv_sec * 1000.0 + (double) tv.tv_usec / 1000.0;
            }
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop (AF_INET, &sender.sin_addr, text, sizeof (text));
        from.address = text;
        from.port = ntohs (sender.sin_port);
        return (int) n;
    }

    void handle (const char* data, size_t n, const Peer& from, bool lose, juce::Random& random)
    {
        const auto message = readOscMessage (data, n);
        if (! message.has_value())
            return;
        const auto& address = message->address;
        {
            const juce::ScopedLock sl (lock);
            ++received[address];
            if (const auto f = message->getFloat())
                lastFloats[address] = *f;
            log.push_back ({ address, message->typeTags, message->getInt().value_or (0), message->getFloat().value_or (0.0f), arrivalMs });
        }
        if (lose)
            return;
        takeSentValue (*message);
        if (takeEffectOrSendWrite (data, n, *message, from, random))
            return;

        if (address == "/meters")
        {
            const juce::ScopedLock sl (lock);
            subscriber = from;
            return;
        }
        if (address == "/xremote" || address == "/renew")
            return;

        const auto reply = replyTo (address);
        if (reply.getSize() > 0)
            sendReply (reply, from, random);
    }

    juce::MemoryBlock replyTo (const juce::String& address)
    {
        const juce::ScopedLock sl (lock);
        Writer w;
        if (address == "/xinfo")
        {
            if (mode.load() == Mode::xinfoUnterminated)
            {
                // "XR18XR18...": a mixer's name everywhere, and no zero byte to end an address.
                for (int i = 0; i < 750; ++i)
                    w.raw ("XR18", 4);
                return w.block();
            }
            w.string (xinfoAddress);
            w.string (",ssss");
            w.string ("127.0.0.1");
            w.string (model + "-FAKE");
            w.string (model);
            w.string ("1.17");
            return w.block();
        }
        if (address.startsWith ("/headamp/") && address.endsWith ("/gain"))
        {
            const int h = address.substring (9, 11).getIntValue();
            if (h < 1 || h > 24)
                return {};
            return buildOscFloatMessage (address, headamps[(size_t) h - 1]);
        }
        if (address.startsWith ("/fx/"))
        {
            const int s = address.substring (4, 5).getIntValue();
            if (s < 1 || s > 4)
                return {};
            if (address.endsWith ("/type"))
                return buildOscIntMessage (address, fxTypes[(size_t) s - 1]);
            const int p = address.fromLastOccurrenceOf ("/", false, false).getIntValue();
            if (p < 1 || p > 16)
                return {};
            return fxParameterReply (address, (size_t) s - 1, (size_t) p - 1);
        }
        if (address.startsWith ("/ch/"))
        {
            const int c = address.substring (4, 6).getIntValue();
            if (c < 1 || c > 16)
                return {};
            const auto i = (size_t) c - 1;
            if (address.endsWith ("/config/name"))
                return buildOscStringMessage (address, names[i]);
            if (address.endsWith ("/mix/fader"))
                return buildOscFloatMessage (address, faders[i]);
            if (address.endsWith ("/mix/on"))
                return buildOscIntMessage (address, on[i]);
            if (address.endsWith ("/preamp/rtntrim"))
                return buildOscFloatMessage (address, trims[i]);
            if (address.endsWith ("/level"))
            {
                const int bus = address.substring (11, 13).getIntValue();
                if (bus >= 7 && bus <= 10)
                    return buildOscFloatMessage (address, sends[i][(size_t) bus - 7]);
            }
        }
        return {};
    }

    void sendMeters (juce::Random& random)
    {
        Peer to;
        juce::MemoryBlock channels, bands;
        {
            const juce::ScopedLock sl (lock);
            if (subscriber.port == 0)
                return;
            to = subscriber;
            applyWavMeters (juce::Time::getMillisecondCounter());
            channels = meterBlob ("/meters/1", meters.data(), 16);
            bands = meterBlob ("/meters/4", rta.data(), 100);
        }
        if (mode.load() == Mode::lossy && random.nextFloat() < lossShare.load())
            return;
        sendReply (channels, to, random);
        sendReply (bands, to, random);
        ++meterFrames;
    }

    // Broken forms of a reply that no reader may take for a value.
    juce::MemoryBlock malformed (const juce::MemoryBlock& reply, juce::Random& random)
    {
        const juce::int16 levels[100] = {};
        Writer w;
        switch (malformedKind++ % 9)
        {
            case 0:   // no zero byte anywhere
            {
                juce::MemoryBlock block (reply);
                for (size_t i = 0; i < block.getSize(); ++i)
                    if (block[i] == 0)
                        block[i] = 'x';
                return block;
            }
            case 1:   // cut inside its argument
                return juce::MemoryBlock (reply.getData(), juce::jmax ((size_t) 1, reply.getSize() - 2));
            case 2:   // one byte short of the 16 channel levels
                return meterBlob ("/meters/1", levels, 16, 35);
            case 3:   // a count beyond the datagram
                return meterBlob ("/meters/1", levels, 8, 36);
            case 4:   // a negative count
                return meterBlob ("/meters/4", levels, 100, -16);
            case 5:   // the type tags never end
                w.string ("/ch/01/config/name");
                w.raw (",sssssss", 8);
                return w.block();
            case 6:   // not UTF-8
            {
                juce::MemoryBlock block (64);
                block[0] = (char) 0xff;
                for (size_t i = 1; i < block.getSize(); ++i)
                    block[i] = (char) random.nextInt (256);
                return block;
            }
            case 7:   // not a number
                return buildOscFloatMessage ("/headamp/01/gain", std::nanf (""));
            default:  // an RTA blob that claims more than it carries
                return meterBlob ("/meters/4", levels, 50, 203);
        }
    }

    // A socket caches where it last wrote, so the fake's thread and a test that pushes a report
    // write one at a time.
    bool writeFrom (juce::DatagramSocket& from, const Peer& to, const juce::MemoryBlock& data)
    {
        const juce::ScopedLock sl (writeLock);
        return from.write (to.address, to.port, data.getData(), (int) data.getSize()) > 0;
    }
    juce::CriticalSection writeLock;

    void sendReply (const juce::MemoryBlock& reply, const Peer& to, juce::Random& random)
    {
        auto* from = socket.get();
        auto data = reply;
        switch (mode.load())
        {
            case Mode::silent:         return;
            case Mode::lossy:          if (random.nextFloat() < lossShare.load()) return; break;
            case Mode::malformed:      data = malformed (reply, random); break;
            case Mode::foreignPort:    from = foreignPortSocket.get(); break;
            case Mode::foreignAddress: from = foreignAddressSocket.get(); break;
            default:                   break;
        }
        if (from != nullptr && junkBeforeReplies.load())
        {
            const juce::uint8 garbage[] = { 0xff, 0x00, 0x01 };
            writeFrom (*from, to, juce::MemoryBlock());
            writeFrom (*from, to, juce::MemoryBlock (garbage, sizeof (garbage)));
        }
        if (from != nullptr && writeFrom (*from, to, data))
            ++sent;
    }
    std::atomic<bool> junkBeforeReplies { false }, echoesLost { false };

    const juce::String model;
    int port = 0;
    std::atomic<Mode> mode { Mode::normal };
    std::atomic<float> lossShare { 0.3f };
    std::atomic<juce::int64> randomSeed { 35 };
    std::unique_ptr<juce::DatagramSocket> socket, foreignPortSocket, foreignAddressSocket;
    std::unique_ptr<WorkerThread> thread;

    juce::CriticalSection lock;
    juce::String xinfoAddress { "/xinfo" };
    std::array<juce::String, 16> names;
    std::array<float, 16> faders {}, trims {};
    std::array<int, 16> on {};
    std::array<std::array<float, 4>, 16> sends {};
    std::array<float, 24> headamps {};
    std::array<int, 4> fxTypes {};
    std::array<std::array<float, 16>, 4> fxParameters {};
    std::array<juce::int16, 16> meters {};
    std::array<juce::int16, 100> rta {};
    Peer subscriber;
    std::map<juce::String, int> received;
    std::map<juce::String, float> lastFloats;
    std::vector<Logged> log;
    int malformedKind = 0;
    double arrivalMs = -1.0;   // of the datagram being handled (this thread only)
    std::atomic<juce::int64> sent { 0 }, meterFrames { 0 };

    //==============================================================================
    // Effects and sends written to the mixer: "/fx/N/type" (int), "/fx/N/par/NN" (float or int)
    // and "/ch/NN/mix/MM/level" (float, sends 07-10) with an argument are taken into the state,
    // answered from it afterwards, and reported to the meter subscriber (the monitor), which
    // the mixer treats as another client. The raw bytes of every message are kept.
public:
    // Every message received (not the lost ones), byte for byte, in arrival order.
    std::vector<juce::MemoryBlock> getRawLog() const
    {
        const juce::ScopedLock sl (lock);
        return rawLog;
    }
    void clearRawLog()
    {
        const juce::ScopedLock sl (lock);
        rawLog.clear();
    }

    // A choice parameter the mixer holds as an index.
    void setFxParameterInt (int slot, int parameter, int value) { const juce::ScopedLock sl (lock); fxParameterInts[(size_t) slot - 1][(size_t) parameter - 1] = value; }
    int getFxType (int slot) const { const juce::ScopedLock sl (lock); return fxTypes[(size_t) slot - 1]; }
    float getSend (int channel, int send) const { const juce::ScopedLock sl (lock); return sends[(size_t) channel - 1][(size_t) send - 1]; }

    // Sends any datagram to the meter subscriber, from the mixer's own socket or a foreign one,
    // whatever the mode. False when nobody subscribed yet or the socket is missing.
    enum class From { mixer, foreignPort, foreignAddress };
    bool sendToSubscriber (const juce::MemoryBlock& data, From source = From::mixer)
    {
        Peer to;
        {
            const juce::ScopedLock sl (lock);
            to = subscriber;
        }
        auto* socketToUse = source == From::mixer ? socket.get()
                          : source == From::foreignPort ? foreignPortSocket.get() : foreignAddressSocket.get();
        if (to.port == 0 || socketToUse == nullptr)
            return false;
        return writeFrom (*socketToUse, to, data);
    }
    bool hasSubscriber() const { const juce::ScopedLock sl (lock); return subscriber.port != 0; }

private:
    // True when the message was a write of an effect or a send (taken; nothing to answer).
    bool takeEffectOrSendWrite (const char* data, size_t n, const OscReceivedMessage& message, const Peer& from, juce::Random& random)
    {
        const auto& address = message.address;
        juce::MemoryBlock report;
        Peer to;
        {
            const juce::ScopedLock sl (lock);
            rawLog.emplace_back (data, n);
            if (address.startsWith ("/fx/") && address.length() >= 10)
            {
                const int s = address.substring (4, 5).getIntValue();
                if (s < 1 || s > 4 || address[5] != '/')
                    return false;
                if (address == "/fx/" + juce::String (s) + "/type")
                {
                    const auto type = message.getInt();
                    if (! type.has_value())
                        return false;
                    fxTypes[(size_t) s - 1] = *type;
                    report = buildOscIntMessage (address, *type);
                }
                else if (address.startsWith ("/fx/" + juce::String (s) + "/par/") && address.length() == 12)
                {
                    const int p = address.substring (10).getIntValue();
                    if (p < 1 || p > 16)
                        return false;
                    auto& asInt = fxParameterInts[(size_t) s - 1][(size_t) p - 1];
                    if (const auto f = message.getFloat())
                    {
                        fxParameters[(size_t) s - 1][(size_t) p - 1] = *f;
                        asInt.reset();
                    }
                    else if (const auto i = message.getInt())
                    {
                        asInt = *i;
                    }
                    else
                    {
                        return false;
                    }
                    report = fxParameterReply (address, (size_t) s - 1, (size_t) p - 1);
                }
                else
                {
                    return false;
                }
            }
            else if (address.startsWith ("/ch/") && address.length() == 19 && address.substring (6, 11) == "/mix/"
                     && address.endsWith ("/level"))
            {
                const int c = address.substring (4, 6).getIntValue();
                const int bus = address.substring (11, 13).getIntValue();
                const auto level = message.getFloat();
                if (c < 1 || c > 16 || bus < 7 || bus > 10 || ! level.has_value())
                    return false;
                sends[(size_t) c - 1][(size_t) bus - 7] = *level;
                report = buildOscFloatMessage (address, *level);
            }
            else
            {
                return false;
            }
            to = subscriber;
        }
        if (to.port != 0 && (to.port != from.port || to.address != from.address) && ! echoesLost.load())
            sendReply (report, to, random);
        return true;
    }

    // Under the lock.
    juce::MemoryBlock fxParameterReply (const juce::String& address, size_t slot, size_t parameter) const
    {
        if (const auto& asInt = fxParameterInts[slot][parameter])
            return buildOscIntMessage (address, *asInt);
        return buildOscFloatMessage (address, fxParameters[slot][parameter]);
    }

    std::array<std::array<std::optional<int>, 16>, 4> fxParameterInts {};
    std::vector<juce::MemoryBlock> rawLog;

    //==============================================================================
    // Values it is sent, and meters streamed from a WAV file.
public:
    // Sends what a query of this address would get to the meter subscriber, as the mixer tells
    // its "/xremote" clients of a change made at the desk. False without a subscriber or a value.
    bool announce (const juce::String& address)
    {
        Peer to;
        {
            const juce::ScopedLock sl (lock);
            to = subscriber;
        }
        const auto reply = replyTo (address);
        if (to.port == 0 || reply.getSize() == 0)
            return false;
        juce::Random random (randomSeed.load());
        sendReply (reply, to, random);
        return true;
    }

    // The levels of a WAV file as the mixer's raw meter units (1/256 dB, -128..+12 dB), one
    // entry per file channel for each 50 ms block of the file: the block's peak. Empty when
    // the file cannot be read.
    static std::vector<std::vector<juce::int16>> wavMeterBlocks (const juce::File& wav)
    {
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (wav), true));
        if (reader == nullptr || reader->sampleRate <= 0 || reader->numChannels == 0 || reader->lengthInSamples <= 0)
            return {};
        const int channels = (int) reader->numChannels;
        const int blockSamples = juce::jmax (1, (int) (reader->sampleRate * wavMeterBlockMs / 1000.0));
        juce::AudioBuffer<float> block (channels, blockSamples);
        std::vector<std::vector<juce::int16>> blocks;
        for (juce::int64 start = 0; start < reader->lengthInSamples; start += blockSamples)
        {
            const int n = (int) juce::jmin ((juce::int64) blockSamples, reader->lengthInSamples - start);
            block.clear();
            reader->read (&block, 0, n, start, true, true);
            std::vector<juce::int16> levels;
            for (int c = 0; c < channels; ++c)
            {
                const float peak = block.getMagnitude (c, 0, n);
                const float db = peak > 0.0f ? juce::jlimit (-128.0f, 12.0f, 20.0f * std::log10 (peak)) : -128.0f;
                levels.push_back ((juce::int16) juce::roundToInt (db * 256.0f));
            }
            blocks.push_back (std::move (levels));
        }
        return blocks;
    }

    // The analyser frames of one channel of a WAV file as "/meters/4" carries them, one for each
    // 50 ms block: the block's mean-square power in the five measurement bands (one-pole
    // low-passes at 180, 500, 1800 and 6000 Hz, as the window's own capture splits them), each
    // band's power shared evenly by its 20 analyser bands. Empty when the file cannot be read.
    static std::vector<std::array<juce::int16, 100>> wavAnalyserBlocks (const juce::File& wav, int fileChannel)
    {
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (wav), true));
        if (reader == nullptr || reader->sampleRate <= 0 || fileChannel < 0 || fileChannel >= (int) reader->numChannels)
            return {};
        const double fs = reader->sampleRate;
        double c[4], y[4] = {};
        const double corners[4] = { 180.0, 500.0, 1800.0, 6000.0 };
        for (int k = 0; k < 4; ++k)
            c[k] = 1.0 - std::exp (-juce::MathConstants<double>::twoPi * corners[k] / fs);
        const int blockSamples = juce::jmax (1, (int) (fs * wavMeterBlockMs / 1000.0));
        juce::AudioBuffer<float> block ((int) reader->numChannels, blockSamples);
        std::vector<std::array<juce::int16, 100>> frames;
        for (juce::int64 start = 0; start < reader->lengthInSamples; start += blockSamples)
        {
            const int n = (int) juce::jmin ((juce::int64) blockSamples, reader->lengthInSamples - start);
            block.clear();
            reader->read (&block, 0, n, start, true, true);
            double sums[5] = {};
            for (int i = 0; i < n; ++i)
            {
                const double x = block.getSample (fileChannel, i);
                for (int k = 0; k < 4; ++k)
                    y[k] += c[k] * (x - y[k]);
                const double bands[5] = { y[0], y[1] - y[0], y[2] - y[1], y[3] - y[2], x - y[3] };
                for (int k = 0; k < 5; ++k)
                    sums[k] += bands[k] * bands[k];
            }
            std::array<juce::int16, 100> frame {};
            for (int b = 0; b < 100; ++b)
            {
                const double power = sums[b / 20] / juce::jmax (n, 1) / 20.0;
                const double db = juce::jlimit (-128.0, 12.0, 10.0 * std::log10 (juce::jmax (power, 1.0e-15)));
                frame[(size_t) b] = (juce::int16) juce::roundToInt (db * 256.0);
            }
            frames.push_back (frame);
        }
        return frames;
    }

    // Streams the file's levels in "/meters/1" from now on, file channel k as mixer channel
    // firstChannel + k, one 50 ms block after the other and from the start again at the end.
    // False when the file cannot be read.
    bool streamMetersFromWav (const juce::File& wav, int firstChannel)
    {
        auto blocks = wavMeterBlocks (wav);
        if (blocks.empty())
            return false;
        const juce::ScopedLock sl (lock);
        wavBlocks = std::move (blocks);
        wavFirstChannel = firstChannel;
        wavStartMs = juce::Time::getMillisecondCounter();
        return true;
    }

    void stopWavMeters()
    {
        const juce::ScopedLock sl (lock);
        wavBlocks.clear();
    }

    static constexpr int wavMeterBlockMs = 50;

private:
    // The mixer keeps the fader, mute, preamp gain and USB trim it is sent.
    void takeSentValue (const OscReceivedMessage& message)
    {
        const auto& address = message.address;
        const auto f = message.getFloat();
        const bool finite = f.has_value() && std::isfinite (*f);
        const juce::ScopedLock sl (lock);
        if (address.startsWith ("/headamp/") && address.endsWith ("/gain"))
        {
            const int h = address.substring (9, 11).getIntValue();
            if (h >= 1 && h <= 24 && finite)
                headamps[(size_t) h - 1] = juce::jlimit (0.0f, 1.0f, *f);
            return;
        }
        if (! address.startsWith ("/ch/"))
            return;
        const int c = address.substring (4, 6).getIntValue();
        if (c < 1 || c > 16)
            return;
        const auto i = (size_t) c - 1;
        if (address.endsWith ("/mix/fader") && finite)
            faders[i] = juce::jlimit (0.0f, 1.0f, *f);
        else if (address.endsWith ("/preamp/rtntrim") && finite)
            trims[i] = juce::jlimit (0.0f, 1.0f, *f);
        else if (address.endsWith ("/mix/on"))
            if (const auto v = message.getInt())
                on[i] = *v != 0 ? 1 : 0;
    }

    // Under the lock: the WAV block of this moment replaces its channels' levels.
    void applyWavMeters (juce::uint32 now)
    {
        if (wavBlocks.empty())
            return;
        const auto index = (size_t) ((now - wavStartMs) / (juce::uint32) wavMeterBlockMs) % wavBlocks.size();
        const auto& levels = wavBlocks[index];
        for (size_t k = 0; k < levels.size(); ++k)
        {
            const int channel = wavFirstChannel + (int) k;
            if (channel >= 1 && channel <= 16)
                meters[(size_t) channel - 1] = levels[k];
        }
    }

    std::vector<std::vector<juce::int16>> wavBlocks;   // [block][file channel]
    int wavFirstChannel = 1;
    juce::uint32 wavStartMs = 0;
};

// Points the controller's XR/MR link at a fake mixer on this machine.
inline void pointAt (DazodExternalMixerController& controller, int port)
{
    auto settings = controller.getGlobalSettings();
    settings.xairHost = "127.0.0.1";
    settings.xairPort = port;
    controller.setGlobalSettings (settings);
}
