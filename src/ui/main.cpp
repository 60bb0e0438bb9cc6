#include "Desktop.h"
#include "app/App.h"
#include "app/AppEnvironment.h"
#include "common/BuildVersion.h"
#include "common/Preferences.h"
#include "common/PreferencesLock.h"
#include "common/QuitOnSignal.h"
#include "common/UIStrings.h"
#ifdef QUORVEL_TEST_HOOKS
#include "TestHook.h"
#endif

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>

#include <cstdio>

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

    QCommandLineParser options;
    options.setApplicationDescription(
        QStringLiteral("Which of the stations you decode right now can also hear you? FT8/FT4 companion."));
    options.addHelpOption();
    const QCommandLineOption preferencesOption(
        QStringLiteral("preferences"), QStringLiteral("Use this preferences file (one per station or contest)."),
        QStringLiteral("FILE"));
    const QCommandLineOption startOption(QStringLiteral("start"),
                                         QStringLiteral("Press Start once the window is shown."));
    options.addOption(preferencesOption);
    options.addOption(startOption);
    options.process(application);

    const QString preferencesFile = options.isSet(preferencesOption) ? options.value(preferencesOption)
                                                                     : quorvel::Preferences::standardFile();
    // One program per preferences file: a second one would write its values over the first's.
    quorvel::Bilingual refusal;
    const auto lock = quorvel::PreferencesLock::acquire(preferencesFile, &refusal);
    if (!lock) {
        const QString both = refusal.de + u'\n' + refusal.en;
        std::fprintf(stderr, "quorvel: %s\n", both.toUtf8().constData());
        const QString platform = QGuiApplication::platformName();
        if (platform != u"offscreen" && platform != u"minimal")
            QMessageBox::critical(nullptr, QStringLiteral("Quorvel"), both);
        return 1;
    }
    quorvel::Preferences preferences(preferencesFile);
    quorvel::UIStrings::attach(&preferences);

    quorvel::App app(preferences, quorvel::AppEnvironment::fromPreferences(preferences));
    quorvel::Desktop desktop(app, preferences);
#ifdef QUORVEL_TEST_HOOKS
    const quorvel::TestHook testHook(app, desktop);
#endif
    // A desktop session ending or a terminal's Ctrl-C ends the program as the quit command does.
    const quorvel::QuitOnSignal quitOnSignal;
    desktop.launch(options.isSet(startOption));
    const int status = application.exec();
    desktop.terminate();
    return status;
}
