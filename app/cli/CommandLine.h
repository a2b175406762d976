// The program's command line: which run the program makes (the window, one publish, an update) and
// the publish's options. Arguments are UTF-8 as the terminal gives them.
#pragma once
#include <string>
#include <vector>

#include "publisher/PublishAreas.h"

enum class RunKind { Window, Publish, UpdateTemplates, CheckUpdate, Help, Version };


struct CommandLine {
    RunKind kind = RunKind::Window;
    std::string templateFolder;  // --publish FOLDER, as given (UTF-8)
    PublishAreas areas;
    std::string cookieFile;      // --cookies
    std::string saveCookieFile;  // --save-cookies
    bool json = false;
    bool check = false;
};

// Reads argv into `line`. False with `error` set to one line naming the problem (unknown option,
// missing value, unknown area, options that do not go together).
bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine& line, std::string& error);

// The area names of a publish in their fixed order ("sign", "main", "categories", "left").
std::vector<std::string> AreaNames(const PublishAreas& areas);

// The text of --help.
std::string UsageText();
