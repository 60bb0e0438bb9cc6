#include "MainWindow.h"

#include "common/BuildVersion.h"
#include "common/Preferences.h"
#include "common/UIStrings.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    if (quorvel::BuildVersion::printIfAsked("quorvel", argc, argv))
        return 0;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationVersion(quorvel::BuildVersion::number());
    QApplication::setOrganizationDomain(QStringLiteral("quorvel.org"));
    QApplication::setDesktopFileName(QStringLiteral("org.quorvel.Quorvel"));
    QApplication::setQuitOnLastWindowClosed(true);

    quorvel::Preferences preferences(quorvel::Preferences::standardFile());
    quorvel::UIStrings::attach(&preferences);

    quorvel::MainWindow window;
    window.show();
    return application.exec();
}
