#pragma once

#include "radio/Expected.h"
#include "radio/Time.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace quorvel {

// The daily receive log's file format. One UTF-8 file per UTC day, named
// Quorvel-UDP-yyyy-MM-dd.txt after each record's own reception day; the two header lines are
// written only by whoever creates the file. Each record is one line of four tab-separated
// fields:
//   reception time   2024-03-09 17:05:42.318 UTC
//   source           the sender as address:port
//   summary          what the system made of the datagram
//   datagram         "BASE64=" and the whole datagram in standard Base64 with padding
// Line feeds, carriage returns and tabs in source and summary become blanks, so a record
// always stays one line of exactly four fields.
namespace UDPLogFormat {

extern const QByteArray kHeader; // both header lines, each ended by a line feed

QString fileName(Timestamp received);
QString timeText(Timestamp received);
QString cleanField(QString text);
// The record's line, ended by a line feed, as UTF-8.
QByteArray line(QByteArrayView datagram, const QString &source, const QString &summary, Timestamp received);

struct Record {
    Timestamp received;
    QString source;
    QString summary;
    QByteArray datagram;
};

// A header line or an empty line: no record, and no error either.
bool isComment(QStringView line);
// One record line without its line ending; otherwise why it is not one.
Expected<Record, QString> parseLine(QStringView line);
// "2024-03-09 17:05:42.318 UTC" and nothing else.
std::optional<Timestamp> parseTime(QStringView text);

} // namespace UDPLogFormat

} // namespace quorvel
