#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// Reading the files the DXCC commands are given; each prints why a file cannot be read.

// The whole file, or standard input for "-".
std::optional<QByteArray> readInput(const QString &path);
// The file's bytes when they are UTF-8 text, as the DXCC window reads an ADIF file.
std::optional<QByteArray> readUtf8Bytes(const QString &path);
std::optional<QString> readUtf8Input(const QString &path);
// The lines of a text without surrounding blanks, empty ones left out.
QStringList nonEmptyLines(const QString &text);

} // namespace quorvel
