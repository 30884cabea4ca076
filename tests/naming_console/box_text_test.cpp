// The error box and the result box without a mouse: the text has the
// focus when the box opens, Ctrl+A selects all of it and Ctrl+C copies
// it, Enter still closes the box; a screen reader finds the box by what it
// is and reads the text as given.
#include "tests/console_support/console_fixture.hpp"

#include "naming/console/console_dialogs.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <functional>

using namespace quorvel::naming::console;
using namespace quorvel::test;

namespace {

TEST(BoxText, SelectedCopiedAndReadWithoutAMouse) {
    QWidget parent;
    QtConsoleDialogs boxes(&parent);
    const QString source = QStringLiteral("cmdResolve: resolve");
    const QString description =
        QStringLiteral("CORBA User Exception: [IDL:omg.org/CosNaming/NamingContext/NotFound:1.0]");
    const QString members = QStringLiteral("missing node, rest of name \"Hello\"");
    const QString result = QStringLiteral("Id= IDL:omg.org/CosNaming/NamingContext:1.0");
    struct Case {
        const char* what;
        std::function<void()> show;
        QString text;  // as given to the box
    };
    const Case cases[] = {
        {"Error", [&] { boxes.showError(1, source, description, members); },
         errorBoxText(1, source, description, members)},
        {"Result", [&] { boxes.showMessage(result); }, result},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QGuiApplication::clipboard()->clear();
        bool closedByEnter = false;
        whileShown(c.show, [&](QDialog& box) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
            auto* label = qobject_cast<QLabel*>(QApplication::focusWidget());
            ASSERT_NE(label, nullptr) << "the text has no focus";
            EXPECT_EQ(label->window(), &box);
            EXPECT_EQ(label->textInteractionFlags(),
                      Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

            QTest::keyClick(label, Qt::Key_A, Qt::ControlModifier);
            EXPECT_EQ(label->selectedText().replace(QChar::ParagraphSeparator, u'\n'),
                      label->text());
            QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
            EXPECT_EQ(QGuiApplication::clipboard()->text(), label->text());

            EXPECT_EQ(accessibleText(&box, QAccessible::Name), QString::fromUtf8(c.what));
            EXPECT_EQ(accessibleText(&box, QAccessible::Description), c.text);
            EXPECT_EQ(accessibleText(label, QAccessible::Name), c.text);

            QTest::keyClick(label, Qt::Key_Return);
            closedByEnter = !box.isVisible();
        });
        EXPECT_TRUE(closedByEnter);
    }
}

}  // namespace
