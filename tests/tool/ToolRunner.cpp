#include "ToolRunner.h"

#include <QJsonDocument>
#include <QProcess>

namespace quorvel::test {

QList<QJsonObject> ToolResult::jsonLines() const
{
    QList<QJsonObject> lines;
    for (const QByteArray &line : out.split('\n'))
        if (!line.isEmpty())
            lines.append(QJsonDocument::fromJson(line).object());
    return lines;
}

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

} // namespace quorvel::test
