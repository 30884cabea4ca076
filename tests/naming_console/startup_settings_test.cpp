// The window after start-up, the settings file read at start-up and
// written at closing, and what the buttons do before any Apply.
#include "naming/console/built_in_test_reference.hpp"
#include "orb/api/orb_core.hpp"
#include "orb/base/orb_system_exception.hpp"
#include "tests/console_support/console_fixture.hpp"
#include "tests/support/file_text.hpp"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>

#include <chrono>
#include <map>
#include <optional>
#include <string>

using namespace quorvel::orb;
using namespace quorvel::naming::console;
using namespace quorvel::test;

namespace {

const char* const kNameComponentButtons[] = {
    "cmdResolve", "cmdToString",    "cmdList",  "cmdBind",  "cmdRebind",
    "cmdUnbind",  "cmdBindContext", "Command1", "Command2",
};
const char* const kNameFields[] = {"txtNC1id",   "txtNC2id",   "txtNC3id",
                                   "txtNC1kind", "txtNC2kind", "txtNC3kind"};
// The groups that are enabled from the start, with their buttons.
const char* const kEnabledGroups[] = {"Frame1", "frTestArea", "Frame4", "frNamingContext",
                                      "Frame3"};
const char* const kEnabledButtons[] = {"cmdApply",      "cmdResolveStr", "cmdToUrl",   "cmdToName",
                                       "cmdNewContext", "cmdDestroy",    "cmdStrToObj"};

// Every text field's text and every label's caption, by object name.
std::map<std::string, std::string> shownTexts(frmQuorvel& window) {
    std::map<std::string, std::string> texts;
    for (const QLineEdit* field : window.findChildren<QLineEdit*>()) {
        texts[field->objectName().toStdString()] = field->text().toStdString();
    }
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        texts[label->objectName().toStdString()] = label->text().toStdString();
    }
    return texts;
}

QGroupBox* group(frmQuorvel& window, const char* name) {
    auto* box = window.findChild<QGroupBox*>(QString::fromUtf8(name));
    if (box == nullptr) {
        throw std::runtime_error(std::string("no group ") + name);
    }
    return box;
}

void expectConnectionFields(ConsoleWindow& console, const char* host, const char* port,
                            const char* version) {
    EXPECT_EQ(console.text("txtNameServiceHost"), host);
    EXPECT_EQ(console.text("txtNameServicePort"), port);
    EXPECT_EQ(console.text("txtNameServiceVersion"), version);
}

QCheckBox* tlsBox(ConsoleWindow& console) {
    auto* box = console.window().findChild<QCheckBox*>(QStringLiteral("chkTLS"));
    if (box == nullptr) {
        throw std::runtime_error("no check box chkTLS");
    }
    return box;
}

// "IOR:" and an encapsulation with an empty type id and no profiles.
constexpr const char* kNilIor = "IOR:00000000000000010000000000000000";

}  // namespace

TEST(ConsoleStartup, StateAfterOpening) {
    ConsoleWindow console;
    frmQuorvel& window = console.open();

    EXPECT_FALSE(group(window, "frNameComponents")->isEnabled());
    for (const char* name : kNameComponentButtons) {
        EXPECT_FALSE(console.button(name)->isEnabled()) << name;
    }
    for (const char* name : kNameFields) {
        EXPECT_FALSE(console.field(name)->isEnabled()) << name;
    }
    for (const char* name : kEnabledGroups) {
        EXPECT_TRUE(group(window, name)->isEnabled()) << name;
    }
    for (const char* name : kEnabledButtons) {
        EXPECT_TRUE(console.button(name)->isEnabled()) << name;
    }

    expectConnectionFields(console, "localhost", "1900", "1.1");
    EXPECT_EQ(console.text("txtNC1id"), "Hello");
    EXPECT_EQ(console.text("txtString"), "string");
    EXPECT_EQ(console.text("txtURL"), "url");
    EXPECT_EQ(console.labelText("lblNameServiceLoc"), "corbaloc::");
    EXPECT_EQ(console.labelText("lblObjType"), "type");

    EXPECT_EQ(window.nameServiceUrl(), "");
    EXPECT_EQ(window.initUrl(), "");
    EXPECT_EQ(window.testObj(), nullptr);
    ASSERT_NE(window.orb(), nullptr);
    EXPECT_EQ(window.orb()->settings().deadline, std::chrono::milliseconds(20000));

    const std::string log =
        fileText((console.dir() + QStringLiteral("/Quorvel.log")).toStdString());
    const std::string firstLine = log.substr(0, log.find('\n'));
    EXPECT_TRUE(firstLine.ends_with(" Starting Quorvel")) << log;

    console.expectNoError();
    EXPECT_TRUE(console.dialogs().messages.empty());
}

TEST(ConsoleSettings, ReadAtStartUp) {
    struct Case {
        const char* what;
        std::optional<std::string> file;  // none: no settings file
        const char* host;
        const char* port;
        const char* version;
        bool tls = false;
    };
    const Case cases[] = {
        {"no file", std::nullopt, "localhost", "1900", "1.1"},
        {"empty file", "", "localhost", "1900", "1.1"},
        {"two records", "\"ns.example\"\r\n\"2809\"\r\n", "ns.example", "2809", "1.1"},
        {"three records", "\"ns.example\"\r\n\"2809\"\r\n\"1.0\"\r\n", "ns.example", "2809", "1.0"},
        {"empty quotes", "\"\"\r\n\"\"\r\n\"1.2\"\r\n", "", "", "1.2"},
        {"comma in a quoted host", "\"a, b\"\r\n\"7\"\r\n\"1.0\"\r\n", "a, b", "7", "1.0"},
        {"one line", "\"h\",\"12\",\"1.2\"\r\n", "h", "12", "1.2"},
        {"a fourth value", "\"h\"\r\n\"1\"\r\n\"1.0\"\r\n\"2.0\"\r\n", "h", "1", "1.0"},
        {"unquoted", "h q , 12\r\n1.0\r\n", "h q", "12", "1.0"},
        {"TLS fourth", "\"h\"\r\n\"1\"\r\n\"1.0\"\r\n\"TLS\"\r\n", "h", "1", "1.0", true},
        {"TLS unquoted on one line", "h,1,1.2,TLS\r\n", "h", "1", "1.2", true},
        {"empty fourth", "\"h\"\r\n\"1\"\r\n\"1.0\"\r\n\"\"\r\n", "h", "1", "1.0", false},
        {"lower-case tls", "\"h\"\r\n\"1\"\r\n\"1.0\"\r\n\"tls\"\r\n", "h", "1", "1.0", false},
        {"TLS in the third place", "\"h\"\r\n\"1\"\r\n\"TLS\"\r\n", "h", "1", "TLS", false},
        {"text after a closing quote", "\"h\"x\r\n\"5\" y\r\n\"1.0\"\r\n", "h", "5", "1.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConsoleWindow console;
        if (c.file) {
            console.writeSettings(*c.file);
        }
        console.open();
        expectConnectionFields(console, c.host, c.port, c.version);
        EXPECT_EQ(tlsBox(console)->isChecked(), c.tls);
        console.expectNoError();
    }
}

TEST(ConsoleSettings, FirstRunWritesTheInitialTexts) {
    ConsoleWindow console;
    console.open();
    console.close();
    // The three values and an empty fourth one: TLS off.
    EXPECT_EQ(console.readSettings(), "\"localhost\"\r\n\"1900\"\r\n\"1.1\"\r\n\"\"\r\n");
    console.expectNoError();
}

// Typed without Apply, saved at closing, shown at the next start.
TEST(ConsoleSettings, WrittenAtClosingAndReadBack) {
    struct Case {
        const char* host;
        const char* port;
        const char* version;
        bool tls;
        std::string file;
    };
    const Case cases[] = {
        {"ns.example", "1900", "1.1", false, "\"ns.example\"\r\n\"1900\"\r\n\"1.1\"\r\n\"\"\r\n"},
        {"", "1900", "1.0", false, "\"\"\r\n\"1900\"\r\n\"1.0\"\r\n\"\"\r\n"},
        {"a, b c", "", " 1.0", false, "\"a, b c\"\r\n\"\"\r\n\" 1.0\"\r\n\"\"\r\n"},
        {"ns.example", "2810", "1.2", true, "\"ns.example\"\r\n\"2810\"\r\n\"1.2\"\r\n\"TLS\"\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ConsoleWindow console;
        console.open();
        console.setText("txtNameServiceHost", c.host);
        console.setText("txtNameServicePort", c.port);
        console.setText("txtNameServiceVersion", c.version);
        tlsBox(console)->setChecked(c.tls);
        console.close();
        EXPECT_EQ(console.readSettings(), c.file);
        console.open();
        expectConnectionFields(console, c.host, c.port, c.version);
        EXPECT_EQ(tlsBox(console)->isChecked(), c.tls);
        console.expectNoError();
    }
}

// The file is UTF-8 both ways; one written in a Latin-1 editor reads as
// the editor showed it.
TEST(ConsoleSettings, Utf8WrittenAndReadLatin1Understood) {
    ConsoleWindow console;
    console.writeSettings("\"h\xf4te\"\r\n\"1900\"\r\n\"1.1\"\r\n");
    console.open();
    EXPECT_EQ(console.field("txtNameServiceHost")->text(), QStringLiteral(u"h\u00f4te"));
    console.field("txtNameServiceHost")->setText(QStringLiteral(u"gr\u00fc\u00dfe-\u20ac"));
    console.close();
    EXPECT_EQ(console.readSettings(),
              "\"gr\xc3\xbc\xc3\x9f"
              "e-\xe2\x82\xac\"\r\n\"1900\"\r\n\"1.1\"\r\n\"\"\r\n");
    console.open();
    EXPECT_EQ(console.field("txtNameServiceHost")->text(),
              QStringLiteral(u"gr\u00fc\u00dfe-\u20ac"));
    console.expectNoError();
}

TEST(ConsoleSettings, UnwritableFileClosesSilently) {
    ConsoleWindow console;
    ASSERT_TRUE(QDir(console.dir()).mkdir(QStringLiteral("Quorvel.ini")));
    frmQuorvel& window = console.open();
    expectConnectionFields(console, "localhost", "1900", "1.1");
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(QFileInfo(QString::fromStdString(console.settingsPath())).isDir());
    console.expectNoError();
    EXPECT_TRUE(console.dialogs().messages.empty());
}

TEST(ConsoleButtons, ButtonsWithoutActionChangeNothing) {
    ConsoleWindow console;
    frmQuorvel& window = console.open();
    group(window, "frNameComponents")->setEnabled(true);
    const auto before = shownTexts(window);
    for (const char* name :
         {"cmdList", "cmdBindContext", "Command1", "Command2", "cmdNewContext"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(console.button(name)->isEnabled());
        console.click(name);
        EXPECT_EQ(shownTexts(window), before);
        EXPECT_EQ(window.testObj(), nullptr);
        EXPECT_EQ(window.nameServiceUrl(), "");
        console.expectNoError();
        EXPECT_TRUE(console.dialogs().messages.empty());
    }
}

TEST(ConsoleButtons, DisabledGroupDoesNothing) {
    ConsoleWindow console;
    frmQuorvel& window = console.open();
    const auto before = shownTexts(window);
    for (const char* name : kNameComponentButtons) {
        SCOPED_TRACE(name);
        console.click(name);
        EXPECT_EQ(shownTexts(window), before);
        console.expectNoError();
        EXPECT_TRUE(console.dialogs().messages.empty());
    }
}

// Without an Apply there is no test object and the name service URL is
// empty: each button reports under its own label and changes nothing.
TEST(ConsoleButtons, FailuresBeforeApply) {
    struct Case {
        const char* button;
        int32_t number;
        const char* sourceStart;
        const char* description;  // nullptr: the ORB's wording
    };
    const int32_t badParam = systemExceptionNumber(SystemExceptionKind::BAD_PARAM);
    const Case cases[] = {
        {"cmdDestroy", 1, "cmdDestroy: getTestContext", "Missing an object"},
        {"cmdResolveStr", badParam, "cmdResolveStr: getNmRootContext", nullptr},
        {"cmdToUrl", badParam, "cmdToUrl: getNmRootContext", nullptr},
        {"cmdToName", badParam, "cmdToName: getNmRootContext", nullptr},
    };
    ConsoleWindow console;
    frmQuorvel& window = console.open();
    const auto before = shownTexts(window);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        console.click(c.button);
        const RecordedError error = console.takeError();
        EXPECT_EQ(error.number, c.number);
        EXPECT_TRUE(error.source.starts_with(c.sourceStart)) << error.source;
        if (c.description != nullptr) {
            EXPECT_EQ(error.description, c.description);
        }
        EXPECT_EQ(shownTexts(window), before);
        EXPECT_TRUE(console.dialogs().messages.empty());
    }
    EXPECT_EQ(window.testObj(), nullptr);
}

// to_object(url) empties the type label first; the test object changes
// only when the text converts, and a nil reference leaves none.
TEST(ConsoleButtons, ToObjectSetsTheTestObject) {
    struct Step {
        std::string url;
        const char* typeLabel;
        bool fails;
        bool hasTestObject;
    };
    const Step steps[] = {
        {"url", "", true, false},
        {builtInTestIor(), "Id= My special object", false, true},
        {"url", "", true, true},
        {kNilIor, "Object is nothing", false, false},
    };
    ConsoleWindow console;
    frmQuorvel& window = console.open();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.url);
        const std::shared_ptr<cOrbObject> previous = window.testObj();
        console.setText("txtURL", step.url);
        console.click("cmdStrToObj");
        if (step.fails) {
            const RecordedError error = console.takeError();
            EXPECT_TRUE(error.source.starts_with("cmdStrToObj")) << error.source;
            EXPECT_EQ(window.testObj(), previous);
        } else {
            console.expectNoError();
        }
        EXPECT_EQ(console.labelText("lblObjType"), step.typeLabel);
        EXPECT_EQ(window.testObj() != nullptr, step.hasTestObject);
        EXPECT_TRUE(console.dialogs().messages.empty());
    }
}
