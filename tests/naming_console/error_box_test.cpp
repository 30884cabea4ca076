// The error box's layout: lines break only at blanks, so repository ids,
// addresses and source labels stay whole, and the box is wide enough for
// the errors that users meet, taken here from the window itself.
#include "tests/naming_console/console_wire_fixture.hpp"

#include "naming/console/error_box.hpp"
#include "orb/api/orb_core.hpp"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>

using namespace quorvel::orb;
using namespace quorvel::naming::console;
using namespace quorvel::test;

namespace {

const QString kCaption = QStringLiteral("Quorvel");

// The blanks and line ends of text all turned into blanks: what the lines
// must give back when they are joined with blanks, if every break is at a
// blank or a line end.
QString flattened(const QString& text) { return QString(text).replace(u'\n', u' '); }

// The bracketed repository ids and the addresses of text.
QStringList unbreakables(const QString& text) {
    QStringList found;
    static const QRegularExpression pattern(
        QStringLiteral(R"(\[[^\] ]+\]|\d+\.\d+\.\d+\.\d+:\d+)"));
    for (const QRegularExpressionMatch& match : pattern.globalMatch(text)) {
        found << match.captured();
    }
    return found;
}

bool inOneLine(const QStringList& lines, const QString& part) {
    for (const QString& line : lines) {
        if (line.contains(part)) return true;
    }
    return false;
}

class ErrorBoxLayout : public ConsoleWireTest {
protected:
    // The error that clicking button reports.
    RecordedError errorOf(const char* button) {
        console.click(button);
        return console.takeError();
    }
};

TEST_F(ErrorBoxLayout, CommonErrorsBreakOnlyAtBlanks) {
    std::vector<RecordedError> errors;
    // The server has no "NameService" and no "INIT": the fallback's error.
    script("NameService", "_is_a",
           systemAnswer(SystemExceptionKind::OBJECT_NOT_EXIST, kOmgVmcid | 2));
    script("INIT", "get", systemAnswer(SystemExceptionKind::OBJECT_NOT_EXIST, kOmgVmcid | 2));
    applyHere();
    errors.push_back(console.takeError());
    // Nothing listens on the port.
    console.apply("127.0.0.1", "1", "1.2");
    errors.push_back(console.takeError());

    script("NameService", "_is_a", isAnswer(true));
    applyHere();
    console.expectNoError();
    // The built-in test object's host does not resolve.
    errors.push_back(errorOf("cmdDestroy"));
    script("NameService", "resolve", [](const RecordedRequest&) {
        return ScriptedReply::userException("IDL:omg.org/CosNaming/NamingContext/NotFound:1.0",
                                            [](OrbStream& out) {
                                                out.writeULong(0);
                                                writeName(out, {{"Hello", ""}});
                                            });
    });
    errors.push_back(errorOf("cmdResolve"));
    script("NameService", "unbind", systemAnswer(SystemExceptionKind::TRANSACTION_UNAVAILABLE));
    errors.push_back(errorOf("cmdUnbind"));
    // No reply within the deadline.
    console.window().orb()->setOption(OrbCoreOption::kMinDeadlineMs);
    script("NameService", "resolve",
           [](const RecordedRequest&) { return ScriptedReply::silence(); });
    errors.push_back(errorOf("cmdResolve"));

    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    for (const RecordedError& error : errors) {
        const QString source = QString::fromStdString(error.source);
        const QString description = QString::fromStdString(error.description);
        SCOPED_TRACE(error.description);
        const QString text =
            errorBoxText(error.number, source, description, QString::fromStdString(error.members));
        const ErrorBox box(kCaption, text);
        EXPECT_EQ(box.text(), text);
        const QStringList& lines = box.lines();
        EXPECT_EQ(box.textLabel()->text(), lines.join(u'\n'));
        EXPECT_EQ(lines.join(u' '), flattened(text));
        // The number line and the source chain on one line each, the
        // description on at most two, the members (NotFound's) on one.
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[0], text.section(u'\n', 0, 0));
        EXPECT_EQ(lines[1], QStringLiteral("Source: ") + source);
        EXPECT_LE(lines.size(), error.members.empty() ? 4 : 5);
        if (!error.members.empty()) {
            EXPECT_EQ(lines.back(),
                      QStringLiteral("Members: ") + QString::fromStdString(error.members));
        }
        for (const QString& part : unbreakables(description)) {
            EXPECT_TRUE(inOneLine(lines, part)) << part.toStdString();
        }
        EXPECT_LE(box.sizeHint().width(), screenWidth);
    }
}

// A peer's repository id longer than the screen is wide is the one thing
// that is cut, and the box stays on the screen.
TEST(ErrorBoxWidth, AnIdWiderThanTheScreenIsCut) {
    const QString id = QStringLiteral("IDL:") + QString(20000, u'x') + QStringLiteral(":1.0");
    const QString text = errorBoxText(-2147221503, QStringLiteral("cmdResolve: resolve"),
                                      QStringLiteral("Undefined CORBA User Exception: [") + id +
                                          QStringLiteral("]"));
    const ErrorBox box(kCaption, text);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(box.sizeHint().width(), screen.width());
    const QStringList& lines = box.lines();
    EXPECT_EQ(lines[0], text.section(u'\n', 0, 0));
    EXPECT_EQ(lines[1], QStringLiteral("Source: cmdResolve: resolve"));
    EXPECT_EQ(lines[2], QStringLiteral("Description: Undefined CORBA User Exception:"));
    EXPECT_EQ(lines.mid(3).join(QString()), u'[' + id + u']');
    const QFontMetrics metrics = box.textLabel()->fontMetrics();
    for (const QString& line : lines) {
        EXPECT_LT(metrics.horizontalAdvance(line), screen.width());
    }
}

TEST(WrapAtBlanks, BreaksAtTheLastBlankThatFits) {
    const QFont font(QStringLiteral("Liberation Mono"), 10);
    const QFontMetrics metrics(font);
    struct Case {
        const char* what;
        QString text;
        QString widthOf;  // the line width is this text's
        QStringList lines;
    };
    const QString system = QStringLiteral(
        "Description: CORBA System Exception: [IDL:omg.org/CORBA/TIMEOUT:1.0], minor code 0");
    const Case cases[] = {
        {"not inside the id",
         system,
         QStringLiteral("Description: CORBA System Exception: [IDL:omg.org/CORBA/TIMEOUT:"),
         {QStringLiteral("Description: CORBA System Exception:"),
          QStringLiteral("[IDL:omg.org/CORBA/TIMEOUT:1.0], minor code 0")}},
        {"everything fits", system, system, {system}},
        {"paragraphs and an empty one stay",
         QStringLiteral("a b\n\nc"),
         QStringLiteral("a b"),
         {QStringLiteral("a b"), QString(), QStringLiteral("c")}},
        {"a word as wide as the line",
         QStringLiteral("ab cd ef"),
         QStringLiteral("ab"),
         {QStringLiteral("ab"), QStringLiteral("cd"), QStringLiteral("ef")}},
        {"a word wider than the line is cut",
         QStringLiteral("a bcdefgh i"),
         QStringLiteral("bcd"),
         {QStringLiteral("a"), QStringLiteral("bcd"), QStringLiteral("efg"),
          QStringLiteral("h i")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(wrapAtBlanks(c.text, metrics, metrics.horizontalAdvance(c.widthOf)), c.lines);
    }
}

TEST(WrapAtBlanks, NeverSplitsASurrogatePair) {
    const QFontMetrics metrics(QFont(QStringLiteral("Liberation Mono"), 10));
    const QString faces = QString::fromUtf8("\xf0\x9f\x98\x80\xf0\x9f\x98\x81\xf0\x9f\x98\x82");
    const QStringList lines = wrapAtBlanks(faces, metrics, 1);
    EXPECT_EQ(lines.join(QString()), faces);
    for (const QString& line : lines) {
        EXPECT_FALSE(line.back().isHighSurrogate()) << line.size();
        EXPECT_FALSE(line.front().isLowSurrogate()) << line.size();
    }
}

}  // namespace
