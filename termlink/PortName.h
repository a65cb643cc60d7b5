// Serial port names and numbers of the terminals' USB serial ports.
#pragma once

#include <string>

namespace velquist {

// "COMn" or "COMnn" in any letter case gives its number; -1 when the text is no port name.
int PortNumberFromName(const char* name);

// Numbers 1..49 are ttyACM0..48 and 50..99 ttyUSB0..49, in the device folder; "" otherwise.
std::string SerialDevicePath(int number);

}  // namespace velquist
