#include "Terminal.h"

#include <algorithm>
#include <cstring>

namespace {

// Payload lengths of the requests the library sends. The folder header's length says 60 though
// only 59 payload bytes fit: its path's terminator falls off the packet.
constexpr std::pair<std::uint16_t, std::size_t> kRequestLengths[] = {
    {1, 0},   {3, 0},   {5, 24},  {7, 0},   {11, 0},  {13, 21},  {15, 0},  {17, 4},
    {19, 55}, {21, 0},  {23, 6},  {25, 0},  {29, 20}, {31, 13},  {33, 13}, {37, 0},
    {39, 5},  {41, 4},  {45, 1},  {49, 0},  {51, 1},  {53, 1},   {55, 14}, {57, 15},
    {67, 60}, {69, 53}, {71, 53}, {73, 59}, {91, 0},  {127, 23},
};

// Payload lengths of what the library sends besides requests: ping answers, key
// acknowledgements, next-block requests and transfer instructions.
constexpr std::pair<std::uint16_t, std::size_t> kAnswerLengths[] = {
    {10, 0}, {36, 0}, {43, 1}, {48, 0}};

// Set-type requests and the get-type request that reads their record back.
constexpr std::pair<int, int> kRecordOfSet[] = {{5, 7}, {13, 15}, {19, 21}, {23, 25}};

std::uint16_t ReplyCode(std::uint16_t code) {
    return static_cast<std::uint16_t>((code & 0xFF00) | ((code + 1) & 0xFF));
}

Bytes Pattern(std::size_t size, std::uint8_t first) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(first + i);
    }
    return bytes;
}

std::vector<Bytes> SplitBlocks(const Bytes& content) {
    std::vector<Bytes> blocks;
    for (std::size_t offset = 0; offset < content.size(); offset += kMaxPayload) {
        const std::size_t size = std::min(kMaxPayload, content.size() - offset);
        blocks.emplace_back(content.begin() + offset, content.begin() + offset + size);
    }
    return blocks;
}

}  // namespace

Terminal::Terminal(std::string id) : id_(std::move(id)) {
    identity_.assign(id_.begin(), id_.end());
    identity_.resize(7);
    records_[7] = Pattern(24, 0x70);
    records_[11] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    records_[15] = Pattern(21, 0x10);
    records_[21] = Pattern(55, 0x20);
    records_[25] = {26, 12, 13, 9, 30, 0};
    records_[91] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5F};
}

bool Terminal::SetRecord(int getCode, const Bytes& payload) {
    if (!records_.contains(getCode) || payload.size() > kMaxPayload) {
        return false;
    }
    records_[getCode] = payload;
    return true;
}

void Terminal::Script(int code, std::uint8_t status, int count, bool viaStatusPacket) {
    auto& queue = overrides_[code];
    if (count < 0) {
        queue.clear();
    }
    queue.push_back({status, count, viaStatusPacket});
}

void Terminal::SetSilent(bool silent) {
    silent_ = silent;
    if (!silent) {
        phase_ = Phase::Idle;
    }
}

void Terminal::CutNextTransfer(int blocks, Misbehaviour action) {
    cutBlocks_ = blocks;
    cutAction_ = action;
}

void Terminal::Feed(const std::uint8_t* data, std::size_t size) {
    pending_.insert(pending_.end(), data, data + size);
    std::size_t used = 0;
    while (pending_.size() - used >= kPacketSize) {
        WireBytes wire;
        std::copy_n(pending_.begin() + used, kPacketSize, wire.begin());
        used += kPacketSize;
        output_.received(wire);
        Handle(Decode(wire));
    }
    pending_.erase(pending_.begin(), pending_.begin() + used);
}

void Terminal::ResetLink() {
    pending_.clear();
    phase_ = Phase::Idle;
    outgoing_.clear();
    received_.clear();
}

void Terminal::Handle(const Decoded& decoded) {
    if (silent_) {
        return;
    }
    const Packet& packet = decoded.packet;
    const std::size_t declared = decoded.declaredLength;
    if (!decoded.fault.empty() && !(packet.code == 67 && declared == 60)) {
        Violation("code " + std::to_string(packet.code) + ": " + decoded.fault);
    }
    for (const auto& [code, length] : kAnswerLengths) {
        if (code == packet.code && length != declared) {
            Violation("code " + std::to_string(code) + ": payload length " +
                      std::to_string(declared) + ", expected " + std::to_string(length));
        }
    }
    switch (packet.code) {
        case 1:
            Emit({2, {}}, true);
            return;
        case 10:
            Event("pong");
            return;
        case 48:
            Event("keyack");
            return;
    }
    if (phase_ == Phase::Idle) {
        HandleRequest(packet, declared);
    } else {
        HandleTransfer(packet);
    }
}

bool Terminal::CheckLength(const Packet& request, std::size_t declaredLength) {
    for (const auto& [code, length] : kRequestLengths) {
        if (code == request.code && length != declaredLength) {
            Violation("code " + std::to_string(code) + ": payload length " +
                      std::to_string(declaredLength) + ", expected " + std::to_string(length));
            Emit({ReplyCode(request.code), {32}}, true);
            return false;
        }
    }
    return true;
}

bool Terminal::Confirmed(const Packet& request, std::string_view code, std::size_t offset) {
    const Bytes& p = request.payload;
    if (p.size() < offset + code.size() ||
        std::memcmp(p.data() + offset, code.data(), code.size()) != 0) {
        Violation("code " + std::to_string(request.code) + ": confirmation code is not " +
                  std::string(code));
        Emit({ReplyCode(request.code), {1}}, true);
        return false;
    }
    return true;
}

void Terminal::HandleRequest(const Packet& request, std::size_t declaredLength) {
    if (!CheckLength(request, declaredLength)) {
        return;
    }
    const Bytes& p = request.payload;
    Override scripted{};
    switch (request.code) {
        case 3:
            if (TakeOverride(3, scripted)) {
                SendStatusAnswer(4, scripted);
            } else {
                Emit({4, identity_}, true);
                Event("identified");
            }
            return;
        case 5:
        case 13:
        case 19:
        case 23:
            if (AnswerStatus(request)) {
                for (const auto& [set, get] : kRecordOfSet) {
                    if (set == request.code) {
                        records_[get] = p;
                    }
                }
            }
            return;
        case 7:
        case 11:
        case 15:
        case 21:
        case 25:
        case 91:
            if (TakeOverride(request.code, scripted)) {
                SendStatusAnswer(ReplyCode(request.code), scripted);
            } else {
                Emit({ReplyCode(request.code), records_[request.code]}, true);
            }
            return;
        case 17:
            if (Confirmed(request, "ydnu", 0)) {
                AnswerStatus(request);
            }
            return;
        case 41:
            if (Confirmed(request, "rsol", 0)) {
                AnswerStatus(request);
            }
            return;
        case 39:
            if (Confirmed(request, "wkqe", 1) && AnswerStatus(request)) {
                Event("survey " + std::to_string(p[0]));
            }
            return;
        case 127: {
            const Bytes& mac = records_[11];
            const bool macFits =
                std::equal(p.begin() + 4, p.begin() + 10, mac.begin()) ||
                std::all_of(p.begin() + 4, p.begin() + 10, [](std::uint8_t b) { return b == 0; });
            Bytes file(13, 0);
            std::memcpy(file.data(), "velqst.feg", 10);
            if (!macFits) {
                Violation("code 127: MAC is neither the terminal's nor zero");
            }
            if (!std::equal(file.begin(), file.end(), p.begin() + 10)) {
                Violation("code 127: firmware file name is not velqst.feg");
            }
            if (Confirmed(request, "gUx!", 0)) {
                AnswerStatus(request);
            }
            return;
        }
        case 45:
        case 49:
        case 51:
        case 53:
        case 55:
        case 57:
        case 73:
            AnswerStatus(request);
            return;
        case 29:
            if (p[4] != 0 || p[5] != 0 || p[19] != 0) {
                Violation("code 29: reserved header bytes are not zero");
            }
            if (AnswerStatus(request)) {
                StartReceiving(FieldText(p, 6, 13), GetU32(p, 0));
            }
            return;
        case 67:
            if (p[4] != 0 || p[5] != 0) {
                Violation("code 67: reserved header bytes are not zero");
            }
            if (AnswerStatus(request)) {
                StartReceiving(FieldText(p, 6, 53), GetU32(p, 0));
            }
            return;
        case 31:
            AnswerGetFile(request, FieldText(p, 0, 13));
            return;
        case 69:
            AnswerGetFile(request, FieldText(p, 0, 53));
            return;
        case 33:
        case 71: {
            const std::string name = FieldText(p, 0, request.code == 33 ? 13 : 53);
            const bool present = files_.Find(name) != nullptr;
            if (AnswerStatus(request, present ? 0 : 3) && present) {
                files_.Erase(name);
                Event("erased " + name);
            }
            return;
        }
        case 37:
            if (AnswerStatus(request)) {
                Bytes names(researches_.begin(), researches_.end());
                names.resize(65);
                StartSending("", {Bytes(names.begin(), names.begin() + 52),
                                  Bytes(names.begin() + 52, names.end())});
            }
            return;
        default:
            Violation("code " + std::to_string(request.code) + " is no request");
            Emit({43, {21}}, true);
    }
}

void Terminal::HandleTransfer(const Packet& packet) {
    const bool status = packet.code == 43 && packet.payload.size() == 1;
    const std::uint8_t value = status ? packet.payload[0] : 0xFF;
    if (phase_ == Phase::Receiving && packet.code == 27) {
        ReceiveBlock(packet);
    } else if (phase_ == Phase::AwaitingGo && status && value == 24) {
        phase_ = Phase::Sending;
        SendNextBlock();
    } else if (phase_ == Phase::AwaitingGo && status && value == 23) {
        Event("aborted " + transferName_);
        phase_ = Phase::Idle;
    } else if (phase_ == Phase::Sending && packet.code == 36) {
        if (nextBlock_ < outgoing_.size()) {
            SendNextBlock();
        } else {
            phase_ = Phase::AwaitingDone;
        }
    } else if (phase_ == Phase::AwaitingDone && status && value == 0) {
        std::size_t size = 0;
        for (const Bytes& block : outgoing_) {
            size += block.size();
        }
        Event("sent " + (transferName_.empty() ? "-" : transferName_) + " " + std::to_string(size));
        phase_ = Phase::Idle;
        cutBlocks_ = -1;
    } else {
        Violation("code " + std::to_string(packet.code) + " out of sequence in a transfer");
        Emit({43, {2}}, true);
        phase_ = Phase::Idle;
    }
}

bool Terminal::TakeOverride(int code, Override& out) {
    const auto it = overrides_.find(code);
    if (it == overrides_.end() || it->second.empty()) {
        return false;
    }
    Override& front = it->second.front();
    out = front;
    if (front.remaining > 0 && --front.remaining == 0) {
        it->second.pop_front();
    }
    return true;
}

void Terminal::SendStatusAnswer(std::uint16_t replyCode, const Override& override) {
    Emit({override.viaStatusPacket ? std::uint16_t{43} : replyCode, {override.status}}, true);
}

bool Terminal::AnswerStatus(const Packet& request, std::uint8_t status) {
    Override answer{status, 0, false};
    TakeOverride(request.code, answer);
    SendStatusAnswer(ReplyCode(request.code), answer);
    return answer.status == 0 || answer.status == 24;
}

void Terminal::AnswerGetFile(const Packet& request, const std::string& name) {
    Override scripted{};
    if (TakeOverride(request.code, scripted)) {
        SendStatusAnswer(ReplyCode(request.code), scripted);
        return;
    }
    const Bytes* content = files_.Find(name);
    Bytes size;
    PutU32(size, 0, content == nullptr ? 0 : static_cast<std::uint32_t>(content->size()));
    Emit({ReplyCode(request.code), size}, true);
    if (content != nullptr && !content->empty()) {
        StartSending(name, SplitBlocks(*content));
    }
}

void Terminal::StartReceiving(const std::string& name, std::uint32_t size) {
    phase_ = Phase::Receiving;
    transferName_ = name;
    transferSize_ = size;
    received_.clear();
    receivedBlocks_ = 0;
}

void Terminal::ReceiveBlock(const Packet& block) {
    if (CutHere(receivedBlocks_)) {
        return;
    }
    const std::size_t expected = std::min<std::size_t>(
        kMaxPayload, transferSize_ - std::min<std::size_t>(transferSize_, received_.size()));
    if (block.payload.size() != expected) {
        Violation("block of " + std::to_string(block.payload.size()) + " bytes, expected " +
                  std::to_string(expected));
    }
    received_.insert(received_.end(), block.payload.begin(), block.payload.end());
    ++receivedBlocks_;
    if (!AnswerStatus(block)) {
        phase_ = Phase::Idle;
        return;
    }
    if (received_.size() < transferSize_) {
        return;
    }
    Override final{0, 0, true};
    TakeOverride(kFinalStatus, final);
    SendStatusAnswer(43, final);
    if (final.status == 0) {
        Event("stored " + transferName_ + " " + std::to_string(received_.size()));
        files_.Put(transferName_, std::move(received_));
    }
    received_.clear();
    phase_ = Phase::Idle;
    cutBlocks_ = -1;
}

void Terminal::StartSending(const std::string& name, std::vector<Bytes> blocks) {
    phase_ = Phase::AwaitingGo;
    transferName_ = name;
    outgoing_ = std::move(blocks);
    nextBlock_ = 0;
}

void Terminal::SendNextBlock() {
    if (CutHere(nextBlock_)) {
        return;
    }
    Override scripted{};
    if (TakeOverride(35, scripted)) {
        // A scripted data block is a status packet that ends the transfer.
        Emit({43, {scripted.status}}, true);
        phase_ = Phase::Idle;
        return;
    }
    Emit({35, outgoing_[nextBlock_]}, true);
    ++nextBlock_;
}

bool Terminal::CutHere(std::size_t moved) {
    if (cutBlocks_ < 0 || moved < static_cast<std::size_t>(cutBlocks_)) {
        return false;
    }
    cutBlocks_ = -1;
    Event("cut");
    if (cutAction_ == Misbehaviour::Silent) {
        silent_ = true;
    } else {
        phase_ = Phase::Idle;
        output_.disconnect();
    }
    return true;
}
