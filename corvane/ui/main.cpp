#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Untitled - Corvane");
    window.resize(1120, 560);
    window.show();
    return app.exec();
}
