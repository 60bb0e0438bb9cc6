#include "MainWindow.h"

#include "common/Preferences.h"
#include "common/UIStrings.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setOrganizationDomain(QStringLiteral("quorvel.org"));
    QApplication::setDesktopFileName(QStringLiteral("org.quorvel.Quorvel"));
    QApplication::setQuitOnLastWindowClosed(true);

    quorvel::Preferences preferences(quorvel::Preferences::standardFile());
    quorvel::UIStrings::attach(&preferences);

    quorvel::MainWindow window;
    window.show();
    return application.exec();
}
