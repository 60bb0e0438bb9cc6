#include "MainWindow.h"

#include "common/UIStrings.h"

namespace quorvel {

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(UIStrings::text(QStringLiteral("Quorvel – direkt aus deinem Empfang")));
    resize(1100, 650);
    setMinimumSize(1020, 500);
}

} // namespace quorvel
