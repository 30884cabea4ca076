// Where the console keeps Quorvel.ini and Quorvel.log, as a table of the
// facts (folder writable or not, file there or not, XDG variables set or
// not), the facts read off a real folder, and a window that keeps its
// settings in the XDG folders from one run to the next.
#include "console_file_locations.hpp"
#include "console_fixture.hpp"

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <fstream>

namespace {

namespace fs = std::filesystem;

struct LocationRow {
    const char* label;
    bool writable;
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
        {"writable folder", true, false, false, "/x/config", "/x/state", "/home/u",
         "/opt/q/Quorvel.ini", "/opt/q/Quorvel.log"},
        {"writable, files there", true, true, true, "", "", "/home/u", "/opt/q/Quorvel.ini",
         "/opt/q/Quorvel.log"},
        {"read-only, XDG set", false, false, false, "/x/config", "/x/state", "/home/u",
         "/x/config/quorvel/Quorvel.ini", "/x/state/quorvel/Quorvel.log"},
        {"read-only, XDG unset", false, false, false, "", "", "/home/u",
         "/home/u/.config/quorvel/Quorvel.ini", "/home/u/.local/state/quorvel/Quorvel.log"},
        {"read-only, XDG relative", false, false, false, "config", "state", "/home/u",
         "/home/u/.config/quorvel/Quorvel.ini", "/home/u/.local/state/quorvel/Quorvel.log"},
        {"read-only, settings there", false, true, false, "/x/config", "/x/state", "/home/u",
         "/opt/q/Quorvel.ini", "/x/state/quorvel/Quorvel.log"},
        {"read-only, log there", false, false, true, "", "", "/home/u",
         "/home/u/.config/quorvel/Quorvel.ini", "/opt/q/Quorvel.log"},
        {"read-only, both there", false, true, true, "/x/config", "/x/state", "/home/u",
         "/opt/q/Quorvel.ini", "/opt/q/Quorvel.log"},
        {"read-only, only XDG_CONFIG_HOME", false, false, false, "/x/config", "", "/home/u",
         "/x/config/quorvel/Quorvel.ini", "/home/u/.local/state/quorvel/Quorvel.log"},
        {"read-only, no HOME, XDG set", false, false, false, "/x/config", "/x/state", "",
         "/x/config/quorvel/Quorvel.ini", "/x/state/quorvel/Quorvel.log"},
        {"read-only, nowhere else", false, false, false, "", "", "", "/opt/q/Quorvel.ini",
         "/opt/q/Quorvel.log"},
    };
    for (const LocationRow& row : rows) {
        SCOPED_TRACE(row.label);
        ConsoleFileFacts facts;
        facts.programDir = "/opt/q";
        facts.programDirWritable = row.writable;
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

TEST(ConsoleFileLocations, FactsOfAFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path folder = QFile::encodeName(dir.path()).toStdString();
    ConsoleFileFacts facts = consoleFileFacts(folder);
    EXPECT_TRUE(facts.programDirWritable);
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
