// Where the console keeps Quorvel.ini and Quorvel.log, as a table of the
// facts (folder writable or not, installed or not, file there or not, XDG
// variables set or not), which folders count as installed, the facts read off a real folder, and a
// window that keeps its settings in the XDG folders from one run to the next.
#include "naming/console/console_file_locations.hpp"
#include "tests/console_support/console_fixture.hpp"

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <fstream>

using namespace quorvel::naming::console;
using namespace quorvel::test;

namespace {

namespace fs = std::filesystem;

struct LocationRow {
    const char* label;
    bool writable;
    bool installed;  // the folder is an installed bin folder
    bool settingsBeside;
    bool logBeside;
    const char* configHome;
    const char* stateHome;
    const char* home;
    const char* settings;  // expected
    const char* log;
};

TEST(ConsoleFileLocations, Table) {
    const LocationRow rows[] = {
        {"writable folder", true, false, false, false, "/x/config", "/x/state", "/home/u",
         "/opt/q/Quorvel.ini", "/opt/q/Quorvel.log"},
        {"writable, files there", true, false, true, true, "", "", "/home/u", "/opt/q/Quorvel.ini",
         "/opt/q/Quorvel.log"},
        {"read-only, XDG set", false, false, false, false, "/x/config", "/x/state", "/home/u",
         "/x/config/quorvel/Quorvel.ini", "/x/state/quorvel/Quorvel.log"},
        {"read-only, XDG unset", false, false, false, false, "", "", "/home/u",
         "/home/u/.config/quorvel/Quorvel.ini", "/home/u/.local/state/quorvel/Quorvel.log"},
        {"read-only, XDG relative", false, false, false, false, "config", "state", "/home/u",
         "/home/u/.config/quorvel/Quorvel.ini", "/home/u/.local/state/quorvel/Quorvel.log"},
        {"read-only, settings there", false, false, true, false, "/x/config", "/x/state", "/home/u",
         "/opt/q/Quorvel.ini", "/x/state/quorvel/Quorvel.log"},
        {"read-only, log there", false, false, false, true, "", "", "/home/u",
         "/home/u/.config/quorvel/Quorvel.ini", "/opt/q/Quorvel.log"},
        {"read-only, both there", false, false, true, true, "/x/config", "/x/state", "/home/u",
         "/opt/q/Quorvel.ini", "/opt/q/Quorvel.log"},
        {"read-only, only XDG_CONFIG_HOME", false, false, false, false, "/x/config", "", "/home/u",
         "/x/config/quorvel/Quorvel.ini", "/home/u/.local/state/quorvel/Quorvel.log"},
        {"read-only, no HOME, XDG set", false, false, false, false, "/x/config", "/x/state", "",
         "/x/config/quorvel/Quorvel.ini", "/x/state/quorvel/Quorvel.log"},
        {"read-only, nowhere else", false, false, false, false, "", "", "", "/opt/q/Quorvel.ini",
         "/opt/q/Quorvel.log"},
        {"installed, writable (root)", true, true, false, false, "/x/config", "/x/state", "/root",
         "/x/config/quorvel/Quorvel.ini", "/x/state/quorvel/Quorvel.log"},
        {"installed, writable, files there", true, true, true, true, "", "", "/root",
         "/root/.config/quorvel/Quorvel.ini", "/root/.local/state/quorvel/Quorvel.log"},
        {"installed, read-only, files there", false, true, true, true, "", "", "/home/u",
         "/home/u/.config/quorvel/Quorvel.ini", "/home/u/.local/state/quorvel/Quorvel.log"},
        {"installed, nowhere else", true, true, false, false, "", "", "", "/opt/q/Quorvel.ini",
         "/opt/q/Quorvel.log"},
    };
    for (const LocationRow& row : rows) {
        SCOPED_TRACE(row.label);
        ConsoleFileFacts facts;
        facts.programDir = "/opt/q";
        facts.programDirWritable = row.writable;
        facts.programDirInstalled = row.installed;
        facts.settingsBeside = row.settingsBeside;
        facts.logBeside = row.logBeside;
        facts.xdgConfigHome = row.configHome;
        facts.xdgStateHome = row.stateHome;
        facts.home = row.home;
        const ConsoleFileLocations found = consoleFileLocations(facts);
        EXPECT_EQ(found.settings, fs::path(row.settings));
        EXPECT_EQ(found.log, fs::path(row.log));
    }
}

// The folders that count as installed: the install prefix's bindir and
// the system's, however spelled; a user's own folder and the build tree
// do not.
TEST(ConsoleFileLocations, InstalledBinFolders) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path scratch = QFile::encodeName(dir.path()).toStdString();
    fs::create_directory_symlink("/usr/bin", scratch / "link");
    const struct {
        fs::path folder;
        fs::path bindir;
        bool installed;
    } rows[] = {
        {"/usr/bin", "/opt/q/bin", true},
        {"/usr/bin/", "/opt/q/bin", true},
        {"/usr/local/bin", "/opt/q/bin", true},
        {"/bin", "/opt/q/bin", true},
        {"/usr/sbin", "/opt/q/bin", true},
        {scratch / "link", "/opt/q/bin", true},
        {"/opt/q/bin", "/opt/q/bin", true},
        {"/opt/q/lib/../bin", "/opt/q/bin/", true},
        {"/opt/q", "/opt/q/bin", false},
        {"/home/u/bin", "/opt/q/bin", false},
        {"/usr/bin/quorvel", "/opt/q/bin", false},
        {scratch, "/opt/q/bin", false},
        {fs::current_path(), QUORVEL_TEST_INSTALL_BINDIR, false},
        {QUORVEL_TEST_INSTALL_BINDIR, QUORVEL_TEST_INSTALL_BINDIR, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.folder.string() + " with bindir " + row.bindir.string());
        EXPECT_EQ(installedBinFolder(row.folder, row.bindir), row.installed);
    }
}

TEST(ConsoleFileLocations, FactsOfAFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path folder = QFile::encodeName(dir.path()).toStdString();
    ConsoleFileFacts facts = consoleFileFacts(folder);
    EXPECT_TRUE(facts.programDirWritable);
    EXPECT_FALSE(facts.programDirInstalled);
    EXPECT_FALSE(facts.settingsBeside);
    EXPECT_FALSE(facts.logBeside);
    std::ofstream(folder / kSettingsFileName) << "\"h\"\r\n";
    facts = consoleFileFacts(folder);
    EXPECT_TRUE(facts.settingsBeside);
    EXPECT_FALSE(facts.logBeside);
    EXPECT_EQ(consoleFileLocations(facts).settings, folder / "Quorvel.ini");
}

// A console whose folder is not writable keeps its settings in the XDG
// folders, made on the first start, and finds them at the next.
TEST(ConsoleFileLocations, XdgSettingsLastBetweenRuns) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const fs::path root = QFile::encodeName(scratch.path()).toStdString();
    ConsoleFileFacts facts;
    facts.programDir = root / "bin";
    facts.xdgConfigHome = (root / "config").string();
    facts.xdgStateHome = (root / "state").string();
    const ConsoleFileLocations files = consoleFileLocations(facts);
    makeConsoleFolders(files);
    EXPECT_TRUE(fs::is_directory(root / "config" / "quorvel"));
    EXPECT_TRUE(fs::is_directory(root / "state" / "quorvel"));

    auto dialogs = std::make_shared<RecordingDialogs>();
    {
        frmQuorvel first(files, dialogs);
        EXPECT_EQ(first.getSettingsPath().toStdString(),
                  (root / "config/quorvel/Quorvel.ini").string());
        first.findChild<QLineEdit*>(QStringLiteral("txtNameServiceHost"))->setText("kept.example");
        first.close();
    }
    EXPECT_TRUE(fs::exists(root / "state/quorvel/Quorvel.log"));
    EXPECT_FALSE(fs::exists(root / "bin"));
    frmQuorvel second(files, dialogs);
    EXPECT_EQ(second.findChild<QLineEdit*>(QStringLiteral("txtNameServiceHost"))->text(),
              QStringLiteral("kept.example"));
    EXPECT_TRUE(dialogs->errors.empty());
}

}  // namespace
