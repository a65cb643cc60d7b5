#include "Intervals.h"

#include <cstdlib>

namespace velquist {

namespace {

int FromEnvironment(const char* name, int fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') {
        return fallback;
    }
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return (*end == '\0' && value > 0 && value < 3600000) ? static_cast<int>(value) : fallback;
}

const char* FolderFromEnvironment(const char* name, const char* fallback) {
    const char* text = std::getenv(name);
    return (text != nullptr && *text != '\0') ? text : fallback;
}

}  // namespace

void Intervals::Load() {
    replyTimeoutMs = FromEnvironment("VELQUIST_TEST_REPLY_TIMEOUT_MS", 4000);
    keepAliveMs = FromEnvironment("VELQUIST_TEST_KEEPALIVE_MS", 15000);
    finishWaitMs = FromEnvironment("VELQUIST_TEST_FINISH_WAIT_MS", 305);
    serialReopenMs = FromEnvironment("VELQUIST_TEST_SERIAL_REOPEN_MS", 700);
}

Intervals& LinkIntervals() {
    static Intervals intervals;
    return intervals;
}

const char* SysfsRoot() {
    return FolderFromEnvironment("VELQUIST_TEST_SYSFS", "/sys");
}
const char* DeviceFolder() {
    return FolderFromEnvironment("VELQUIST_TEST_DEVDIR", "/dev");
}

}  // namespace velquist
