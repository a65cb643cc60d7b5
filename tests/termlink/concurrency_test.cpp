// Several callers, terminals and receiving threads at once: every request gets its own reply,
// and the terminals' own messages are answered meanwhile.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>

#include "LinkFixture.h"

namespace {

// Gives the library's end of the connection from `address` a small send buffer: unanswered
// replies then fill it after a few thousand, not after the megabytes the kernel grows it to on
// loopback, which take minutes under ThreadSanitizer. False when no such socket is open.
bool ShrinkLibrarySendBuffer(const char* address) {
    in_addr wanted{};
    inet_pton(AF_INET, address, &wanted);
    for (int fd = 0; fd < 4096; ++fd) {
        sockaddr_in local{};
        sockaddr_in remote{};
        socklen_t length = sizeof local;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
            local.sin_family != AF_INET || ntohs(local.sin_port) != 5220) {
            continue;
        }
        length = sizeof remote;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &length) != 0 ||
            remote.sin_addr.s_addr != wanted.s_addr) {
            continue;
        }
        const int size = 4096;
        return setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size) == 0;
    }
    return false;
}

// Answers every request with success and every poll, sending a ping and a key of its own now
// and then; counts the answers to its pings.
void PlayTerminal(TerminalPeer& terminal, const std::atomic<bool>& stop,
                  std::atomic<int>& ping_answers) {
    int requests = 0;
    while (!stop) {
        const auto packet = terminal.Receive(std::chrono::milliseconds(20));
        if (!packet) {
            continue;
        }
        const std::uint8_t code = (*packet)[0];
        if (code == 10) {
            ++ping_answers;
            continue;
        }
        if (code == 48) {
            continue;  // keys that come close together share one acknowledgement
        }
        if (code == 1) {
            terminal.Send(Frame(2));
            continue;
        }
        if (++requests % 5 == 0) {
            terminal.Send(Concat({Frame(9), Frame(47, {7})}));
        }
        terminal.Send(Frame(code + 1, {0}));
    }
}

TEST_F(NetworkLink, ManyCallersAndTerminalsAtOnce) {
    Start();
    constexpr int kTerminals = 3;
    constexpr int kRequests = 40;
    std::vector<std::unique_ptr<TerminalPeer>> terminals;
    std::vector<std::string> ids;
    for (int i = 0; i < kTerminals; ++i) {
        ids.push_back("127.0.0." + std::to_string(i + 1));
        terminals.push_back(Join(ids.back().c_str()));
    }
    std::atomic<bool> stop{false};
    std::atomic<int> ping_answers{0};
    std::vector<std::thread> players;
    for (auto& terminal : terminals) {
        players.emplace_back(PlayTerminal, std::ref(*terminal), std::cref(stop),
                             std::ref(ping_answers));
    }
    // Two callers per terminal: requests to one terminal take turns.
    std::atomic<int> failures{0};
    std::vector<std::thread> callers;
    for (int caller = 0; caller < 2 * kTerminals; ++caller) {
        callers.emplace_back([&, caller] {
            const std::string& id = ids[static_cast<std::size_t>(caller % kTerminals)];
            for (int i = 0; i < kRequests; ++i) {
                std::uint8_t key = 0;
                if (vq_send_SetBackl(id.c_str(), static_cast<std::uint8_t>(i)) != 0 ||
                    vq_send_GetKey(id.c_str(), &key) != 0) {
                    ++failures;
                }
            }
        });
    }
    std::thread lister([&] {
        for (int i = 0; i < 50; ++i) {
            if (Count() != kTerminals) {
                ++failures;
            }
        }
    });
    for (auto& caller : callers) {
        caller.join();
    }
    lister.join();
    // Every ping of the terminals gets its answer.
    const int expected = kTerminals * (2 * kRequests / 5);
    EXPECT_TRUE(WaitUntil([&] { return ping_answers == expected; }))
        << ping_answers << " of " << expected;
    stop = true;
    for (auto& player : players) {
        player.join();
    }
    EXPECT_EQ(failures, 0);
}

// A terminal that pings without end and never reads the answers: its connection waits on it alone.
// Requests to another terminal are served all along, and the stalled one is dropped once a send to
// it has waited the reply timeout.
TEST_F(NetworkLink, AStalledTerminalHoldsUpNoOther) {
    Start();
    auto busy = Join("127.0.0.2");
    auto stalled = TerminalPeer::Connect("127.0.0.3", 4096);
    stalled->Identify(Text("STALLED"));
    ASSERT_TRUE(WaitForCount(2));
    ASSERT_TRUE(ShrinkLibrarySendBuffer("127.0.0.3"));
    std::atomic<bool> stop{false};
    std::atomic<int> ping_answers{0};
    std::thread player(PlayTerminal, std::ref(*busy), std::cref(stop), std::ref(ping_answers));
    std::thread flooder([&] {
        while (!stop && stalled->Write(Frame(9))) {
        }
    });
    int served = 0;
    while (Count() == 2) {
        ASSERT_EQ(vq_send_SetBackl("127.0.0.2", 1), 0) << "after " << served;
        ++served;
    }
    EXPECT_EQ(List()[0].text, std::string("127.0.0.2"));
    EXPECT_EQ(vq_send_SetBackl("127.0.0.2", 2), 0);
    stop = true;
    flooder.join();  // its writes fail now that the library has closed the connection
    player.join();
}

}  // namespace
