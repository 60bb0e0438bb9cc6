#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <chrono>
#include <functional>

class QProcess;
class QProcessEnvironment;

namespace quorvel::test {

struct ToolResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    // Each line of standard output read as a JSON object (an empty object for a line that is not one).
    QList<QJsonObject> jsonLines() const;
};

// Runs quorvel-tool with the arguments and the given standard input, and waits for it.
ToolResult runTool(const QStringList &args, const QByteArray &input = {});
// The same with the given environment, running this process's event loop meanwhile so that
// servers of the test (such as the Wavelog double) answer the tool.
ToolResult runTool(const QStringList &args, const QByteArray &input, const QProcessEnvironment &environment);
// The last line the tool wrote to standard error: its error message after any log lines.
QByteArray lastErrorLine(const ToolResult &result);

// The next count JSON lines a running tool prints (fewer on time-out).
QList<QJsonObject> readJsonLines(QProcess &tool, int count, std::chrono::milliseconds timeout = std::chrono::seconds(20));
// Reads the JSON lines a running tool prints until one satisfies the condition, and gives it;
// an empty object when none does within the time-out.
QJsonObject waitForJsonLine(QProcess &tool, const std::function<bool(const QJsonObject &)> &condition,
                            std::chrono::milliseconds timeout = std::chrono::seconds(20));
// Ctrl-C, then waits for the tool to end; its exit code, or -1 when it did not end normally.
int interrupt(QProcess &tool);

} // namespace quorvel::test
