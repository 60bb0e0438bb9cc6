#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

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

} // namespace quorvel::test
