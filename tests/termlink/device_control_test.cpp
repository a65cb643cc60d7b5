// Requests over real TCP: the payload of every device-control request byte for byte, the
// replies and statuses that end a wait, and what the terminal reports on its own.
#include <numeric>

#include "LinkFixture.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kId = "127.0.0.1";

Bytes Sequence(std::size_t size) {
    Bytes bytes(size);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{1});
    return bytes;
}

template <typename Record>
Record RecordOf() {
    Record record{};
    const Bytes bytes = Sequence(sizeof record.bytes);
    std::copy(bytes.begin(), bytes.end(), record.bytes);
    return record;
}

struct ControlCase {
    const char* name;
    std::function<std::uint8_t()> call;
    Bytes request;
    std::uint8_t reply_code;
    bool closes;
};

class DeviceControl : public NetworkLink, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(DeviceControl, SendsItsPacketAndClosesOnlyWhenItShould) {
    const ControlCase& c = GetParam();
    Start();
    auto terminal = Join();
    auto result = Beside(c.call);
    EXPECT_EQ(terminal->Receive(), c.request);
    terminal->Send(Frame(c.reply_code, {0}));
    EXPECT_EQ(result.get(), 0);
    if (c.closes) {
        EXPECT_TRUE(terminal->WaitClosed());
        EXPECT_TRUE(WaitForCount(0));
        return;
    }
    // Still served: another request goes through.
    auto again = Beside([] { return vq_send_EnableSS(kId, 0); });
    EXPECT_EQ(terminal->Receive(), Frame(51, {0}));
    terminal->Send(Frame(52, {0}));
    EXPECT_EQ(again.get(), 0);
}

std::uint8_t reply_buffer[59];

INSTANTIATE_TEST_SUITE_P(
    Exports, DeviceControl,
    ::testing::Values(
        ControlCase{"Restart", [] { return vq_send_Restart(kId); }, Frame(17, Text("ydnu")), 18,
                    true},
        ControlCase{"ShutDown", [] { return vq_send_ShutDown(kId); }, Frame(41, Text("rsol")), 42,
                    true},
        ControlCase{"SetSetupTCP",
                    [] { return vq_send_SetSetupTCP(kId, RecordOf<vq_setup_tcp>()); },
                    Frame(5, Sequence(24)), 6, true},
        ControlCase{"GetSetupTCP", [] { return vq_send_GetSetupTCP(kId, reply_buffer); }, Frame(7),
                    8, false},
        ControlCase{"GetMAC", [] { return vq_send_GetMAC(kId, reply_buffer); }, Frame(11), 12,
                    false},
        ControlCase{"SetSetupWifi",
                    [] { return vq_send_SetSetupWifi(kId, RecordOf<vq_setup_wifi>()); },
                    Frame(19, Sequence(55)), 20, true},
        ControlCase{"GetSetupWifi", [] { return vq_send_GetSetupWifi(kId, reply_buffer); },
                    Frame(21), 22, false},
        ControlCase{"GetMACWiFi", [] { return vq_send_GetMACWiFi(kId, reply_buffer); }, Frame(91),
                    92, false},
        ControlCase{"SetGCfg", [] { return vq_send_SetGCfg(kId, RecordOf<vq_general_config>()); },
                    Frame(13, Sequence(21)), 14, true},
        ControlCase{"GetGCfg", [] { return vq_send_GetGCfg(kId, reply_buffer); }, Frame(15), 16,
                    false},
        ControlCase{"SetNOW", [] { return vq_send_SetNOW(kId, RecordOf<vq_clock>()); },
                    Frame(23, Sequence(6)), 24, false},
        ControlCase{"GetNOW", [] { return vq_send_GetNOW(kId, reply_buffer); }, Frame(25), 26,
                    false},
        ControlCase{"EnableSS", [] { return vq_send_EnableSS(kId, 1); }, Frame(51, {1}), 52, false},
        ControlCase{"InfoString", [] { return vq_send_InfoString(kId, 0, "abc"); },
                    Frame(73, Concat({{0}, Bytes(8, 0), Text("abc"), Bytes(47, 0)})), 74, false},
        ControlCase{"SetKeyMode", [] { return vq_send_SetKeyMode(kId, 2); }, Frame(45, {2}), 46,
                    false},
        ControlCase{"DefConfig", [] { return vq_send_DefConfig(kId); }, Frame(49), 50, true},
        ControlCase{"SetBackl", [] { return vq_send_SetBackl(kId, 7); }, Frame(53, {7}), 54, false},
        ControlCase{"PlayWav", [] { return vq_send_PlayWav(kId, RecordOf<vq_wave>()); },
                    Frame(55, Sequence(14)), 56, false},
        ControlCase{"DisplayBmp", [] { return vq_send_DisplayBmp(kId, RecordOf<vq_bitmap>()); },
                    Frame(57, Sequence(15)), 58, false},
        ControlCase{"DefResearch", [] { return vq_send_DefResearch(kId, 4); },
                    Frame(39, {4, 'w', 'k', 'q', 'e'}), 40, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetworkLink, InfoStringSendsAtMostFiftyCharacters) {
    Start();
    auto terminal = Join();
    const std::string text(60, 'a');
    auto result = Beside([&] { return vq_send_InfoString(kId, 9, text.c_str()); });
    EXPECT_EQ(terminal->Receive(), Frame(73, Concat({{9}, Bytes(8, 0), Bytes(50, 'a')})));
    terminal->Send(Frame(74, {0}));
    EXPECT_EQ(result.get(), 0);
}

struct ReplyCase {
    const char* name;
    std::vector<Bytes> replies;  // sent in this order after the request
    std::uint8_t result;
    Bytes buffer;  // first bytes of the caller's buffer afterwards
};

class RepliesToGetMAC : public NetworkLink, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(RepliesToGetMAC, EndTheWait) {
    const ReplyCase& c = GetParam();
    Start();
    auto terminal = Join();
    std::uint8_t buffer[59] = {};
    auto result = Beside([&] { return vq_send_GetMAC(kId, buffer); });
    EXPECT_EQ(terminal->Receive(), Frame(11));
    for (const Bytes& reply : c.replies) {
        terminal->Send(reply);
    }
    EXPECT_EQ(result.get(), c.result);
    EXPECT_EQ(Bytes(buffer, buffer + c.buffer.size()), c.buffer);
    EXPECT_EQ(Count(), 1);
}

Bytes Part(const Bytes& bytes, std::size_t from, std::size_t to) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                 bytes.begin() + static_cast<std::ptrdiff_t>(to));
}

const Bytes kMac{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};

INSTANTIATE_TEST_SUITE_P(
    Cases, RepliesToGetMAC,
    ::testing::Values(
        ReplyCase{"reply", {Frame(12, kMac)}, 0, kMac},
        ReplyCase{"one_byte_reply_is_a_status", {Frame(12, {5})}, 5, {5}},
        ReplyCase{"status_0", {Frame(43, {0})}, 0, {0}},
        ReplyCase{"status_21", {Frame(43, {21})}, 21, {21}},
        ReplyCase{"reports_do_not_end_it", {Frame(43, {29}), Frame(56), Frame(12, kMac)}, 0, kMac},
        ReplyCase{"burst_of_three", {Concat({Frame(9), Frame(47, {3}), Frame(12, kMac)})}, 0, kMac},
        ReplyCase{
            "split_reply", {Part(Frame(12, kMac), 0, 30), Part(Frame(12, kMac), 30, 63)}, 0, kMac},
        ReplyCase{"unknown_code_dropped", {Frame(99, {1}), Frame(12, kMac)}, 0, kMac},
        ReplyCase{"no_reply", {}, VQ_REPLY_TIMEOUT, {0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetworkLink, PingDuringAWaitIsAnsweredAfterIt) {
    Start();
    auto terminal = Join();
    std::uint8_t buffer[59] = {};
    auto result = Beside([&] { return vq_send_GetMAC(kId, buffer); });
    EXPECT_EQ(terminal->Receive(), Frame(11));
    terminal->Send(Frame(9));
    terminal->Send(Frame(12, kMac));
    EXPECT_EQ(result.get(), 0);
    EXPECT_EQ(terminal->Receive(), Frame(10));
}

TEST_F(NetworkLink, ReportsAreReadOnce) {
    Start();
    auto terminal = Join();
    terminal->Send(Frame(9));
    EXPECT_EQ(terminal->Receive(), Frame(10));
    terminal->Send(Frame(47, {3}));
    EXPECT_EQ(terminal->Receive(), Frame(48));  // one acknowledgement
    std::uint8_t key = 0;
    EXPECT_EQ(vq_send_GetKey(kId, &key), 0);
    EXPECT_EQ(key, 3);
    EXPECT_EQ(vq_send_GetKey(kId, &key), 0);
    EXPECT_EQ(key, 0);

    struct Report {
        Bytes packet;
        std::uint8_t (*read)(const char*, std::uint8_t*);
        std::uint8_t value;
    };
    const Report reports[] = {{Frame(43, {29}), vq_send_GetStatus, 1},
                              {Frame(43, {30}), vq_send_GetStatus, 2},
                              {Frame(56), vq_send_GetWavPlayed, 1}};
    for (const Report& report : reports) {
        terminal->Send(report.packet);
        std::uint8_t value = 0;
        EXPECT_TRUE(WaitUntil([&] {
            EXPECT_EQ(report.read(kId, &value), 0);
            return value != 0;
        }));
        EXPECT_EQ(value, report.value);
        EXPECT_EQ(report.read(kId, &value), 0);
        EXPECT_EQ(value, 0);
    }
}

TEST_F(NetworkLink, RestartRefusedKeepsTheConnection) {
    Start();
    auto terminal = Join();
    auto result = Beside([] { return vq_send_Restart(kId); });
    EXPECT_EQ(terminal->Receive(), Frame(17, Text("ydnu")));
    terminal->Send(Frame(18, {21}));
    EXPECT_EQ(result.get(), 21);
    EXPECT_FALSE(terminal->WaitClosed(200ms));
    EXPECT_EQ(Count(), 1);
}

TEST_F(NetworkLink, FirmwareUpdateAsksTheMacFirst) {
    Start();
    auto terminal = Join();
    const Bytes block = Concat({Text("gUx!"), kMac, Text("velqst.feg"), Bytes(3, 0)});

    auto refused = Beside([] { return vq_send_NFW(kId); });
    EXPECT_EQ(terminal->Receive(), Frame(11));
    terminal->Send(Frame(12, kMac));
    EXPECT_EQ(terminal->Receive(), Frame(127, block));
    terminal->Send(Frame(128, {3}));
    EXPECT_EQ(refused.get(), 3);
    EXPECT_EQ(Count(), 1);

    // Without a MAC the update still goes, with zeros; a timeout drops the terminal.
    auto silent = Beside([] { return vq_send_NFW(kId); });
    EXPECT_EQ(terminal->Receive(), Frame(11));
    terminal->Send(Frame(43, {21}));
    EXPECT_EQ(terminal->Receive(),
              Frame(127, Concat({Text("gUx!"), Bytes(6, 0), Text("velqst.feg"), Bytes(3, 0)})));
    EXPECT_EQ(silent.get(), VQ_REPLY_TIMEOUT);
    EXPECT_TRUE(terminal->WaitClosed());
    EXPECT_TRUE(WaitForCount(0));
}

TEST_F(NetworkLink, TerminalThatLeftIsUnknown) {
    Start();
    auto terminal = Join();
    terminal->Close();
    ASSERT_TRUE(WaitForCount(0));
    EXPECT_EQ(vq_send_EnableSS(kId, 1), VQ_INVALID_ID);
}

}  // namespace
