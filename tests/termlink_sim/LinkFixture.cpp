#include "LinkFixture.h"

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

Bytes Text(const std::string& text, std::size_t field) {
    Bytes bytes(text.begin(), text.end());
    bytes.resize(std::max(field, bytes.size()));
    return bytes;
}

Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::filesystem::path& path, const Bytes& content) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(content.data()),
               static_cast<std::streamsize>(content.size()));
}

void AddUsbTty(const std::filesystem::path& sys, const std::string& usbPort, const char* vendor,
               const char* product, const std::string& tty) {
    namespace fs = std::filesystem;
    const fs::path usb = sys / "devices/pci0000:00/0000:00:14.0/usb1" / usbPort;
    const bool acm = tty.starts_with("ttyACM");
    const fs::path interface = usb / (usbPort + ":1.0");
    const fs::path parent = acm ? interface : interface / tty;
    fs::create_directories(parent / "tty" / tty);
    std::ofstream(usb / "idVendor") << vendor << "\n";
    std::ofstream(usb / "idProduct") << product << "\n";
    fs::create_symlink(acm ? "../../../" + usbPort + ":1.0" : "../../../" + tty,
                       parent / "tty" / tty / "device");
    fs::create_directories(sys / "class/tty");
    fs::create_symlink(fs::relative(parent / "tty" / tty, sys / "class/tty"),
                       sys / "class/tty" / tty);
}

Bytes Content(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes content(size);
    for (std::uint8_t& byte : content) {
        byte = static_cast<std::uint8_t>(random());
    }
    return content;
}

SimTest::SimTest()
    : folder_(std::filesystem::temp_directory_path() /
              ("termlink-sim-" + std::to_string(getpid()))) {
    sim_.OnFailure([](const std::string& text) { ADD_FAILURE() << text; });
    std::filesystem::create_directories(folder_);
}

SimTest::~SimTest() {
    for (const std::string& name : seams_) {
        unsetenv(name.c_str());
    }
    std::filesystem::remove_all(folder_);
}

void SimTest::TearDown() {
    if (!violationsExpected_) {
        for (const std::string& violation : sim_.Lines("violation")) {
            ADD_FAILURE() << violation;
        }
    }
}

void SimTest::Seam(const char* name, const std::string& value) {
    const std::string variable = std::string("VELQUIST_TEST_") + name;
    setenv(variable.c_str(), value.c_str(), 1);
    seams_.push_back(variable);
}

void LinkTest::SetUp() {
    ASSERT_EQ(vq_startserver(VQ_MODE_NETWORK, 0), VQ_OK);
}

void LinkTest::TearDown() {
    EXPECT_EQ(vq_finishserver(), VQ_OK);
    SimTest::TearDown();
}

void LinkTest::Restart() {
    ASSERT_EQ(vq_finishserver(), VQ_OK);
    ASSERT_EQ(vq_startserver(VQ_MODE_NETWORK, 0), VQ_OK);
}

std::string LinkTest::Join(const std::string& id, int host) {
    const std::string address = "127.0.0." + std::to_string(host);
    const Bytes identity = Text("VQ" + id, 7);
    sim_.Command("connect " + id + " " + address + " VQ" + id);
    sim_.WaitFor("identified " + id);
    const bool listed = Eventually([&] {
        for (const vq_connection_entry& entry : List()) {
            if (address == entry.text && std::memcmp(entry.identity, identity.data(), 7) == 0) {
                return true;
            }
        }
        return false;
    });
    EXPECT_TRUE(listed) << id << " at " << address << " never listed with its identity";
    return address;
}

std::vector<vq_connection_entry> LinkTest::List() {
    std::vector<vq_connection_entry> entries(256);
    EXPECT_EQ(vq_connectlist(entries.data()), VQ_OK);
    return entries;
}

bool LinkTest::WaitForList(const std::vector<std::string>& addresses) {
    return Eventually([&] {
        const std::vector<vq_connection_entry> entries = List();
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            if (addresses[i] != entries[i].text) {
                return false;
            }
        }
        return entries[addresses.size()].text[0] == 0;
    });
}
