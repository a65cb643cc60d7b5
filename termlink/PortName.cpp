#include "PortName.h"

#include <cctype>
#include <cstring>

#include "Intervals.h"

namespace velquist {

int PortNumberFromName(const char* name) {
    const std::size_t length = std::strlen(name);
    if ((length != 4 && length != 5) || std::toupper(static_cast<unsigned char>(name[0])) != 'C' ||
        std::toupper(static_cast<unsigned char>(name[1])) != 'O' ||
        std::toupper(static_cast<unsigned char>(name[2])) != 'M') {
        return -1;
    }
    // The digits are taken by their codes minus 48, as the terminals' software always did.
    const auto digit = [&](std::size_t i) { return static_cast<unsigned char>(name[i]) - 48; };
    if (length == 4) {
        const int number = digit(3) & 0xFF;
        return number == 0 ? -1 : number;
    }
    return (10 * digit(3) + digit(4)) & 0xFF;
}

std::string SerialDevicePath(int number) {
    if (number <= 0 || number >= 100) {
        return {};
    }
    const std::string folder = DeviceFolder();
    if (number < 50) {
        return folder + "/ttyACM" + std::to_string(number - 1);
    }
    return folder + "/ttyUSB" + std::to_string(number - 50);
}

}  // namespace velquist
