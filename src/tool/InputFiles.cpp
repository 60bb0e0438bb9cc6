/*
 * Reads command input in steps that build on each other: raw bytes, bytes checked as UTF-8,
 * decoded text, and finally its lines.
 */
#include "InputFiles.h"

#include "Json.h"
#include "radio/TextRules.h"

#include <QFile>

namespace quorvel {

using namespace Qt::Literals::StringLiterals;

std::optional<QByteArray> readInput(const QString &path)
{
    QFile file;
    // setFileName() must run before open(), which the comma guarantees; its right side supplies
    // the result.
    const bool opened = path == u"-" ? file.open(stdin, QIODevice::ReadOnly)
                                     : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        printError(path + u": "_s + file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

std::optional<QByteArray> readUtf8Bytes(const QString &path)
{
    auto bytes = readInput(path);
    // Checked before decoding, because fromUtf8() would replace bad bytes without a word.
    if (bytes && !QByteArrayView(*bytes).isValidUtf8()) {
        printError(path + u": not UTF-8 text"_s);
        return std::nullopt;
    }
    return bytes;
}

std::optional<QString> readUtf8Input(const QString &path)
{
    const auto bytes = readUtf8Bytes(path);
    return bytes ? std::optional(QString::fromUtf8(*bytes)) : std::nullopt;
}

QStringList nonEmptyLines(const QString &text)
{
    QStringList lines;
    // The pieces are views into text; toString() copies those that are kept.
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = trimmedView(line);
        if (!line.isEmpty())
            lines.append(line.toString());
    }
    return lines;
}

} // namespace quorvel
