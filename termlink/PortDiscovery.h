// Finding the serial ports of the terminals attached now (USB 1753:8002) in sysfs.
#pragma once

#include <string>
#include <vector>

namespace velquist {

// Port numbers by the device-name rule (ttyACMk = k+1, ttyUSBk = k+50), in ascending order.
std::vector<int> FindTerminalPorts(const std::string& sysfsRoot);

}  // namespace velquist
