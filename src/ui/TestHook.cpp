/*
 * Reports what the running program shows: each refresh of the match table leads to writeState, and
 * the main window's first paint is caught by an event filter. Environment variables read once in
 * the constructor choose the outputs, and an empty file name turns its output off. The screenshot
 * and first-paint names are cleared after use, so each of these is tried once, while the state
 * file is replaced at every refresh.
 */
#include "TestHook.h"

#include "Desktop.h"
#include "MainWindow.h"
#include "app/App.h"
#include "feed/FeedState.h"

#include <QDateTime>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace quorvel {

TestHook::TestHook(App &app, Desktop &desktop, QObject *parent)
    : QObject(parent), m_app(app), m_desktop(desktop), m_stateFile(qEnvironmentVariable("QUORVEL_TEST_STATE")),
      m_screenshotFile(qEnvironmentVariable("QUORVEL_TEST_SCREENSHOT")),
      m_firstPaintFile(qEnvironmentVariable("QUORVEL_TEST_FIRST_PAINT"))
{
    bool valid = false;
    // An unset or non-numeric variable leaves valid false, and the default of one row stands.
    if (const int rows = qEnvironmentVariableIntValue("QUORVEL_TEST_SCREENSHOT_ROWS", &valid); valid)
        m_screenshotRows = rows;
    connect(&m_app.table(), &MatchTable::refreshed, this, &TestHook::writeState);
    if (!m_firstPaintFile.isEmpty())
        m_desktop.mainWindow().installEventFilter(this);
}

bool TestHook::eventFilter(QObject *watched, QEvent *event)
{
    // A filter sees the event before the window handles it, so the time noted is the start of the
    // first paint. The event is passed on afterwards and the window paints as usual.
    if (event->type() == QEvent::Paint && watched == &m_desktop.mainWindow() && !m_firstPaintFile.isEmpty()) {
        QSaveFile file(m_firstPaintFile);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QByteArray::number(QDateTime::currentMSecsSinceEpoch()));
            file.commit();
        }
        m_firstPaintFile.clear();
    }
    return QObject::eventFilter(watched, event);
}

void TestHook::writeState()
{
    if (!m_screenshotFile.isEmpty() && m_app.table().rows().size() >= m_screenshotRows) {
        m_desktop.mainWindow().grab().save(m_screenshotFile, "PNG");
        m_screenshotFile.clear();
    }
    if (m_stateFile.isEmpty())
        return;
    QJsonArray rows;
    for (const MatchRow &row : m_app.table().rows())
        rows.append(QJsonObject{{QStringLiteral("call"), row.key.call},
                                {QStringLiteral("band"), row.key.band},
                                {QStringLiteral("mode"), row.key.mode},
                                {QStringLiteral("style"), MatchRowTexts::style(row.style)},
                                {QStringLiteral("you"), MatchRowTexts::you(row)},
                                {QStringLiteral("them"), MatchRowTexts::them(row)}});
    const QJsonObject state{{QStringLiteral("rows"), rows},
                            {QStringLiteral("local"), m_app.reception().status().shown()},
                            {QStringLiteral("net"), feedStateText(m_app.feed().state())},
                            {QStringLiteral("count"), m_app.table().countLine().shown()},
                            {QStringLiteral("windowTitle"), m_desktop.mainWindow().windowTitle()}};
    // QSaveFile writes beside the target and puts the result in its place on commit, so a test
    // polling this path reads a whole document, the old one or the new.
    QSaveFile file(m_stateFile);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(state).toJson(QJsonDocument::Compact));
        file.commit();
    }
}

} // namespace quorvel
