#pragma once

#include <gtest/gtest.h>
#include <velquist.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "SimProcess.h"

using Bytes = std::vector<std::uint8_t>;

Bytes Text(const std::string& text, std::size_t field = 0);
Bytes ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const Bytes& content);
// A USB device with one tty interface in the sysfs tree at sys, as the kernel lays them out.
void AddUsbTty(const std::filesystem::path& sys, const std::string& usbPort, const char* vendor,
               const char* product, const std::string& tty);
// Distinct, reproducible file contents.
Bytes Content(std::size_t size, unsigned seed);

// velquist-sim beside the library in this process, with a scratch folder; fails the test on any
// protocol violation that the simulator reports, unless the test expects them.
class SimTest : public ::testing::Test {
protected:
    SimTest();
    ~SimTest() override;
    void TearDown() override;

    // Shortens an interval of the library, or points it at a test folder (VELQUIST_TEST_<name>),
    // for links started after it.
    void Seam(const char* name, const std::string& value);
    void Shorten(const char* name, int milliseconds) { Seam(name, std::to_string(milliseconds)); }

    std::filesystem::path Folder() const { return folder_; }

    SimProcess sim_;
    bool violationsExpected_ = false;

private:
    std::filesystem::path folder_;
    std::vector<std::string> seams_;
};

// A network link of the library with terminals played by velquist-sim on 127.0.0.x.
class LinkTest : public SimTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Restarts the link so that changed seams apply.
    void Restart();

    // Connects terminal `id` from 127.0.0.<host> and waits until the library lists it with its
    // identity. Returns its address, the id the agent uses.
    std::string Join(const std::string& id, int host);
    std::vector<vq_connection_entry> List();
    // Waits until the list holds exactly these addresses, in this order.
    bool WaitForList(const std::vector<std::string>& addresses);
};

// Polls `done` every millisecond for up to five seconds.
template <typename Done>
bool Eventually(Done done) {
    for (int i = 0; i < 5000; ++i) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(1ms);
    }
    return done();
}
