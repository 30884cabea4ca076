// Quorvel: a test console for CORBA Naming Services. One window; closing it
// ends the program.
#include "console_application.hpp"
#include "console_dialogs.hpp"
#include "frm_quorvel.hpp"

#include <QMessageBox>

#include <exception>
#include <iostream>
#include <memory>

int main(int argc, char* argv[]) {
    ConsoleApplication app(argc, argv);

    auto dialogs = std::make_shared<QtConsoleDialogs>();
    std::unique_ptr<frmQuorvel> window;
    try {
        window = std::make_unique<frmQuorvel>(QCoreApplication::applicationDirPath(), dialogs);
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
