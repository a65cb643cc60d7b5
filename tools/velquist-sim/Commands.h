#pragma once

#include <string>
#include <vector>

class Simulator;

// Carries out one control command, given as its words. Throws std::runtime_error with a
// readable text when the command is unknown or malformed.
void RunCommand(Simulator& simulator, const std::vector<std::string>& words, bool fromScript);

// The commands and their arguments, for the usage text.
extern const char* const kCommandHelp;
