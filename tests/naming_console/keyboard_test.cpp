// The window without a mouse: Tab and Shift+Tab go through the fields and
// buttons in reading order, top down, and round again; the five buttons
// without an action are no stops but still take a click; Enter in a field
// presses the button that acts on it, and Enter on a focused button
// presses that button. Which button was pressed is read off the buttons'
// clicked signals, the one way their handlers are run.
#include "tests/naming_console/console_wire_fixture.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace quorvel::test;

namespace {

const char* const kWithoutAction[] = {"cmdList", "cmdBindContext", "Command1", "Command2",
                                      "cmdNewContext"};

bool withoutAction(const std::string& name) {
    for (const char* without : kWithoutAction) {
        if (name == without) return true;
    }
    return false;
}

// Every field, button and check box of the shown window but the buttons
// without an action,
// in reading order: top down by rows (centres less than half a field apart
// stand in one row), left to right within a row. Read off the window as it
// is laid out, not off the table that builds it.
std::vector<std::string> readingOrder(QWidget& window) {
    struct Placed {
        int row, x;
        std::string name;
    };
    std::vector<Placed> placed;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(widget) == nullptr &&
            qobject_cast<QAbstractButton*>(widget) == nullptr) {
            continue;
        }
        const std::string name = widget->objectName().toStdString();
        if (withoutAction(name)) continue;
        const QPoint centre = widget->mapTo(&window, widget->rect().center());
        placed.push_back({centre.y(), centre.x(), name});
    }
    std::sort(placed.begin(), placed.end(),
              [](const Placed& a, const Placed& b) { return a.row < b.row; });
    constexpr int kSameRow = 10;  // half a field's height
    int rowStart = 0;
    for (size_t i = 0; i < placed.size(); ++i) {
        if (i == 0 || placed[i].row - rowStart > kSameRow) rowStart = placed[i].row;
        placed[i].row = rowStart;
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.row != b.row ? a.row < b.row : a.x < b.x;
    });
    std::vector<std::string> names;
    for (const Placed& p : placed) names.push_back(p.name);
    return names;
}

std::string focused() {
    const QWidget* widget = QApplication::focusWidget();
    return widget != nullptr ? widget->objectName().toStdString() : "(nothing)";
}

class Keyboard : public ConsoleWireTest {
protected:
    void SetUp() override {
        ConsoleWireTest::SetUp();
        console.window().show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&console.window()));
        for (QPushButton* button : console.window().findChildren<QPushButton*>()) {
            clicks_[button->objectName().toStdString()] =
                std::make_unique<QSignalSpy>(button, &QPushButton::clicked);
        }
    }

    // A successful Apply, which enables the name group; its click is not
    // counted.
    void applyOnce() {
        applyHere();
        console.expectNoError();
        takeClicks();
    }

    // The names of the buttons clicked since the last call, each as often
    // as it was clicked; the errors their handlers reported are dropped.
    std::vector<std::string> takeClicks() {
        std::vector<std::string> clicked;
        for (auto& [name, spy] : clicks_) {
            for (qsizetype i = 0; i < spy->count(); ++i) clicked.push_back(name);
            spy->clear();
        }
        console.dialogs().errors.clear();
        return clicked;
    }

    // The focus after each press of key (with modifiers) from start, as
    // many presses as order has names.
    std::vector<std::string> walk(const char* start, Qt::Key key, size_t presses,
                                  Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        console.field(start)->setFocus();
        std::vector<std::string> met;
        for (size_t i = 0; i < presses; ++i) {
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
            met.push_back(focused());
        }
        return met;
    }

private:
    std::map<std::string, std::unique_ptr<QSignalSpy>> clicks_;
};

TEST_F(Keyboard, TabGoesInReadingOrderAndRoundAgain) {
    applyOnce();
    struct Case {
        const char* what;
        Qt::KeyboardModifiers modifiers;
        std::vector<std::string> expected;  // from the host field on
    };
    const std::vector<std::string> order = readingOrder(console.window());
    ASSERT_EQ(order.size(), 23u);
    ASSERT_EQ(order.front(), "txtNameServiceHost");
    std::vector<std::string> forward(order.begin() + 1, order.end());
    forward.push_back(order.front());
    std::vector<std::string> backward(order.rbegin(), order.rend());
    const Case cases[] = {
        {"Tab", Qt::NoModifier, forward},
        {"Shift+Tab", Qt::ShiftModifier, backward},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Qt::Key key = c.modifiers == Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab;
        EXPECT_EQ(walk("txtNameServiceHost", key, c.expected.size(), c.modifiers), c.expected);
    }
    EXPECT_TRUE(takeClicks().empty());
}

// A window smaller than its controls scrolls them: each control that Tab
// reaches is scrolled into view, down to the last and back up to the
// first.
TEST_F(Keyboard, TabScrollsEachControlItReachesIntoView) {
    applyOnce();
    QWidget& window = console.window();
    window.setMinimumSize(0, 0);
    window.resize(240, 160);
    auto* scroller = window.findChild<QScrollArea*>();
    ASSERT_NE(scroller, nullptr);
    QApplication::processEvents();
    ASSERT_TRUE(scroller->verticalScrollBar()->isVisible());
    const std::vector<std::string> order = readingOrder(window);
    std::vector<std::string> reached(order.begin() + 1, order.end());
    reached.push_back(order.front());
    console.field(order.front().c_str())->setFocus();
    for (const std::string& name : reached) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* widget = QApplication::focusWidget();
        ASSERT_EQ(focused(), name);
        const QRect shown(widget->mapTo(scroller->viewport(), QPoint(0, 0)), widget->size());
        EXPECT_TRUE(scroller->viewport()->rect().intersects(shown))
            << name << " at " << shown.y() << " outside a view " << scroller->viewport()->height()
            << " high";
    }
    EXPECT_EQ(scroller->verticalScrollBar()->value(), scroller->verticalScrollBar()->minimum());
}

// Before the first Apply the name group is disabled: Tab passes it by.
TEST_F(Keyboard, TabPassesTheDisabledNameGroupBy) {
    ASSERT_FALSE(console.nameGroupEnabled());
    EXPECT_EQ(walk("txtNameServiceVersion", Qt::Key_Tab, 3),
              (std::vector<std::string>{"cmdApply", "chkTLS", "txtString"}));
}

// The buttons without an action take no focus, from Tab or from a click,
// and a click still reaches them.
TEST_F(Keyboard, ButtonsWithoutActionAreNoStopsButTakeAClick) {
    applyOnce();
    for (const char* name : kWithoutAction) {
        SCOPED_TRACE(name);
        QPushButton* button = console.button(name);
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
        console.field("txtString")->setFocus();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(takeClicks(), std::vector<std::string>{name});
        EXPECT_EQ(focused(), "txtString");
    }
}

TEST_F(Keyboard, EnterPressesTheButtonOfTheField) {
    applyOnce();
    // Each button with the fields whose Enter presses it.
    struct Case {
        const char* button;
        std::vector<const char*> fields;
    };
    const Case cases[] = {
        {"cmdApply", {"txtNameServiceHost", "txtNameServicePort", "txtNameServiceVersion"}},
        {"cmdResolve",
         {"txtNC1id", "txtNC2id", "txtNC3id", "txtNC1kind", "txtNC2kind", "txtNC3kind"}},
        {"cmdResolveStr", {"txtString"}},
        {"cmdStrToObj", {"txtURL"}},
    };
    for (const Case& c : cases) {
        for (const char* field : c.fields) {
            for (const auto& [key, keyName] :
                 {std::pair{Qt::Key_Return, "Return"}, std::pair{Qt::Key_Enter, "Enter"}}) {
                SCOPED_TRACE(std::string(field) + " " + keyName);
                console.field(field)->setFocus();
                QTest::keyClick(console.field(field), key);
                EXPECT_EQ(takeClicks(), std::vector<std::string>{c.button});
            }
        }
    }
}

// Enter in a field of the disabled name group does nothing; nor does
// Enter on a focused button that is disabled meanwhile.
TEST_F(Keyboard, EnterPressesNoDisabledButton) {
    ASSERT_FALSE(console.nameGroupEnabled());
    QTest::keyClick(console.field("txtNC1id"), Qt::Key_Return);
    console.button("cmdApply")->setFocus();
    console.button("cmdApply")->setEnabled(false);
    QTest::keyClick(console.button("cmdApply"), Qt::Key_Return);
    EXPECT_TRUE(takeClicks().empty());
}

TEST_F(Keyboard, EnterAndSpacePressTheFocusedButton) {
    applyOnce();
    for (const std::string& name : readingOrder(console.window())) {
        if (name.rfind("cmd", 0) != 0) continue;
        for (const auto& [key, keyName] :
             {std::pair{Qt::Key_Return, "Return"}, std::pair{Qt::Key_Enter, "Enter"},
              std::pair{Qt::Key_Space, "Space"}}) {
            SCOPED_TRACE(name + " " + keyName);
            QPushButton* button = console.button(name.c_str());
            button->setFocus();
            QTest::keyClick(button, key);
            EXPECT_EQ(takeClicks(), std::vector<std::string>{name});
        }
    }
}

}  // namespace
