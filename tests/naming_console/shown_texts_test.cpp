// Texts pass whole through the text fields, and labels and boxes show
// what they are given as it stands: no markup, entity or image of a
// server's type id or a typed host reaches the renderer.
#include "tests/naming_console/console_wire_fixture.hpp"

#include "naming/console/error_box.hpp"
#include "orb/giop/orb_ior.hpp"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>

#include <functional>

using namespace quorvel::orb;
using namespace quorvel::naming::console;
using namespace quorvel::test;

namespace {

// Type ids that a server might send, each of which would show differently
// if it were read as rich text.
const char* const kMarkedUpIds[] = {
    "IDL:<b>Bold</b>:1.0",
    "IDL:a&amp;b&#65;:1.0",
    "IDL:<img src=\"x.png\" width=\"40\" height=\"12\">:1.0",
};

QImage rendering(QWidget& widget) { return widget.grab().toImage(); }

// label's text drawn by a label like it in the given format.
QImage renderedAs(const QLabel& like, Qt::TextFormat format) {
    QLabel reference(like.text(), like.parentWidget());
    reference.setTextFormat(format);
    reference.setAlignment(like.alignment());
    reference.setWordWrap(like.wordWrap());
    reference.setTextInteractionFlags(like.textInteractionFlags());
    reference.setGeometry(like.geometry());
    return rendering(reference);
}

// The label holds text and paints it character for character: its pixels
// are those of a plain-text label, not those of a rich-text one.
void expectShownLiterally(QLabel& label, const QString& text) {
    EXPECT_EQ(label.text(), text);
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    // The text alone is compared: a box's text has the focus, and draws a
    // cursor with it.
    label.clearFocus();
    const QImage shown = rendering(label);
    EXPECT_EQ(shown, renderedAs(label, Qt::PlainText));
    EXPECT_NE(shown, renderedAs(label, Qt::RichText)) << "the text holds no markup to test with";
}

// An IOR of exactly length characters: a long type id, and a key whose
// length evens out the type id's padding.
std::string iorOfLength(size_t length) {
    IiopProfile profile;
    profile.endpoint = {"127.0.0.1", 9};
    Ior ior;
    ior.profiles.push_back(encodeIiopProfile(profile));
    const size_t estimate = (length - iorToString(ior).size()) / 2 - 9;
    for (size_t key = 1; key <= 8; ++key) {
        profile.objectKey.assign(key, 'k');
        ior.profiles = {encodeIiopProfile(profile)};
        for (size_t n = estimate - 8; n <= estimate + 8; ++n) {
            ior.typeId = "IDL:" + std::string(n, 'x') + ":1.0";
            std::string text = iorToString(ior);
            if (text.size() == length) return text;
        }
    }
    throw std::runtime_error("no IOR of that length");
}

class ShownTexts : public ConsoleWireTest {
protected:
    void SetUp() override {
        ConsoleWireTest::SetUp();
        applyHere();
        console.expectNoError();
    }
};

// Results well beyond QLineEdit's usual 32,767 characters reach their
// fields whole.
TEST_F(ShownTexts, LongResultsFillTheirFieldsWhole) {
    const std::string longText(100000, 'n');
    const std::pair<const char*, const char*> rows[] = {{"to_string", "cmdToString"},
                                                        {"to_url", "cmdToUrl"}};
    for (const auto& [operation, button] : rows) {
        SCOPED_TRACE(button);
        script("NameService", operation,
               bodyAnswer([&](OrbStream& out) { out.writeString(longText); }));
        console.click(button);
        console.expectNoError();
        const char* field = operation == std::string("to_string") ? "txtString" : "txtURL";
        EXPECT_EQ(console.text(field).size(), longText.size());
        EXPECT_EQ(console.text(field), longText);
    }
}

TEST_F(ShownTexts, PastedLongIorBecomesTheTestObject) {
    const std::string ior = iorOfLength(100000);
    ASSERT_EQ(ior.size(), 100000u);
    QGuiApplication::clipboard()->setText(QString::fromStdString(ior));
    QLineEdit* url = console.field("txtURL");
    url->clear();
    url->paste();
    EXPECT_EQ(console.text("txtURL"), ior);
    console.click("cmdStrToObj");
    console.expectNoError();
    const std::string typeId = iorFromString(ior).typeId;
    EXPECT_EQ(console.labelText("lblObjType"), "Id= " + typeId);
    ASSERT_NE(console.window().testObj(), nullptr);
    EXPECT_EQ(console.window().testObj()->getId(), typeId);
}

TEST_F(ShownTexts, TypeIdsShowAsTheyStand) {
    for (const char* id : kMarkedUpIds) {
        SCOPED_TRACE(id);
        // In the type label, from to_object(url).
        console.setText("txtURL", iorToString(iorAt("Thing", id)));
        console.click("cmdStrToObj");
        console.expectNoError();
        expectShownLiterally(*console.label("lblObjType"), QStringLiteral("Id= ") + id);

        // In the result box, from resolve_str(string).
        script("NameService", "resolve_str", objectAnswer(iorAt("Thing", id)));
        console.dialogs().messages.clear();
        console.click("cmdResolveStr");
        console.expectNoError();
        ASSERT_EQ(console.dialogs().messages.size(), 1u);
        const QString message = QString::fromStdString(console.dialogs().messages.front());
        EXPECT_EQ(message, QStringLiteral("Id= ") + id);
        QtConsoleDialogs boxes(&console.window());
        whileShown([&] { boxes.showMessage(message); },
                   [&](QDialog& box) {
                       auto* messageBox = qobject_cast<QMessageBox*>(&box);
                       ASSERT_NE(messageBox, nullptr);
                       EXPECT_EQ(messageBox->windowTitle(), QStringLiteral("Quorvel"));
                       EXPECT_EQ(messageBox->textFormat(), Qt::PlainText);
                       auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                       ASSERT_NE(label, nullptr);
                       expectShownLiterally(*label, message);
                   });
    }
}

// Markup typed into the host field shows in the location label as typed.
TEST_F(ShownTexts, TypedHostShowsAsTyped) {
    console.apply("<b>host</b>&amp;", port(), "1.2");
    console.takeError();  // no such host
    expectShownLiterally(*console.label("lblNameServiceLoc"),
                         QStringLiteral("corbaloc::1.2@<b>host</b>&amp;:%1/NameService")
                             .arg(QString::fromStdString(port())));
}

TEST_F(ShownTexts, ErrorBoxShowsItsTextAsItStands) {
    const QString description = QStringLiteral("CORBA User Exception: [") +
                                QString::fromUtf8(kMarkedUpIds[0]) +
                                QStringLiteral("] &lt; <img src=\"x.png\"> <i>it</i>");
    QtConsoleDialogs boxes(&console.window());
    whileShown(
        [&] { boxes.showError(1, QStringLiteral("cmdResolve: <u>resolve</u>"), description, {}); },
        [&](QDialog& box) {
            auto* errorBox = dynamic_cast<ErrorBox*>(&box);
            ASSERT_NE(errorBox, nullptr);
            EXPECT_EQ(errorBox->windowTitle(), QStringLiteral("Quorvel"));
            EXPECT_EQ(errorBox->text(),
                      errorBoxText(1, QStringLiteral("cmdResolve: <u>resolve</u>"), description));
            expectShownLiterally(*errorBox->textLabel(), errorBox->lines().join(u'\n'));
        });
}

}  // namespace
