/*
 * Compares the complete text formatTable returns with expected text, using one small table that
 * both tests share. The first test steps through terminal widths with colour off, the second looks
 * at the escape codes with colour on.
 */
#include "TerminalTable.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Columns are joined by one space, so the fourth starts after 8 + 1 + 5 + 1 + 10 + 1 = 26
// characters.
const QList<TableColumn> kColumns{{"CALL", 8}, {"BAND", 5}, {"YOU", 10}, {"ENTITY", 6}};
const QList<TableRow> kRows{{{"K1ABC", "20m", "-11 dB", "United States"}, TableColour::red},
                            {{"DL1XYZ", "40m", "", "Germany"}, TableColour::none}};

} // namespace

TEST(TerminalTable, DropsWholeColumnsFromTheRightToFitTheWidth)
{
    struct Case {
        const char *name;
        std::optional<qsizetype> width;
        QString expected;
    };
    // Three columns need 8 + 1 + 5 + 1 + 10 = 25 characters, so 25 keeps YOU and 24 drops it
    // whole. At 32 ENTITY has exactly its declared 6 after the first 26, and Germany becomes
    // German. Lines carry no trailing spaces, even where the last cell is empty.
    const Case cases[] = {
        {"no terminal: every column, the last unpadded", std::nullopt,
         "CALL     BAND  YOU        ENTITY\n"
         "K1ABC    20m   -11 dB     United States\n"
         "DL1XYZ   40m              Germany\n"},
        {"room for three columns", 25,
         "CALL     BAND  YOU\n"
         "K1ABC    20m   -11 dB\n"
         "DL1XYZ   40m\n"},
        {"one short of the third", 24,
         "CALL     BAND\n"
         "K1ABC    20m\n"
         "DL1XYZ   40m\n"},
        {"the last column cut at the edge", 32,
         "CALL     BAND  YOU        ENTITY\n"
         "K1ABC    20m   -11 dB     United\n"
         "DL1XYZ   40m              German\n"},
        {"narrower than the first column", 4,
         "CALL\n"
         "K1AB\n"
         "DL1X\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatTable(kColumns, kRows, c.width, false).toStdString(), c.expected.toStdString());
    }
}

TEST(TerminalTable, ColoursTheHeaderAndEachRowByItsKindOnlyWhenAsked)
{
    const QString coloured = formatTable(kColumns, kRows, 25, true);
    // The reset comes before the newline, so no colour runs into the next line. A row of kind none
    // gets no codes at all, not even a reset.
    EXPECT_EQ(coloured.toStdString(), "\x1b[1mCALL     BAND  YOU\x1b[0m\n"
                                      "\x1b[31mK1ABC    20m   -11 dB\x1b[0m\n"
                                      "DL1XYZ   40m\n");
    const QList<TableRow> kinds{{{"A"}, TableColour::gray}, {{"B"}, TableColour::green}};
    EXPECT_EQ(formatTable({{"C", 1}}, kinds, std::nullopt, true).toStdString(),
              "\x1b[1mC\x1b[0m\n\x1b[2mA\x1b[0m\n\x1b[32mB\x1b[0m\n");
    // The rows added here have one cell for four columns, so short rows must be accepted too.
    EXPECT_FALSE(formatTable(kColumns, kRows + kinds, std::nullopt, false).contains(u'\x1b'));
}
