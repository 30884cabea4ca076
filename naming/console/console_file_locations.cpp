#include "console_file_locations.hpp"

#include <cstdlib>
#include <system_error>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The XDG folder: the variable when it is an absolute path, else
// fallback below HOME; empty when neither is known.
fs::path xdgFolder(const std::string& variable, const std::string& home, const char* fallback) {
    if (!variable.empty() && fs::path(variable).is_absolute()) return variable;
    if (!home.empty() && fs::path(home).is_absolute()) return fs::path(home) / fallback;
    return {};
}

fs::path placed(const ConsoleFileFacts& facts, bool beside, const fs::path& xdg,
                const char* fileName) {
    if (beside || facts.programDirWritable || xdg.empty()) return facts.programDir / fileName;
    return xdg / "quorvel" / fileName;
}

bool present(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

}  // namespace

ConsoleFileLocations besideProgram(const fs::path& programDir) {
    return {programDir / kSettingsFileName, programDir / kLogFileName};
}

ConsoleFileLocations consoleFileLocations(const ConsoleFileFacts& facts) {
    return {placed(facts, facts.settingsBeside,
                   xdgFolder(facts.xdgConfigHome, facts.home, ".config"), kSettingsFileName),
            placed(facts, facts.logBeside,
                   xdgFolder(facts.xdgStateHome, facts.home, ".local/state"), kLogFileName)};
}

ConsoleFileFacts consoleFileFacts(const fs::path& programDir) {
    ConsoleFileFacts facts;
    facts.programDir = programDir;
    facts.programDirWritable = ::access(programDir.c_str(), W_OK) == 0;
    facts.settingsBeside = present(programDir / kSettingsFileName);
    facts.logBeside = present(programDir / kLogFileName);
    facts.xdgConfigHome = environment("XDG_CONFIG_HOME");
    facts.xdgStateHome = environment("XDG_STATE_HOME");
    facts.home = environment("HOME");
    return facts;
}

void makeConsoleFolders(const ConsoleFileLocations& locations) {
    for (const fs::path& file : {locations.settings, locations.log}) {
        std::error_code error;  // shown by the file's own opening
        fs::create_directories(file.parent_path(), error);
    }
}
