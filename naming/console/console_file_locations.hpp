// Where the console keeps Quorvel.ini and Quorvel.log: beside the
// executable when the file is already there or that folder is writable
// (the build tree, a copy in a user's own folder); otherwise, and always
// when the executable runs from an installed bin folder (the install
// prefix's, /usr/bin and the like, writable for root), in the user's XDG
// folders, $XDG_CONFIG_HOME/quorvel/Quorvel.ini and
// $XDG_STATE_HOME/quorvel/Quorvel.log (~/.config and ~/.local/state when
// unset). Plain C++: the decision is a function of the facts, which are
// gathered apart from it.
#pragma once

#include <filesystem>
#include <string>

namespace quorvel::naming::console {

inline constexpr const char* kSettingsFileName = "Quorvel.ini";
inline constexpr const char* kLogFileName = "Quorvel.log";

struct ConsoleFileFacts {
    std::filesystem::path programDir;
    bool programDirWritable = false;
    bool programDirInstalled = false;  // an installed bin folder, see installedBinFolder
    bool settingsBeside = false;       // Quorvel.ini is in programDir
    bool logBeside = false;            // Quorvel.log is in programDir
    // The environment; empty when unset. A relative path counts as unset.
    std::string xdgConfigHome;
    std::string xdgStateHome;
    std::string home;
};

struct ConsoleFileLocations {
    std::filesystem::path settings;
    std::filesystem::path log;
};

// Whether programDir is where installed programs live: installBinDir (the
// install prefix's bindir) or a system bin folder such as /usr/bin,
// /usr/local/bin, /bin or /usr/sbin, after symbolic links.
bool installedBinFolder(const std::filesystem::path& programDir,
                        const std::filesystem::path& installBinDir);

// Both files beside programDir.
ConsoleFileLocations besideProgram(const std::filesystem::path& programDir);

// Each file on its own: beside the program when it is there or the folder
// is writable, else in its XDG folder; in the XDG folder always when the
// folder is an installed one. Without HOME and the XDG variable the file
// stays beside the program.
ConsoleFileLocations consoleFileLocations(const ConsoleFileFacts& facts);

// The facts of this process: the files and the folder's access, whether
// it is the installed bin folder, and the environment (HOME from the
// password database when unset).
ConsoleFileFacts consoleFileFacts(const std::filesystem::path& programDir);

// Makes the folders of both files where missing. A folder that cannot be
// made shows later, when the file does not open: the settings then keep
// their initial texts, the log warns on standard error.
void makeConsoleFolders(const ConsoleFileLocations& locations);

}  // namespace quorvel::naming::console
