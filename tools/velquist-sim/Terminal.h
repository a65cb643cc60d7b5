#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>

#include "FileStore.h"
#include "Packet.h"

// What a terminal does to the world around it.
struct TerminalOutput {
    // Sees every whole packet that arrives, before the terminal acts on it.
    std::function<void(const WireBytes&)> received;
    // Puts a packet on the wire; `reply` packets answer something the library sent and are
    // subject to the terminal's reply delay.
    std::function<void(const Packet&, bool reply)> send;
    // Reports one event line (without the terminal id, which the caller adds).
    std::function<void(const std::string&)> event;
    // Drops the connection (or the serial line).
    std::function<void()> disconnect;
};

// Key under which the final status of a file sent to the terminal is scripted.
inline constexpr int kFinalStatus = 0x10000;

// One simulated survey terminal: answers the library's requests from its settings and file
// store, with statuses that a test may script, and reports every protocol fault it sees.
class Terminal {
public:
    enum class Misbehaviour { None, Disconnect, Silent };

    explicit Terminal(std::string id);

    void SetOutput(TerminalOutput output) { output_ = std::move(output); }
    const std::string& Id() const { return id_; }

    // Bytes from the link, in any split; whole packets are handled as they complete.
    void Feed(const std::uint8_t* data, std::size_t size);
    // Forgets a half-received packet and any transfer in progress (the link went down).
    void ResetLink();

    // Configuration.
    void SetIdentity(const Bytes& identity) { identity_ = identity; }
    FileStore& Files() { return files_; }
    void SetResearches(const std::string& names) { researches_ = names; }
    // The payload that a get-type request (7, 11, 15, 21, 25, 91) is answered with.
    bool SetRecord(int getCode, const Bytes& payload);
    // The next `count` requests with this code (forever when count < 0) get `status`, as a
    // one-byte reply or, with viaStatusPacket, as a status packet 43.
    void Script(int code, std::uint8_t status, int count, bool viaStatusPacket);
    // A terminal that speaks again has given up whatever transfer it was in.
    void SetSilent(bool silent);
    // In the next transfer, moves `blocks` data blocks and then misbehaves instead.
    void CutNextTransfer(int blocks, Misbehaviour action);

    // Packets the terminal sends on its own.
    void SendPing() { Emit({9, {}}, false); }
    void SendKey(std::uint8_t key) { Emit({47, {key}}, false); }
    void SendStatus(std::uint8_t status) { Emit({43, {status}}, false); }
    void SendWaveEnd() { Emit({56, {}}, false); }

private:
    enum class Phase { Idle, Receiving, AwaitingGo, Sending, AwaitingDone };
    struct Override {
        std::uint8_t status;
        int remaining;
        bool viaStatusPacket;
    };

    void Handle(const Decoded& decoded);
    void HandleRequest(const Packet& request, std::size_t declaredLength);
    void HandleTransfer(const Packet& packet);
    bool CheckLength(const Packet& request, std::size_t declaredLength);
    bool Confirmed(const Packet& request, std::string_view code, std::size_t offset);

    // Answers a status-type request; returns true when the request is to take effect.
    bool AnswerStatus(const Packet& request, std::uint8_t status = 0);
    bool TakeOverride(int code, Override& out);
    void SendStatusAnswer(std::uint16_t replyCode, const Override& override);

    void StartReceiving(const std::string& name, std::uint32_t size);
    void ReceiveBlock(const Packet& block);
    void StartSending(const std::string& name, std::vector<Bytes> blocks);
    void SendNextBlock();
    void AnswerGetFile(const Packet& request, const std::string& name);
    bool CutHere(std::size_t moved);

    void Emit(const Packet& packet, bool reply) { output_.send(packet, reply); }
    void Event(const std::string& text) { output_.event(text); }
    void Violation(const std::string& text) { Event("violation " + text); }

    std::string id_;
    TerminalOutput output_;
    Bytes pending_;

    Bytes identity_;
    FileStore files_;
    std::string researches_;
    std::map<int, Bytes> records_;
    std::map<int, std::deque<Override>> overrides_;
    bool silent_ = false;
    int cutBlocks_ = -1;
    Misbehaviour cutAction_ = Misbehaviour::None;

    Phase phase_ = Phase::Idle;
    std::string transferName_;
    std::uint32_t transferSize_ = 0;
    Bytes received_;
    std::size_t receivedBlocks_ = 0;
    std::vector<Bytes> outgoing_;
    std::size_t nextBlock_ = 0;
};
