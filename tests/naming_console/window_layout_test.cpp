// The window as laid out: caption, size, every control's name, kind,
// parent, text and geometry; that no caption or text is clipped; and that
// every control shows the window's font while the message boxes keep the
// application's.
#include "tests/console_support/console_fixture.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QStyle>
#include <QStyleOptionButton>

using namespace quorvel::naming::console;
using namespace quorvel::test;

namespace {

struct Expected {
    const char* name;
    const char* kind;  // "group", "label", "field", "button"
    const char* parent;
    const char* text;
    QRect geometry;
};

const Expected kExpected[] = {
    {"Frame1", "group", "frmQuorvel", "1. Where is the NameService running?", {8, 8, 521, 105}},
    {"Label1", "label", "Frame1", "Hostname:", {16, 32, 57, 17}},
    {"txtNameServiceHost", "field", "Frame1", "localhost", {72, 32, 193, 19}},
    {"Label2", "label", "Frame1", "Port:", {272, 32, 25, 17}},
    {"txtNameServicePort", "field", "Frame1", "1900", {304, 32, 73, 19}},
    {"Label3", "label", "Frame1", "IIOP-Version:", {392, 32, 65, 17}},
    {"txtNameServiceVersion", "field", "Frame1", "1.1", {464, 32, 33, 19}},
    {"cmdApply", "button", "Frame1", "Apply", {16, 64, 73, 25}},
    {"lblNameServiceLoc", "label", "Frame1", "corbaloc::", {96, 72, 417, 17}},
    {"frTestArea", "group", "frmQuorvel", "2. Test Area", {8, 120, 521, 393}},
    {"frNameComponents", "group", "frmQuorvel", "NameComponent(s)", {16, 136, 505, 177}},
    {"Label4", "label", "frNameComponents", "id(s):", {16, 24, 33, 17}},
    {"txtNC1id", "field", "frNameComponents", "Hello", {56, 24, 129, 19}},
    {"txtNC2id", "field", "frNameComponents", "", {208, 24, 129, 19}},
    {"txtNC3id", "field", "frNameComponents", "", {360, 24, 129, 19}},
    {"Label5", "label", "frNameComponents", "kind(s):", {16, 48, 33, 17}},
    {"txtNC1kind", "field", "frNameComponents", "", {56, 48, 129, 19}},
    {"txtNC2kind", "field", "frNameComponents", "", {208, 48, 129, 19}},
    {"txtNC3kind", "field", "frNameComponents", "", {360, 48, 129, 19}},
    {"Label9", "label", "frNameComponents", "Query:", {16, 80, 41, 25}},
    {"cmdResolve", "button", "frNameComponents", "resolve(name)", {56, 80, 105, 25}},
    {"cmdToString", "button", "frNameComponents", "to_string(name)", {168, 80, 105, 25}},
    {"cmdList", "button", "frNameComponents", "list()?", {280, 80, 105, 25}},
    {"cmdBind", "button", "frNameComponents", "bind(name, obj)", {56, 112, 105, 25}},
    {"cmdRebind", "button", "frNameComponents", "rebind(name, obj)", {168, 112, 105, 25}},
    {"cmdUnbind", "button", "frNameComponents", "unbind(name)", {280, 112, 105, 25}},
    {"cmdBindContext", "button", "frNameComponents", "bind_context(name, obj)", {56, 144, 129, 25}},
    {"Command1", "button", "frNameComponents", "rebind_context()", {192, 144, 113, 25}},
    {"Command2", "button", "frNameComponents", "bind_new_context()", {312, 144, 113, 25}},
    {"Frame4", "group", "frTestArea", "String", {8, 208, 505, 97}},
    {"Label6", "label", "Frame4", "string:", {16, 24, 41, 17}},
    {"txtString", "field", "Frame4", "string", {56, 24, 433, 19}},
    {"cmdResolveStr", "button", "Frame4", "resolve_str(string)", {16, 56, 105, 25}},
    {"cmdToUrl", "button", "Frame4", "to_url(string)", {128, 56, 105, 25}},
    {"cmdToName", "button", "Frame4", "to_name(string)", {240, 56, 105, 25}},
    {"frNamingContext", "group", "frmQuorvel", "NamingContext", {16, 432, 505, 57}},
    {"cmdNewContext", "button", "frNamingContext", "new_context()", {56, 24, 105, 25}},
    {"cmdDestroy", "button", "frNamingContext", "destroy()", {168, 24, 105, 25}},
    {"Frame3", "group", "frmQuorvel", "ORB.string_to_object()", {8, 520, 521, 89}},
    {"Label7", "label", "Frame3", "URL:", {16, 24, 33, 17}},
    {"txtURL", "field", "Frame3", "url", {56, 24, 433, 19}},
    {"Label8", "label", "Frame3", "Type:", {16, 56, 33, 17}},
    {"lblObjType", "label", "Frame3", "type", {56, 56, 313, 17}},
    {"cmdStrToObj", "button", "Frame3", "to_object(url)", {376, 56, 113, 25}},
};

QString textOf(QWidget* widget) {
    if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title();
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* field = qobject_cast<QLineEdit*>(widget)) return field->text();
    if (auto* button = qobject_cast<QPushButton*>(widget)) return button->text();
    return {};
}

const char* kindOf(QWidget* widget) {
    if (qobject_cast<QGroupBox*>(widget)) return "group";
    if (qobject_cast<QLabel*>(widget)) return "label";
    if (qobject_cast<QLineEdit*>(widget)) return "field";
    if (qobject_cast<QPushButton*>(widget)) return "button";
    return "other";
}

// The room a control's text has: what its style leaves inside the frame.
int textRoom(QWidget* widget) {
    QStyle* style = widget->style();
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        const int margins = 2 * style->pixelMetric(QStyle::PM_ButtonMargin, &option, button) +
                            2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
        return button->width() - margins;
    }
    if (auto* field = qobject_cast<QLineEdit*>(widget)) {
        return field->contentsRect().width() - 2 * 2 - field->textMargins().left() -
               field->textMargins().right();
    }
    if (qobject_cast<QGroupBox*>(widget)) {
        return widget->width() - 16;
    }
    return widget->contentsRect().width();
}

class WindowLayout : public ::testing::Test {
protected:
    void SetUp() override { console.open(); }
    ConsoleWindow console;
};

TEST_F(WindowLayout, CaptionAndClientArea) {
    frmQuorvel& window = console.window();
    EXPECT_EQ(window.objectName(), QStringLiteral("frmQuorvel"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("NameService Test"));
    EXPECT_EQ(window.size(), QSize(540, 615));
}

TEST_F(WindowLayout, EveryControlWithItsNameParentTextAndGeometry) {
    for (const Expected& expected : kExpected) {
        SCOPED_TRACE(expected.name);
        auto* widget = console.window().findChild<QWidget*>(QString::fromUtf8(expected.name));
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(kindOf(widget), expected.kind);
        ASSERT_NE(widget->parentWidget(), nullptr);
        EXPECT_EQ(widget->parentWidget()->objectName(), QString::fromUtf8(expected.parent));
        EXPECT_EQ(textOf(widget), QString::fromUtf8(expected.text));
        EXPECT_EQ(widget->geometry(), expected.geometry);
        EXPECT_FALSE(widget->isHidden());
    }
}

TEST_F(WindowLayout, NoCaptionOrInitialTextIsClipped) {
    for (const Expected& expected : kExpected) {
        SCOPED_TRACE(expected.name);
        auto* widget = console.window().findChild<QWidget*>(QString::fromUtf8(expected.name));
        ASSERT_NE(widget, nullptr);
        const QFontMetrics metrics = widget->fontMetrics();
        EXPECT_LE(metrics.horizontalAdvance(textOf(widget)), textRoom(widget));
        if (qobject_cast<QLineEdit*>(widget) != nullptr) {
            EXPECT_LE(metrics.height(), widget->contentsRect().height() - 2);
        } else if (qobject_cast<QGroupBox*>(widget) == nullptr) {
            EXPECT_LE(metrics.height(), widget->height());
        }
    }
}

// Building the window lends the application its font for a while; the
// message boxes, windows of their own, must still get the one from before.
TEST(WindowFont, EveryControlInTheWindowsFontAndTheApplicationsFontKept) {
    const QFont before = QApplication::font();
    ConsoleWindow console;
    frmQuorvel& window = console.open();
    EXPECT_EQ(QApplication::font(), before);
    EXPECT_EQ(window.font().family(), QStringLiteral("Liberation Sans Narrow"));
    EXPECT_EQ(window.font().pixelSize(), 11);
    for (const Expected& expected : kExpected) {
        SCOPED_TRACE(expected.name);
        auto* widget = window.findChild<QWidget*>(QString::fromUtf8(expected.name));
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->font(), window.font());
    }
    const QWidget box(&window, Qt::Dialog);
    EXPECT_EQ(box.font(), before);
}

}  // namespace
