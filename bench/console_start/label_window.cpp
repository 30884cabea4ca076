// The cost of showing any text: a bare Qt Widgets window holding one label
// in the default font, so that loading the font configuration and a face
// is paid as by every window that shows text. Shows it and runs until ended.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(540, 615);
    QLabel label(QStringLiteral("Hostname:"), &window);
    label.move(8, 8);
    window.show();
    return app.exec();
}
