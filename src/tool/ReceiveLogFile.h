#pragma once

#include "Json.h"
#include "Lines.h"
#include "udp/UDPLogFormat.h"

#include <QFile>
#include <QString>

namespace quorvel {

// Calls perRecord(record, lineNumber) for each record of a receive-log file in order. Header
// and blank lines are skipped, malformed lines reported with their number. False when the
// file cannot be read.
template <class PerRecord>
bool forEachLogRecord(const QString &path, PerRecord perRecord)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printError(path + QStringLiteral(": ") + file.errorString());
        return false;
    }
    forEachLine(file, [&](const QString &text, int number) {
        if (UDPLogFormat::isComment(text))
            return;
        const auto record = UDPLogFormat::parseLine(text);
        if (!record) {
            printError(QStringLiteral("%1: line %2: %3").arg(path).arg(number).arg(record.error()));
            return;
        }
        perRecord(*record, number);
    });
    return true;
}

} // namespace quorvel
