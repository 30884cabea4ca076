#include "naming/console/console_file_locations.hpp"

#include <cstdlib>
#include <system_error>

#include <pwd.h>
#include <unistd.h>

namespace quorvel::naming::console {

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
    // An installed folder is shared by every user and writable for root:
    // nothing of one user's goes there, whatever is found there.
    const bool keptBeside = !facts.programDirInstalled && (beside || facts.programDirWritable);
    if (keptBeside || xdg.empty()) return facts.programDir / fileName;
    return xdg / "quorvel" / fileName;
}

fs::path resolved(const fs::path& path) {
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(path, error);
    const fs::path normal = (error ? path : canonical).lexically_normal();
    // "/opt/q/bin/" is "/opt/q/bin".
    return normal.has_relative_path() && !normal.has_filename() ? normal.parent_path() : normal;
}

// HOME, else the user's home in the password database.
std::string homeFolder() {
    std::string home = environment("HOME");
    if (home.empty()) {
        if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_dir) {
            home = entry->pw_dir;
        }
    }
    return home;
}

bool present(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

}  // namespace

bool installedBinFolder(const fs::path& programDir, const fs::path& installBinDir) {
    const fs::path folder = resolved(programDir);
    for (const fs::path& candidate :
         {installBinDir, fs::path("/usr/bin"), fs::path("/usr/local/bin"), fs::path("/bin"),
          fs::path("/usr/sbin"), fs::path("/usr/local/sbin"), fs::path("/sbin")}) {
        if (!candidate.empty() && resolved(candidate) == folder) return true;
    }
    return false;
}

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
    facts.programDirInstalled = installedBinFolder(programDir, QUORVEL_INSTALL_BINDIR);
    facts.settingsBeside = present(programDir / kSettingsFileName);
    facts.logBeside = present(programDir / kLogFileName);
    facts.xdgConfigHome = environment("XDG_CONFIG_HOME");
    facts.xdgStateHome = environment("XDG_STATE_HOME");
    facts.home = homeFolder();
    return facts;
}

void makeConsoleFolders(const ConsoleFileLocations& locations) {
    for (const fs::path& file : {locations.settings, locations.log}) {
        std::error_code error;  // shown by the file's own opening
        fs::create_directories(file.parent_path(), error);
    }
}

}  // namespace quorvel::naming::console
