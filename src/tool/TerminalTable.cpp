/*
 * Lays out a text table and finds out what standard output can display. ofStandardOutput() yields
 * a width and a colour flag, which a caller hands to formatTable; without a width all columns are
 * shown and nothing is cut. The columns are chosen once, and titles and rows then go through the
 * same helper, so they line up.
 */
#include "TerminalTable.h"

#include <QtGlobal>

#include <sys/ioctl.h>
#include <unistd.h>

namespace quorvel {

using namespace Qt::Literals::StringLiterals;

namespace {

QString colourStart(TableColour colour)
{
    switch (colour) {
    case TableColour::gray:
        return u"\x1b[2m"_s;
    case TableColour::green:
        return u"\x1b[32m"_s;
    case TableColour::red:
        return u"\x1b[31m"_s;
    case TableColour::none:
        break;
    }
    return {};
}

const QString kReset = u"\x1b[0m"_s;
const QString kBold = u"\x1b[1m"_s;

} // namespace

QString formatTable(const QList<TableColumn> &columns, const QList<TableRow> &rows, std::optional<qsizetype> width,
                    bool colour)
{
    // The columns that fit: the first always, each further one while its padded width does.
    qsizetype shown = columns.isEmpty() ? 0 : 1;
    qsizetype used = columns.isEmpty() ? 0 : columns.first().width;
    // The 1 is the space between columns. With widths 12, 6, 5 and a limit of 20, the second
    // column brings the total to 19 and the third would need 25, so two are shown. The search
    // stops there, even if a later column is narrower.
    while (shown < columns.size() && (!width || used + 1 + columns[shown].width <= *width)) {
        used += 1 + columns[shown].width;
        ++shown;
    }
    auto line = [&](const QStringList &cells) {
        QString text;
        for (qsizetype i = 0; i < shown; ++i) {
            // value() gives an empty text for a row with too few cells. A cell longer than its
            // column is not cut and pushes the rest to the right.
            const QString cell = cells.value(i);
            text += i + 1 < shown ? cell.leftJustified(columns[i].width) + u' ' : cell;
        }
        while (text.endsWith(u' '))
            text.chop(1);
        // Escape sequences are added outside this helper, so they neither count towards the width
        // nor get cut.
        if (width && text.size() > *width)
            text.truncate(*width);
        return text;
    };

    QStringList titles;
    for (const TableColumn &column : columns)
        titles += column.title;
    QString out = colour ? kBold + line(titles) + kReset + u'\n' : line(titles) + u'\n';
    for (const TableRow &row : rows) {
        const QString start = colour ? colourStart(row.colour) : QString();
        out += start.isEmpty() ? line(row.cells) + u'\n' : start + line(row.cells) + kReset + u'\n';
    }
    return out;
}

OutputTerminal OutputTerminal::ofStandardOutput()
{
    OutputTerminal terminal;
    if (!::isatty(STDOUT_FILENO))
        return terminal;
    // Any non-empty NO_COLOR turns colour off, even "0".
    terminal.colour = qEnvironmentVariableIsEmpty("NO_COLOR");
    winsize size = {};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        terminal.width = size.ws_col;
    } else {
        // COLUMNS is the fallback when the terminal does not report a size; if that is no positive
        // number either, the width stays unset.
        bool numeric = false;
        const int columns = qEnvironmentVariableIntValue("COLUMNS", &numeric);
        if (numeric && columns > 0)
            terminal.width = columns;
    }
    return terminal;
}

} // namespace quorvel
