// What a screen reader reads of the window (through Qt's accessibility
// interfaces, which AT-SPI serves): every field and button a name of its
// own, and its group's title as its description.
#include "tests/console_support/console_fixture.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>

#include <QAccessible>
#include <QGroupBox>
#include <QSet>

using namespace quorvel::test;

namespace {

class ScreenReader : public ::testing::Test {
protected:
    void SetUp() override { console.open(); }
    ConsoleWindow console;
};

TEST_F(ScreenReader, EachFieldIsNamedForWhatItHolds) {
    struct Case {
        const char* field;
        const char* name;
        const char* group;
    };
    const Case cases[] = {
        {"txtNameServiceHost", "Host name", "Frame1"},
        {"txtNameServicePort", "Port", "Frame1"},
        {"txtNameServiceVersion", "IIOP version", "Frame1"},
        {"txtNC1id", "Name component 1 id", "frNameComponents"},
        {"txtNC1kind", "Name component 1 kind", "frNameComponents"},
        {"txtNC2id", "Name component 2 id", "frNameComponents"},
        {"txtNC2kind", "Name component 2 kind", "frNameComponents"},
        {"txtNC3id", "Name component 3 id", "frNameComponents"},
        {"txtNC3kind", "Name component 3 kind", "frNameComponents"},
        {"txtString", "String name", "Frame4"},
        {"txtURL", "Object URL", "Frame3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        QLineEdit* field = console.field(c.field);
        EXPECT_EQ(accessibleText(field, QAccessible::Name), QString::fromUtf8(c.name));
        const auto* group = console.window().findChild<QGroupBox*>(QString::fromUtf8(c.group));
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(accessibleText(field, QAccessible::Description), group->title());
    }
    EXPECT_EQ(console.window().findChildren<QLineEdit*>().size(), qsizetype(std::size(cases)));
}

// Buttons and the TLS box read as their captions, each in its group.
TEST_F(ScreenReader, EachButtonReadsAsItsCaptionInItsGroup) {
    for (QAbstractButton* button : console.window().findChildren<QAbstractButton*>()) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_EQ(accessibleText(button, QAccessible::Name), button->text());
        const auto* group = qobject_cast<const QGroupBox*>(button->parentWidget());
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(accessibleText(button, QAccessible::Description), group->title());
    }
}

// No two fields or buttons read the same: what the window had before,
// each group's title for all its fields.
TEST_F(ScreenReader, NoTwoControlsReadTheSame) {
    QSet<QString> names;
    qsizetype controls = 0;
    for (QWidget* widget : console.window().findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(widget) == nullptr &&
            qobject_cast<QAbstractButton*>(widget) == nullptr) {
            continue;
        }
        ++controls;
        names.insert(accessibleText(widget, QAccessible::Name));
    }
    EXPECT_EQ(names.size(), controls);
}

// The label before a field of its own is that field's label for a screen
// reader (Qt's buddy relation), its text unchanged.
TEST_F(ScreenReader, FieldsAreLabelledByTheLabelBeforeThem) {
    const std::pair<const char*, const char*> cases[] = {
        {"txtNameServiceHost", "Hostname:"},
        {"txtNameServicePort", "Port:"},
        {"txtNameServiceVersion", "IIOP-Version:"},
        {"txtString", "string:"},
        {"txtURL", "URL:"},
    };
    for (const auto& [field, text] : cases) {
        SCOPED_TRACE(field);
        QAccessibleInterface* accessible =
            QAccessible::queryAccessibleInterface(console.field(field));
        ASSERT_NE(accessible, nullptr);
        // Qt counts the group box among a field's labels too.
        QStringList labels;
        for (const auto& [label, relation] : accessible->relations(QAccessible::Label)) {
            labels << label->text(QAccessible::Name);
        }
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << labels.join(u'|').toStdString();
    }
}

}  // namespace
