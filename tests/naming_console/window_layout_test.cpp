// The window as its layouts lay it out, shown, checked for what makes a
// layout right rather than against a copy of the table, at its natural
// size and at its least size: every control inside the window and inside
// its group box, clear of the box's caption; no two controls overlapping
// unless one is a group box holding the other; each control the one the
// mouse meets; labels before the fields of their row; group boxes stacked
// top to bottom, the numbered ones in their numbers' order; no caption or
// text clipped. Besides: the caption, a window that opens on its screen
// and can be made larger, long texts cut with the whole text as tool tip,
// and every control in the window's font while the message boxes keep the
// application's.
//
// The same suite runs (tests/CMakeLists.txt) on a 1366 x 768 screen at
// QT_SCALE_FACTOR 1.25, on 1600 x 1000 at 2, and with only the DejaVu
// fonts of a bare Debian desktop; QUORVEL_TEST_SCREEN ("1093x614") and
// QUORVEL_TEST_FONT_FAMILY say what that run must have got.
#include "tests/console_support/console_fixture.hpp"

#include <gtest/gtest.h>

#include "naming/console/elided_label.hpp"

#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QHelpEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QToolTip>

#include <algorithm>
#include <string>
#include <vector>

using namespace quorvel::naming::console;
using namespace quorvel::test;

namespace {

enum class Kind { Group, Label, Field, Button, Other };

Kind kindOf(const QWidget* widget) {
    if (qobject_cast<const QGroupBox*>(widget)) return Kind::Group;
    if (qobject_cast<const QLabel*>(widget)) return Kind::Label;
    if (qobject_cast<const QLineEdit*>(widget)) return Kind::Field;
    if (qobject_cast<const QPushButton*>(widget)) return Kind::Button;
    return Kind::Other;
}

QString textOf(QWidget* widget) {
    if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title();
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* field = qobject_cast<QLineEdit*>(widget)) return field->text();
    if (auto* button = qobject_cast<QPushButton*>(widget)) return button->text();
    return {};
}

std::string nameOf(const QWidget* widget) { return widget->objectName().toStdString(); }

// A control as the window shows it, in the window's coordinates: where it
// lies, where it shows something (a label: its text, which may end short of
// the label's frame; the others: all of it), and the group box it was put
// into (none: the window).
struct Control {
    QWidget* widget;
    Kind kind;
    QRect area;
    QRect shown;
    QGroupBox* box;
};

QRect shownArea(QWidget* widget, const QRect& area) {
    auto* label = qobject_cast<QLabel*>(widget);
    if (label == nullptr) return area;
    const QSize text(label->fontMetrics().horizontalAdvance(label->text()),
                     label->fontMetrics().height());
    return QStyle::alignedRect(label->layoutDirection(), label->alignment(), text,
                               label->contentsRect())
        .translated(area.topLeft());
}

// Every group box, label, field and button of the window, in the order
// the window made them.
std::vector<Control> controlsOf(QWidget& window) {
    std::vector<Control> controls;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        const Kind kind = kindOf(widget);
        if (kind == Kind::Other) continue;
        const QRect area(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        controls.push_back({widget, kind, area, shownArea(widget, area),
                            qobject_cast<QGroupBox*>(widget->parentWidget())});
    }
    return controls;
}

// Where a group box draws its caption, in the window's coordinates.
QRect captionArea(const Control& group, QWidget& window) {
    auto* box = qobject_cast<QGroupBox*>(group.widget);
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.textAlignment = box->alignment();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect inBox =
        box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    return inBox.translated(box->mapTo(&window, QPoint(0, 0)));
}

// The group box that holds a control as the eye sees it, whatever its
// parent: the smallest other box whose area takes the control's whole;
// nullptr for the window.
const Control* holderOf(const Control& control, const std::vector<Control>& controls) {
    const Control* holder = nullptr;
    for (const Control& other : controls) {
        if (other.kind != Kind::Group || other.widget == control.widget) continue;
        if (!other.area.contains(control.area)) continue;
        if (holder == nullptr || holder->area.contains(other.area)) holder = &other;
    }
    return holder;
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

// The two sizes that the window's layouts must get right.
enum class WindowSize { Natural, Least };

// The window shown as the user sees it first, at its natural size or made
// as small as it lets itself be.
class WindowLayout : public ::testing::TestWithParam<WindowSize> {
protected:
    void SetUp() override {
        frmQuorvel& window = console.open();
        window.show();
        if (GetParam() == WindowSize::Least) window.resize(window.minimumSize());
        controls = controlsOf(window);
    }
    ConsoleWindow console;
    std::vector<Control> controls;
};

INSTANTIATE_TEST_SUITE_P(Sizes, WindowLayout,
                         ::testing::Values(WindowSize::Natural, WindowSize::Least),
                         [](const auto& info) {
                             return info.param == WindowSize::Natural ? "Natural" : "Least";
                         });

TEST(WindowFrame, CaptionAndAWindowThatOpensOnItsScreenAndGrows) {
    ConsoleWindow console;
    frmQuorvel& window = console.open();
    window.show();
    EXPECT_EQ(window.objectName(), QStringLiteral("frmQuorvel"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("NameService Test"));
    const QRect screen = window.screen()->availableGeometry();
    if (qEnvironmentVariableIsSet("QUORVEL_TEST_SCREEN")) {
        EXPECT_EQ(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()).toStdString(),
                  qEnvironmentVariable("QUORVEL_TEST_SCREEN").toStdString());
    }
    EXPECT_TRUE(screen.contains(window.frameGeometry()))
        << window.frameGeometry().width() << " x " << window.frameGeometry().height();
    EXPECT_LE(window.minimumWidth(), window.width());
    EXPECT_LE(window.minimumHeight(), window.height());
    const QSize larger = window.size() + QSize(120, 80);
    window.resize(larger);
    EXPECT_EQ(window.size(), larger);
}

// Made larger, the window gives its fields the room: the URL field widens
// and stays inside its group box.
TEST(WindowFrame, ExtraWidthGoesToTheFields) {
    ConsoleWindow console;
    frmQuorvel& window = console.open();
    window.show();
    QLineEdit* url = console.field("txtURL");
    const int before = url->width();
    window.resize(window.width() + 100, window.height());
    EXPECT_GE(url->width(), before + 50);
    EXPECT_LT(url->geometry().right(), url->parentWidget()->contentsRect().right());
}

// Each control is named once, shown, and of the four kinds at least one
// is there, so that the checks below have something to check.
TEST_P(WindowLayout, EveryControlNamedOnceAndShown) {
    QSet<QString> names;
    QSet<int> kinds;
    for (const Control& control : controls) {
        SCOPED_TRACE(nameOf(control.widget));
        EXPECT_FALSE(control.widget->objectName().isEmpty());
        EXPECT_FALSE(names.contains(control.widget->objectName())) << "named twice";
        names.insert(control.widget->objectName());
        kinds.insert(static_cast<int>(control.kind));
        EXPECT_FALSE(control.widget->isHidden());
    }
    EXPECT_EQ(kinds.size(), 4);
}

// Inside the window and inside the group box it was put into; every label,
// field and button in a group box; nothing over the caption of a box that
// holds it.
TEST_P(WindowLayout, EveryControlInsideTheWindowAndItsGroupBox) {
    frmQuorvel& window = console.window();
    const QRect client(QPoint(0, 0), window.size());
    for (const Control& control : controls) {
        SCOPED_TRACE(nameOf(control.widget));
        EXPECT_TRUE(client.contains(control.area)) << "outside the window";
        if (control.kind != Kind::Group) {
            ASSERT_NE(control.box, nullptr) << "not in a group box";
        }
        if (control.box != nullptr) {
            EXPECT_TRUE(control.box->rect().contains(control.widget->geometry()))
                << "outside " << nameOf(control.box);
        }
        for (const Control& box : controls) {
            if (box.kind != Kind::Group || !box.area.contains(control.area) ||
                box.widget == control.widget) {
                continue;
            }
            EXPECT_FALSE(captionArea(box, window).intersects(control.area))
                << "over the caption of " << nameOf(box.widget);
        }
    }
}

// Two controls that meet where they show something: one is a group box
// that holds the other whole.
TEST_P(WindowLayout, NoTwoControlsOverlap) {
    for (size_t i = 0; i < controls.size(); ++i) {
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const Control& a = controls[i];
            const Control& b = controls[j];
            if (!a.shown.intersects(b.shown)) continue;
            const bool aHoldsB = a.kind == Kind::Group && a.area.contains(b.area);
            const bool bHoldsA = b.kind == Kind::Group && b.area.contains(a.area);
            EXPECT_TRUE(aHoldsB || bHoldsA) << nameOf(a.widget) << " and " << nameOf(b.widget);
        }
    }
}

// Side by side in a group box, two controls keep a gap between what they
// show: a text does not run into its field, nor a wide button into the
// next one.
TEST_P(WindowLayout, NeighboursInARowKeepApart) {
    constexpr int kLeastGap = 2;
    size_t pairs = 0;
    for (const Control& a : controls) {
        for (const Control& b : controls) {
            if (a.kind == Kind::Group || b.kind == Kind::Group || a.box != b.box ||
                a.shown.left() >= b.shown.left() || a.area.bottom() < b.area.top() ||
                a.area.top() > b.area.bottom()) {
                continue;
            }
            ++pairs;
            EXPECT_GE(b.shown.left() - (a.shown.right() + 1), kLeastGap)
                << nameOf(a.widget) << " and " << nameOf(b.widget);
        }
    }
    EXPECT_GT(pairs, 0u);
}

// The mouse at the middle of a label, field or button, or of a box's
// caption, meets that control: no box made later, or of another
// parent, lies over it.
TEST_P(WindowLayout, EachControlIsTheOneTheMouseMeets) {
    frmQuorvel& window = console.window();
    for (const Control& control : controls) {
        SCOPED_TRACE(nameOf(control.widget));
        const QPoint middle = control.kind == Kind::Group ? captionArea(control, window).center()
                                                          : control.shown.center();
        QWidget* met = window.childAt(middle);
        ASSERT_NE(met, nullptr);
        EXPECT_EQ(met, control.widget) << "meets " << nameOf(met);
    }
}

// Within a group box, controls whose heights overlap make a row; a row
// with a text field begins with the label that says what to type.
TEST_P(WindowLayout, EachFieldHasALabelBeforeItOnItsRow) {
    size_t fields = 0;
    for (const Control& field : controls) {
        if (field.kind != Kind::Field) continue;
        SCOPED_TRACE(nameOf(field.widget));
        ++fields;
        const Control* leftmost = nullptr;
        for (const Control& other : controls) {
            if (other.box != field.box || other.area.bottom() < field.area.top() ||
                other.area.top() > field.area.bottom()) {
                continue;
            }
            if (leftmost == nullptr || other.area.left() < leftmost->area.left()) {
                leftmost = &other;
            }
        }
        ASSERT_NE(leftmost, nullptr);
        EXPECT_EQ(leftmost->kind, Kind::Label)
            << "the row begins with " << nameOf(leftmost->widget);
        EXPECT_LT(leftmost->shown.right(), field.area.left());
    }
    EXPECT_GT(fields, 0u);
}

// The boxes in one holder (the window, or a box) form one column, read
// from the top: each begins below the end of the one above it, and the
// numbered captions ("1. ", "2. ", ...) count up from 1 in that order.
TEST_P(WindowLayout, GroupBoxesStackTopToBottomInTheirNumbersOrder) {
    std::vector<std::vector<const Control*>> columns;
    std::vector<const Control*> holders;
    for (const Control& control : controls) {
        if (control.kind != Kind::Group) continue;
        const Control* holder = holderOf(control, controls);
        const auto at = std::find(holders.begin(), holders.end(), holder);
        if (at == holders.end()) {
            holders.push_back(holder);
            columns.push_back({&control});
        } else {
            columns[static_cast<size_t>(at - holders.begin())].push_back(&control);
        }
    }
    const QRegularExpression numbered(QStringLiteral("^(\\d+)\\. "));
    int numbers = 0;
    for (size_t c = 0; c < columns.size(); ++c) {
        SCOPED_TRACE(holders[c] != nullptr ? nameOf(holders[c]->widget) : "the window");
        std::vector<const Control*>& column = columns[c];
        std::sort(column.begin(), column.end(),
                  [](const Control* a, const Control* b) { return a->area.top() < b->area.top(); });
        int expectedNumber = 1;
        for (size_t i = 0; i < column.size(); ++i) {
            SCOPED_TRACE(nameOf(column[i]->widget));
            if (i > 0) {
                EXPECT_GT(column[i]->area.top(), column[i - 1]->area.bottom());
            }
            const auto match = numbered.match(textOf(column[i]->widget));
            if (match.hasMatch()) {
                EXPECT_EQ(match.captured(1).toInt(), expectedNumber++);
                ++numbers;
            }
        }
    }
    EXPECT_GT(numbers, 0) << "no numbered box";
}

TEST_P(WindowLayout, NoCaptionOrInitialTextIsClipped) {
    for (const Control& control : controls) {
        QWidget* widget = control.widget;
        SCOPED_TRACE(nameOf(widget));
        const QFontMetrics metrics = widget->fontMetrics();
        EXPECT_LE(metrics.horizontalAdvance(textOf(widget)), textRoom(widget));
        if (control.kind == Kind::Field) {
            EXPECT_LE(metrics.height(), widget->contentsRect().height() - 2);
        } else if (control.kind != Kind::Group) {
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
    // What the font system gave for it: this run's fonts are the ones the
    // run was made for.
    const QString expected = qEnvironmentVariableIsSet("QUORVEL_TEST_FONT_FAMILY")
                                 ? qEnvironmentVariable("QUORVEL_TEST_FONT_FAMILY")
                                 : QStringLiteral("Liberation Sans Narrow");
    EXPECT_EQ(QFontInfo(window.font()).family().toStdString(), expected.toStdString());
    const std::vector<Control> controls = controlsOf(window);
    EXPECT_FALSE(controls.empty());
    for (const Control& control : controls) {
        SCOPED_TRACE(nameOf(control.widget));
        EXPECT_EQ(control.widget->font(), window.font());
    }
    const QWidget box(&window, Qt::Dialog);
    EXPECT_EQ(box.font(), before);
}

// A server's type id or a corbaloc longer than its label is cut at the
// right and shown whole as the tool tip; text() keeps the whole text, and
// neither the window nor the label's group box grows for it. A text
// that fits has no tool tip.
TEST(LongTexts, CutWithTheWholeTextAsToolTip) {
    ConsoleWindow console;
    frmQuorvel& window = console.open();
    window.show();
    const QSize size = window.size();
    for (const char* name : {"lblObjType", "lblNameServiceLoc"}) {
        SCOPED_TRACE(name);
        auto* label = dynamic_cast<ElidedLabel*>(console.label(name));
        ASSERT_NE(label, nullptr);
        const QString whole = QStringLiteral("Id= IDL:example.org/Accounting/Ledgers/") +
                              QString(40, QLatin1Char('x')) + QStringLiteral("LedgerRecord:1.0");
        const QSize groupLeast = label->parentWidget()->minimumSizeHint();
        label->setText(whole);
        QCoreApplication::sendPostedEvents();  // the layouts' requests
        EXPECT_EQ(label->text(), whole);
        EXPECT_EQ(window.size(), size);
        EXPECT_EQ(label->parentWidget()->minimumSizeHint(), groupLeast);
        const QString shown = label->shownText();
        EXPECT_TRUE(shown.endsWith(QStringLiteral("…"))) << shown.toStdString();
        EXPECT_TRUE(whole.startsWith(shown.chopped(1)));
        EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());

        const QPoint middle = label->rect().center();
        QHelpEvent ask(QEvent::ToolTip, middle, label->mapToGlobal(middle));
        QApplication::sendEvent(label, &ask);
        EXPECT_TRUE(ask.isAccepted());
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), whole);
        QToolTip::hideText();

        label->setText(QStringLiteral("type"));
        EXPECT_EQ(label->shownText(), QStringLiteral("type"));
        QHelpEvent askAgain(QEvent::ToolTip, middle, label->mapToGlobal(middle));
        QApplication::sendEvent(label, &askAgain);
        EXPECT_FALSE(askAgain.isAccepted()) << "a tool tip for a text that fits";
    }
}

}  // namespace
