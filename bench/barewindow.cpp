// The reference for the shell's start-up, memory and idle figures: a bare
// Qt Widgets window of the car screen's size, started the way the shell is,
// with nothing in it.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setFixedSize(640, 480);
    window.show();
    return app.exec();
}
