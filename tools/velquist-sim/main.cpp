// velquist-sim: survey terminals for testing libDLL_Velquist.so. Controlled by lines on
// standard input and an optional script file; reports what happens on standard output.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "Commands.h"
#include "Simulator.h"

namespace {

void Usage(std::ostream& out) {
    out << "usage: velquist-sim [--host ADDRESS] [--port N] [--script FILE] [--log FILE]\n"
        << kCommandHelp;
}

}  // namespace

int main(int argc, char** argv) {
    // Ignoring SIGPIPE makes a write to a closed peer fail with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    Simulator::Options options;
    std::vector<std::string> script;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that lacks its value falls through to the usage text on standard error and
        // exit code 2, as any unknown argument does.
        const bool hasValue = i + 1 < argc;
        if (arg == "--help") {
            Usage(std::cout);
            return 0;
        }
        if (arg == "--host" && hasValue) {
            options.host = argv[++i];
        } else if (arg == "--port" && hasValue) {
            // std::atoi yields 0 for text that is not a number.
            options.port = std::atoi(argv[++i]);
        } else if (arg == "--log" && hasValue) {
            options.logPath = argv[++i];
        } else if (arg == "--script" && hasValue) {
            std::ifstream in(argv[++i]);
            if (!in) {
                std::cerr << "velquist-sim: cannot read " << argv[i] << "\n";
                return 2;
            }
            // The whole script is read into lines before the simulator is built.
            for (std::string line; std::getline(in, line);) {
                script.push_back(line);
            }
        } else {
            Usage(std::cerr);
            return 2;
        }
    }
    // Exit codes: 0 for --help, 2 for bad arguments or an unreadable script, 1 when the simulator
    // throws, otherwise whatever Run returns.
    try {
        Simulator simulator(options);
        return simulator.Run(std::move(script));
    } catch (const std::exception& e) {
        std::cerr << "velquist-sim: " << e.what() << "\n";
        return 1;
    }
}
