/*
 * Starts quorvel-tool as a child process and turns its output into values the tests can compare.
 * The runTool overloads run a command to its end, while readJsonLines, waitForJsonLine and
 * interrupt work on a process the caller started and still owns.
 */
#include "ToolRunner.h"

#include "support/EventLoop.h"

#include <QJsonDocument>
#include <QDeadlineTimer>
#include <QProcess>

#include <csignal>

namespace quorvel::test {

QList<QJsonObject> ToolResult::jsonLines() const
{
    QList<QJsonObject> lines;
    // The output ends in a newline, so split gives an empty last piece, which is dropped here.
    for (const QByteArray &line : out.split('\n'))
        if (!line.isEmpty())
            lines.append(QJsonDocument::fromJson(line).object());
    return lines;
}

ToolResult runTool(const QStringList &args, const QByteArray &input, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUORVEL_TOOL), args);
    process.write(input);
    // Closing the channel gives the tool end of file, without which a command that reads its input
    // to the end would keep waiting.
    process.closeWriteChannel();
    if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(30))) {
        process.kill();
        process.waitForFinished(5000);
    }
    // A tool killed after the 30 seconds did not exit normally and so reports -1, with the output
    // it had written until then.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

QByteArray lastErrorLine(const ToolResult &result)
{
    // Without trimmed the final newline would make the last piece empty. With no error output at
    // all, split still gives one empty piece, so last() has something to return.
    return result.err.trimmed().split('\n').last();
}

// Blocks in waitForFinished without running the event loop, so it does not suit a server living in
// this process.
ToolResult runTool(const QStringList &args, const QByteArray &input)
{
    QProcess process;
    process.start(QStringLiteral(QUORVEL_TOOL), args);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(30000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

QList<QJsonObject> readJsonLines(QProcess &tool, int count, std::chrono::milliseconds timeout)
{
    QList<QJsonObject> lines;
    const QDeadlineTimer deadline(timeout);
    while (lines.size() < count && !deadline.hasExpired()) {
        // Takes whole lines only and stops at count. A half-written line and any surplus lines
        // stay buffered in the process for the next call.
        while (tool.canReadLine() && lines.size() < count)
            lines.append(QJsonDocument::fromJson(tool.readLine()).object());
        if (lines.size() < count)
            tool.waitForReadyRead(50);
    }
    return lines;
}

QJsonObject waitForJsonLine(QProcess &tool, const std::function<bool(const QJsonObject &)> &condition,
                            std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    while (!deadline.hasExpired()) {
        // Lines that fail the condition are consumed and lost to later reads, while those after
        // the match stay buffered.
        while (tool.canReadLine()) {
            const QJsonObject line = QJsonDocument::fromJson(tool.readLine()).object();
            if (condition(line))
                return line;
        }
        tool.waitForReadyRead(100);
    }
    return {};
}

int interrupt(QProcess &tool)
{
    ::kill(pid_t(tool.processId()), SIGINT);
    // A tool still running after 10 seconds also gives -1 and is left to its owner to end.
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit)
        return -1;
    return tool.exitCode();
}

} // namespace quorvel::test
