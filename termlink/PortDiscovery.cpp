#include "PortDiscovery.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "ExportGuard.h"
#include "Intervals.h"
#include "velquist.h"

namespace velquist {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kVendor = "1753";
constexpr std::string_view kProduct = "8002";

std::string ReadAttribute(const fs::path& file) {
    std::ifstream in(file);
    std::string value;
    std::getline(in, value);
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) {
        value.pop_back();
    }
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return value;
}

// The USB device is one of the tty's ancestors in the device tree.
bool BelongsToTerminal(const fs::path& ttyEntry, const fs::path& root) {
    std::error_code error;
    fs::path device = fs::canonical(ttyEntry / "device", error);
    const fs::path top = fs::canonical(root, error);
    while (!error && !device.empty() && device != top && device != device.parent_path()) {
        if (fs::exists(device / "idVendor", error)) {
            return ReadAttribute(device / "idVendor") == kVendor &&
                   ReadAttribute(device / "idProduct") == kProduct;
        }
        device = device.parent_path();
    }
    return false;
}

// ttyACM0..48 are ports 1..49 and ttyUSB0..49 ports 50..99; other names have no number.
int PortNumber(std::string_view name) {
    const auto index = [&](std::string_view prefix, int last) {
        if (!name.starts_with(prefix) || name.size() == prefix.size() ||
            name.size() > prefix.size() + 2) {
            return -1;
        }
        int value = 0;
        for (char c : name.substr(prefix.size())) {
            if (!std::isdigit(static_cast<unsigned char>(c))) {
                return -1;
            }
            value = value * 10 + (c - '0');
        }
        return value <= last ? value : -1;
    };
    if (const int acm = index("ttyACM", 48); acm >= 0) {
        return acm + 1;
    }
    if (const int usb = index("ttyUSB", 49); usb >= 0) {
        return usb + 50;
    }
    return -1;
}

}  // namespace

std::vector<int> FindTerminalPorts(const std::string& sysfsRoot) {
    std::vector<int> ports;
    std::error_code error;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::path(sysfsRoot) / "class" / "tty", error)) {
        const int number = PortNumber(entry.path().filename().native());
        if (number > 0 && BelongsToTerminal(entry.path(), sysfsRoot)) {
            ports.push_back(number);
        }
    }
    std::sort(ports.begin(), ports.end());
    return ports;
}

}  // namespace velquist

extern "C" uint8_t vq_find_comm(uint8_t* ports, uint32_t* count) {
    return velquist::Guarded([&] {
        if (ports == nullptr || count == nullptr) {
            return std::uint8_t{VQ_STATUS_OTHER_ERROR};
        }
        std::fill_n(ports, *count, 0);
        const std::vector<int> found = velquist::FindTerminalPorts(velquist::SysfsRoot());
        if (found.empty() || found.size() > *count) {
            return std::uint8_t{VQ_STATUS_OTHER_ERROR};
        }
        std::copy(found.begin(), found.end(), ports);
        *count = static_cast<std::uint32_t>(found.size());
        return std::uint8_t{0};
    });
}
