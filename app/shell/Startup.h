// The start-up sequence from the configuration file to the main window, with the steps that need
// the network or a display given by the caller, so the order can be run without them.
#pragma once
#include <functional>
#include <string>

struct StartupSteps {
    // The program update check; true when the seller accepted an update (the program then ends).
    std::function<bool(const std::string& iniPath)> checkForUpdate;
    // The template update into the template folder.
    std::function<void(const std::string& iniPath, const std::string& templateDir)> updateTemplates;
    // Runs the main window until it closes.
    std::function<void()> runWindow;
};

enum class StartupEnd {
    WindowClosed,     // the normal end
    CopyFailed,       // the templates could not be carried over from the program's old folder
    UpdateAccepted,   // the seller went to get a new version
};

// Prepares the configuration file, carries the templates over when the program file has moved
// (a failure is reported in a message box and ends the start), then runs the update check, the
// template update and the window, in this order. `iniPath` receives the configuration file's path.
// Installed, the seller's template folder starts from what the installation ships (the empty
// template catalogue, so the template update has something to record into). Nothing run in place.
void SeedTemplateFolder(const std::string& templateDir);

StartupEnd RunStartup(const std::string& configFile, const std::string& programFile,
                      const std::string& templateDir, const StartupSteps& steps, std::string& iniPath);
