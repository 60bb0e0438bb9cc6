#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// A plain-text table for a terminal: fixed-width columns separated by a blank, the header
// in bold, each row in the colour of its kind. When the terminal is narrower than the table,
// whole columns are dropped from the right, then any line still too long is cut.
struct TableColumn {
    QString title;
    qsizetype width; // the cells are padded to this; the last column shown is not padded
};

enum class TableColour { none, gray, green, red };

struct TableRow {
    QStringList cells;
    TableColour colour = TableColour::none;
};

// width: the terminal's columns; none for no limit. colour: whether escape sequences may be
// written (a terminal that wants colour).
QString formatTable(const QList<TableColumn> &columns, const QList<TableRow> &rows, std::optional<qsizetype> width,
                    bool colour);

// What the process's standard output is: a terminal's width and whether colour is wanted
// (a terminal, and NO_COLOR not set).
struct OutputTerminal {
    std::optional<qsizetype> width;
    bool colour = false;

    static OutputTerminal ofStandardOutput();
};

} // namespace quorvel
