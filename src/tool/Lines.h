#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace quorvel {

// Calls perLine(text, number) for each line the device gives, numbered from 1, without its line
// ending (LF or CRLF), read as UTF-8.
template <class PerLine>
void forEachLine(QIODevice &device, PerLine perLine)
{
    int number = 0;
    while (!device.atEnd()) {
        QByteArray line = device.readLine();
        ++number;
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        perLine(QString::fromUtf8(line), number);
    }
}

} // namespace quorvel
