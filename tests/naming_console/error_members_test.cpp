// The error box of a naming user exception: after the description, which
// stays as it is, a line with what the exception carries besides its name
// (NotFound's reason and rest of name, CannotProceed's rest of name), in
// the words of the CLI's error line; other errors have no such line.
#include "tests/naming_console/console_wire_fixture.hpp"

#include "naming/console/error_box.hpp"
#include "naming/types/nm_repository_ids.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace quorvel::orb;
using namespace quorvel::naming;
using namespace quorvel::naming::console;
using namespace quorvel::test;

namespace {

class ErrorMembers : public ConsoleWireTest {
protected:
    void SetUp() override {
        ConsoleWireTest::SetUp();
        applyHere();
        console.expectNoError();
    }
};

TEST_F(ErrorMembers, ShownOnALineAfterTheDescription) {
    using namespace NmRepositoryId;
    struct Case {
        const char* exceptionId;
        ScriptedReply::BodyWriter members;
        const char* shown;  // "": no line
    };
    using Rest = std::vector<std::pair<std::string, std::string>>;
    const auto notFound = [](uint32_t why, Rest rest) {
        return [why, rest](OrbStream& out) {
            out.writeULong(why);
            out.writeULong(static_cast<int32_t>(rest.size()));
            for (const auto& [id, kind] : rest) {
                out.writeString(id);
                out.writeString(kind);
            }
        };
    };
    const Case cases[] = {
        {kNotFound, notFound(0, {{"Hello", ""}}), "missing node, rest of name \"Hello\""},
        {kNotFound, notFound(1, {{"a", "k"}, {"b", ""}}), "not context, rest of name \"a.k/b\""},
        {kNotFound, notFound(2, {{"x/y", ""}}), "not object, rest of name \"x\\/y\""},
        {kNotFound, notFound(7, {}), "reason 7, rest of name \"\""},
        {kCannotProceed,
         [](OrbStream& out) {
             writeIor(out, Ior{});
             writeName(out, {{"rest", ""}});
         },
         "rest of name \"rest\""},
        {kInvalidName, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        script("NameService", "resolve", [&c](const RecordedRequest&) {
            return ScriptedReply::userException(c.exceptionId, c.members);
        });
        console.click("cmdResolve");
        const RecordedError error = console.takeError();
        EXPECT_EQ(error.members, c.shown);
        // The description names the exception alone, as before.
        EXPECT_TRUE(startsWith(error.description,
                               "CORBA User Exception: [" + std::string(c.exceptionId) + "]"))
            << error.description;
        EXPECT_EQ(error.description.find("rest of name"), std::string::npos);

        const QString text = errorBoxText(error.number, QString::fromStdString(error.source),
                                          QString::fromStdString(error.description),
                                          QString::fromStdString(error.members));
        const QStringList lines = text.split(u'\n');
        ASSERT_EQ(lines.size(), error.members.empty() ? 3 : 4);
        EXPECT_EQ(lines[2],
                  QStringLiteral("Description: ") + QString::fromStdString(error.description));
        if (!error.members.empty()) {
            EXPECT_EQ(lines[3], QStringLiteral("Members: ") + QString::fromStdString(c.shown));
            const ErrorBox box(QStringLiteral("Quorvel"), text);
            EXPECT_EQ(box.lines().back(), lines[3]);
        }
    }
}

// A system error, and a user exception that an operation does not declare,
// carry no members.
TEST_F(ErrorMembers, NoneForOtherErrors) {
    console.click("cmdDestroy");  // the built-in object's host does not resolve
    EXPECT_EQ(console.takeError().members, "");
    script("NameService", "resolve", [](const RecordedRequest&) {
        return ScriptedReply::userException(NmRepositoryId::kNotFound + std::string("x"), {});
    });
    console.click("cmdResolve");
    EXPECT_EQ(console.takeError().members, "");
}

}  // namespace
