// Port names, port numbers and device paths, and finding the terminals' ports in sysfs.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PortDiscovery.h"
#include "PortName.h"
#include "velquist.h"

using namespace velquist;
namespace fs = std::filesystem;

namespace {

TEST(PortName, Rule) {
    struct Case {
        const char* name;
        int number;
    };
    const Case cases[] = {{"COM7", 7},   {"com7", 7},   {"cOm7", 7}, {"COM12", 12},
                          {"COM99", 99}, {"COM0", -1},  {"COM", -1}, {"COM123", -1},
                          {"CON7", -1},  {"XCOM7", -1}, {"", -1},    {"COM1", 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(PortNumberFromName(c.name), c.number) << c.name;
    }
}

TEST(PortName, DevicePaths) {
    ::unsetenv("VELQUIST_TEST_DEVDIR");
    EXPECT_EQ(SerialDevicePath(1), "/dev/ttyACM0");
    EXPECT_EQ(SerialDevicePath(49), "/dev/ttyACM48");
    EXPECT_EQ(SerialDevicePath(50), "/dev/ttyUSB0");
    EXPECT_EQ(SerialDevicePath(99), "/dev/ttyUSB49");
    EXPECT_EQ(SerialDevicePath(0), "");
    EXPECT_EQ(SerialDevicePath(100), "");
}

// A small sysfs: USB devices with their ids, and ttys that point into them.
class FakeSysfs : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("velquist-sysfs-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "class" / "tty");
        ::setenv("VELQUIST_TEST_SYSFS", root_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("VELQUIST_TEST_SYSFS");
        fs::remove_all(root_);
    }

    void AddTty(const std::string& tty, const std::string& vendor, const std::string& product) {
        const fs::path usb = root_ / "devices" / "usb1" / ("1-" + tty);
        const fs::path interface = usb / "1-1:1.0";
        const fs::path node = interface / "tty" / tty;
        fs::create_directories(node);
        std::ofstream(usb / "idVendor") << vendor << "\n";
        std::ofstream(usb / "idProduct") << product << "\n";
        fs::create_directory_symlink(interface, node / "device");
        fs::create_directory_symlink(node, root_ / "class" / "tty" / tty);
    }

    fs::path root_;
};

TEST_F(FakeSysfs, FindsAttachedTerminalsByTheirUsbIds) {
    AddTty("ttyACM4", "1753", "8002");
    AddTty("ttyUSB8", "1753", "8002");
    AddTty("ttyACM0", "2341", "0043");                          // another device
    fs::create_directories(root_ / "class" / "tty" / "ttyS0");  // no device at all
    EXPECT_EQ(FindTerminalPorts(root_), (std::vector<int>{5, 58}));

    std::uint8_t ports[3] = {9, 9, 9};
    std::uint32_t count = 3;
    EXPECT_EQ(vq_find_comm(ports, &count), 0);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ((std::vector<int>(ports, ports + 3)), (std::vector<int>{5, 58, 0}));

    // More terminals than the capacity: no partial list, count unchanged.
    std::uint8_t one[1] = {9};
    std::uint32_t capacity = 1;
    EXPECT_EQ(vq_find_comm(one, &capacity), 28);
    EXPECT_EQ(capacity, 1u);
    EXPECT_EQ(one[0], 0);
}

TEST_F(FakeSysfs, NoTerminalGives28) {
    AddTty("ttyACM0", "2341", "0043");
    std::uint8_t ports[3] = {9, 9, 9};
    std::uint32_t count = 3;
    EXPECT_EQ(vq_find_comm(ports, &count), 28);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ((std::vector<int>(ports, ports + 3)), (std::vector<int>{0, 0, 0}));

    ::setenv("VELQUIST_TEST_SYSFS", (root_ / "missing").c_str(), 1);
    EXPECT_EQ(vq_find_comm(ports, &count), 28);
}

}  // namespace
