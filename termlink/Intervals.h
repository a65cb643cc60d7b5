// The link's timings. Tests shorten them through VELQUIST_TEST_... variables, read when a link
// starts; the defaults are the product's.
#pragma once

#include <atomic>
#include <chrono>

namespace velquist {

struct Intervals {
    std::atomic<int> replyTimeoutMs{4000};  // VELQUIST_TEST_REPLY_TIMEOUT_MS
    std::atomic<int> keepAliveMs{15000};    // VELQUIST_TEST_KEEPALIVE_MS
    std::atomic<int> finishWaitMs{305};     // VELQUIST_TEST_FINISH_WAIT_MS
    std::atomic<int> serialReopenMs{700};   // VELQUIST_TEST_SERIAL_REOPEN_MS

    void Load();

    std::chrono::milliseconds ReplyTimeout() const {
        return std::chrono::milliseconds(replyTimeoutMs.load());
    }
    std::chrono::milliseconds KeepAlive() const {
        return std::chrono::milliseconds(keepAliveMs.load());
    }
    std::chrono::milliseconds FinishWait() const {
        return std::chrono::milliseconds(finishWaitMs.load());
    }
    std::chrono::milliseconds SerialReopen() const {
        return std::chrono::milliseconds(serialReopenMs.load());
    }
};

Intervals& LinkIntervals();

// Folders that the serial port rules look at: VELQUIST_TEST_SYSFS (default /sys) and
// VELQUIST_TEST_DEVDIR (default /dev).
const char* SysfsRoot();
const char* DeviceFolder();

}  // namespace velquist
