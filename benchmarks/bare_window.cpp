// The reference of the start benchmark: a bare Qt Widgets window, as large as the program's.
#include "core/platform/first_frame.h"
#include <QApplication>
#include <QScreen>
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    const QSize available = QGuiApplication::primaryScreen()->availableSize();
    window.resize(available.width() * 4 / 5, available.height() * 4 / 5);
    window.show();
    FirstFrame stamp(window);
    return app.exec();
}
