// Quorvel: a test console for CORBA Naming Services. One window; closing it
// ends the program.
#include "naming/console/console_application.hpp"
#include "naming/console/console_dialogs.hpp"
#include "naming/console/console_file_locations.hpp"
#include "naming/console/frm_quorvel.hpp"

#include "naming/version/quorvel_version.hpp"

#include <QFile>
#include <QMessageBox>

#include <exception>
#include <iostream>
#include <memory>
#include <string_view>

int main(int argc, char* argv[]) {
    using namespace quorvel::naming::console;
    // Answered before Qt starts, so that no display is needed.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--version") {
            std::cout << "quorvel " << quorvel::kQuorvelVersion << std::endl;
            return 0;
        }
        if (argument == "--help" || argument == "-h") {
            std::cout << "Usage: quorvel [--version] [--help]\n"
                         "Quorvel, a test console for CORBA Naming Services: one window, "
                         "\"NameService Test\".\nSee quorvel(1) for its settings and log files."
                      << std::endl;
            return 0;
        }
    }
    ConsoleApplication app(argc, argv);
    const ConsoleFileLocations files = consoleFileLocations(
        consoleFileFacts(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString()));
    makeConsoleFolders(files);

    auto dialogs = std::make_shared<QtConsoleDialogs>();
    std::unique_ptr<frmQuorvel> window;
    try {
        window = std::make_unique<frmQuorvel>(files, dialogs);
    } catch (const std::exception& error) {
        // The log or the ORB did not start: nothing the window can work without.
        std::cerr << "Quorvel: unhandled error at start-up: " << error.what() << std::endl;
        QMessageBox::critical(nullptr, QStringLiteral("Quorvel"),
                              QStringLiteral("Unhandled error at start-up:\n") +
                                  QString::fromStdString(error.what()));
        return 1;
    }
    dialogs->setParent(window.get());
    window->show();
    return app.exec();
}
