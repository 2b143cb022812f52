// The yardstick of the start-up figure (bench/startup.sh): a bare Qt Widgets window of the main
// window's size and place that shows nothing but its background.

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(656, 470);
    window.move(50, 50);
    window.show();
    return QApplication::exec();
}
