/*
 * Parses the argument list into a CommandLine by matching each argument against small tables of
 * run options, flags and value options, whose member pointers say which field an option fills.
 * ParseCommandLine resets the result and lets ParseOne consume one argument, or an option and its
 * value, at a time. It then rejects publish-only options when no --publish was given. AreaNames
 * and UsageText describe the same options back to the user.
 */
#include "cli/CommandLine.h"

#include <sstream>

namespace {

// Options that take a value, and the member each fills.
struct ValueOption {
    const char* name;
    // Pointer to the CommandLine string member that receives the option's value.
    std::string CommandLine::*member;
};
constexpr ValueOption kValueOptions[] = {
    {"--cookies", &CommandLine::cookieFile},
    {"--save-cookies", &CommandLine::saveCookieFile},
};

struct FlagOption {
    const char* name;
    bool CommandLine::*member;
};
constexpr FlagOption kFlagOptions[] = {
    {"--json", &CommandLine::json},
    {"--check", &CommandLine::check},
};

struct RunOption {
    const char* name;
    RunKind kind;
};
// Each of these sets kind; only one may appear, because a second run option finds kind no longer
// Window.
constexpr RunOption kRunOptions[] = {
    {"--update-templates", RunKind::UpdateTemplates},
    {"--check-update", RunKind::CheckUpdate},
    {"--help", RunKind::Help},
    {"--version", RunKind::Version},
};

bool ParseAreas(const std::string& list, PublishAreas& areas, std::string& error) {
    // Every area starts off, so only the listed ones are published and the defaults do not apply.
    areas = PublishAreas{false, false, false, false};
    std::stringstream names(list);
    std::string name;
    bool any = false;
    // getline yields no token after a trailing comma, so "main," parses as "main" here and is
    // rejected below by the list.back() test; an empty token inside, as in "main,,left", is
    // rejected as unknown area ''.
    while (std::getline(names, name, ',')) {
        if (name == "sign") areas.shopSign = true;
        else if (name == "main") areas.mainPage = true;
        else if (name == "categories") areas.categories = true;
        else if (name == "left") areas.leftArea = true;
        else {
            error = "unknown area '" + name + "' in --areas (use sign, main, categories, left)";
            return false;
        }
        any = true;
    }
    // !any is tested first, so list.back() is never reached on an empty list; ParseOne already
    // refuses an empty value.
    if (!any || list.back() == ',') {
        error = "--areas needs a comma-separated list of sign, main, categories, left";
        return false;
    }
    return true;
}

// One argument at `index` (advanced past a value it takes). False with `error` when it is wrong.
bool ParseOne(const std::vector<std::string>& arguments, size_t& index, CommandLine& line, bool& areasGiven,
              std::string& error) {
    const std::string& argument = arguments[index];
    const bool hasValue = index + 1 < arguments.size();
    for (const RunOption& option : kRunOptions) {
        if (argument != option.name) continue;
        // A second run option is refused even when it repeats the first, as in --help --help.
        if (line.kind != RunKind::Window) {
            error = argument + " cannot be combined with another run option";
            return false;
        }
        line.kind = option.kind;
        return true;
    }
    for (const FlagOption& option : kFlagOptions) {
        if (argument != option.name) continue;
        line.*option.member = true;
        return true;
    }
    const bool takesValue = argument == "--publish" || argument == "--areas";
    bool isValueOption = takesValue;
    for (const ValueOption& option : kValueOptions) isValueOption = isValueOption || argument == option.name;
    if (!isValueOption) {
        error = "unknown option '" + argument + "' (see --help)";
        return false;
    }
    // Only an empty following argument counts as missing; one that looks like an option is still
    // taken as the value, so --cookies --json stores "--json" as the file.
    if (!hasValue || arguments[index + 1].empty()) {
        error = argument + " needs a value";
        return false;
    }
    const std::string& value = arguments[++index];
    if (argument == "--publish") {
        if (line.kind != RunKind::Window) {
            error = "--publish cannot be combined with another run option";
            return false;
        }
        line.kind = RunKind::Publish;
        line.templateFolder = value;
        return true;
    }
    // Given twice, the last --areas wins, because ParseAreas resets all areas each time.
    if (argument == "--areas") {
        areasGiven = true;
        return ParseAreas(value, line.areas, error);
    }
    for (const ValueOption& option : kValueOptions)
        if (argument == option.name) line.*option.member = value;
    return true;
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine& line, std::string& error) {
    line = CommandLine();
    bool areasGiven = false;
    for (size_t index = 0; index < arguments.size(); ++index)
        if (!ParseOne(arguments, index, line, areasGiven, error)) return false;
    // These options matter only for a publish, so they are refused whenever the run kind ends up
    // anything else, wherever they stand relative to --publish.
    const bool publishOptions = areasGiven || line.json || line.check || !line.cookieFile.empty() ||
                                !line.saveCookieFile.empty();
    if (publishOptions && line.kind != RunKind::Publish) {
        error = "--areas, --cookies, --save-cookies, --json and --check go with --publish FOLDER";
        return false;
    }
    return true;
}

std::vector<std::string> AreaNames(const PublishAreas& areas) {
    std::vector<std::string> names;
    if (areas.shopSign) names.push_back("sign");
    if (areas.mainPage) names.push_back("main");
    if (areas.categories) names.push_back("categories");
    if (areas.leftArea) names.push_back("left");
    return names;
}

std::string UsageText() {
    return "usage:\n"
           "  ornavel                                    the window\n"
           "  ornavel --publish FOLDER [options]         one publish of the template package FOLDER, no window\n"
           "      --areas LIST        comma-separated from sign, main, categories, left\n"
           "                          (default: sign,main,categories, the window's default ticks)\n"
           "      --cookies FILE      load the marketplace session from FILE (Netscape cookie-file format)\n"
           "      --save-cookies FILE after a login in the login window, write the session to FILE (mode 0600)\n"
           "      --json              standard output holds one JSON object and nothing else\n"
           "      --check             run the template check first; errors stop before anything changes\n"
           "  ornavel --update-templates                 the template update alone, then exit\n"
           "  ornavel --check-update                     the program update check alone, then exit\n"
           "  ornavel --help | --version\n"
           "\n"
           "exit status: 0 published, 1 the publish stopped, 2 it could not start\n";
}
