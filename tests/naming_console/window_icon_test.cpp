// The window shows Quorvel's icon, not the toolkit's generic one: the
// icon theme's "quorvel" where it is installed, else the one built into
// the program, which is the packaged icon rendered.
#include "tests/console_support/console_fixture.hpp"

#include "naming/console/console_application.hpp"
#include "naming/console/frm_quorvel.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QIcon>
#include <QImage>

using namespace quorvel::naming::console;
using namespace quorvel::test;

namespace {

QImage imageOf(const QIcon& icon, int size) {
    return icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(WindowIcon, QuorvelsOwn) {
    ConsoleWindow console;
    frmQuorvel& window = console.open();
    // The application sets it once its event loop runs, after the window
    // has been mapped.
    QCoreApplication::processEvents();
    const QIcon icon = window.windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(imageOf(icon, 48), imageOf(consoleIcon(), 48));
    if (QIcon::hasThemeIcon(QStringLiteral("quorvel"))) {
        EXPECT_EQ(icon.name(), QStringLiteral("quorvel"));
    } else {
        const QIcon builtIn(QStringLiteral(":/quorvel/quorvel.png"));
        ASSERT_FALSE(imageOf(builtIn, 128).isNull()) << "no icon built into the program";
        EXPECT_EQ(imageOf(icon, 128), imageOf(builtIn, 128));
    }
}

// Rendered from the packaged SVG: not blank, and in the icon's colours
// (its dark blue ground at the centre's left, clear of the tree).
TEST(WindowIcon, BuiltInIconIsThePackagedOne) {
    const QImage builtIn(QStringLiteral(":/quorvel/quorvel.png"));
    ASSERT_FALSE(builtIn.isNull());
    EXPECT_EQ(builtIn.size(), QSize(128, 128));
    EXPECT_EQ(builtIn.pixelColor(12, 64).name(), QStringLiteral("#1f4e79"));
    EXPECT_EQ(builtIn.pixelColor(0, 0).alpha(), 0);  // the rounded corner
}

}  // namespace
