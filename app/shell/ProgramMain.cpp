// The program's entry: without arguments the window, with them one run of the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/PublishCommand.h"
#include "cli/UpdateCommands.h"
#include "shell/CommandLineLogin.h"

int RunWindow(int argc, char** argv);

namespace {
constexpr const char* kVersionText = "Ornavel 1.0";
}

int main(int argc, char** argv) {
    // Copies argv[1] to argv[argc-1]; the program name is left out.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    CommandLine line;
    std::string error;
    if (!ParseCommandLine(arguments, line, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        // Status 2 for a command line that cannot be parsed, after its error on stderr.
        return 2;
    }
    switch (line.kind) {
    case RunKind::Publish:
        // The login window is passed as a factory, so the publish command decides whether to make
        // one; it gets the unparsed argc and argv.
        return RunPublishCommand(line, [argc, argv] { return MakeCommandLineLoginWindow(argc, argv); });
    case RunKind::UpdateTemplates: return RunUpdateTemplatesCommand();
    case RunKind::CheckUpdate: return RunCheckUpdateCommand();
    case RunKind::Help: std::fputs(UsageText().c_str(), stdout); return 0;
    case RunKind::Version: std::printf("%s\n", kVersionText); return 0;
    case RunKind::Window: break;
    }
    // RunKind::Window breaks out of the switch to here, and RunWindow gets argv unchanged.
    return RunWindow(argc, argv);
}
