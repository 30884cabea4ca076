// The window as its one table of controls lays it out, checked for what
// makes a layout right rather than against a copy of the table: the
// caption and a fixed size; every control inside the window and inside its
// group box, clear of the box's caption; no two controls overlapping unless
// one is a group box holding the other; each control the one the mouse
// meets; labels before the fields of their row; group boxes stacked top to
// bottom, the numbered ones in their numbers' order; no caption or text
// clipped; and every control in the window's font while the message boxes
// keep the application's.
#include "tests/console_support/console_fixture.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QRegularExpression>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>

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

class WindowLayout : public ::testing::Test {
protected:
    void SetUp() override {
        console.open();
        controls = controlsOf(console.window());
    }
    ConsoleWindow console;
    std::vector<Control> controls;
};

TEST_F(WindowLayout, CaptionAndFixedSize) {
    frmQuorvel& window = console.window();
    EXPECT_EQ(window.objectName(), QStringLiteral("frmQuorvel"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("NameService Test"));
    EXPECT_EQ(window.minimumSize(), window.size());
    EXPECT_EQ(window.maximumSize(), window.size());
}

// Each control is named once, shown, and of the four kinds at least one
// is there, so that the checks below have something to check.
TEST_F(WindowLayout, EveryControlNamedOnceAndShown) {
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
TEST_F(WindowLayout, EveryControlInsideTheWindowAndItsGroupBox) {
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
TEST_F(WindowLayout, NoTwoControlsOverlap) {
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

// The mouse at the middle of a label, field or button, or of a box's
// caption, meets that control: no box made later, or of another
// parent, lies over it.
TEST_F(WindowLayout, EachControlIsTheOneTheMouseMeets) {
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
TEST_F(WindowLayout, EachFieldHasALabelBeforeItOnItsRow) {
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
TEST_F(WindowLayout, GroupBoxesStackTopToBottomInTheirNumbersOrder) {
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

TEST_F(WindowLayout, NoCaptionOrInitialTextIsClipped) {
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
    const std::vector<Control> controls = controlsOf(window);
    EXPECT_FALSE(controls.empty());
    for (const Control& control : controls) {
        SCOPED_TRACE(nameOf(control.widget));
        EXPECT_EQ(control.widget->font(), window.font());
    }
    const QWidget box(&window, Qt::Dialog);
    EXPECT_EQ(box.font(), before);
}

}  // namespace
