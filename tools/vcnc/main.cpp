// vespira-vcnc: a virtual CNC on a pseudo-terminal, for trying the program and its tests
// without a machine tool.
#include "tools/vcnc/VirtualCnc.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>

namespace
{

// The instance the signal handler stops; it is set only while Run is in progress, so a signal
// before Create has finished or after Run has returned does nothing.
TVirtualCnc *Running = nullptr;

void OnSignal(int)
{
    if (Running)
        Running->Stop();
}

} // namespace

int main(int argc, char **argv)
{
    TVcncOptions options;
    std::string statsFile;
    std::string message;
    bool help = false;
    // The program name is skipped, so the parser sees only the arguments.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!ParseVcncArguments(args, options, statsFile, help, message)) {
        std::cerr << "vespira-vcnc: " << message << "\n\n" << VcncUsage();
        // Exit status 2 marks a command-line mistake; 1 marks a failure while running or while
        // writing the figures.
        return 2;
    }
    if (help) {
        std::cout << VcncUsage();
        return 0;
    }
    try {
        TVirtualCnc cnc(options);
        cnc.Create();

        // Set before the handlers are installed, so a signal that arrives right after them already
        // finds the instance.
        Running = &cnc;
        struct sigaction action {
        };
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
        // With SIGPIPE ignored, a write to a closed pipe, such as a standard output whose reader
        // has quit, fails with an error instead of ending the process.
        std::signal(SIGPIPE, SIG_IGN);

        std::cout << "device=" << cnc.DevicePath() << '\n';
        if (!options.LinkPath.empty())
            std::cout << "link=" << options.LinkPath << '\n';
        std::cout.flush();

        cnc.Run();
        // Cleared before cnc leaves scope, so a late signal never reaches a destroyed object.
        Running = nullptr;

        const std::string figures = cnc.Stats().ToText();
        if (statsFile.empty()) {
            std::cout << figures;
        } else {
            std::ofstream out(statsFile);
            out << figures;
            if (!out) {
                std::cerr << "vespira-vcnc: cannot write " << statsFile << '\n';
                return 1;
            }
        }
        return 0;
    } catch (const std::exception &e) {
        std::cerr << "vespira-vcnc: " << e.what() << '\n';
        return 1;
    }
}
