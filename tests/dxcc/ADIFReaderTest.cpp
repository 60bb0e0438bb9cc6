/*
 * Tests the ADIF reader on short byte strings. readADIFRecords walks the tags, takes as many bytes
 * as a field's length says and calls back at each EOR; it returns the number of records or a
 * ParseError. Records go out while the text is being read, so those before a malformation are
 * delivered even when the result is an error. Another form takes a filter of field names, and the
 * last test uses the full reader as the measure for it.
 */
#include "dxcc/ADIFReader.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::Literals::StringLiterals;

namespace {

using Fields = QMap<QString, QString>;

// count stays -1 unless the read succeeds, so a failed read cannot pass for one that found 0
// records.
struct ReadResult {
    QList<Fields> records;
    std::optional<ParseError> error;
    qsizetype count = -1;
};

ReadResult readAll(QByteArrayView text)
{
    ReadResult result;
    const auto read = readADIFRecords(text, [&](const ADIFRecord &record) { result.records.append(record.fields()); });
    if (read)
        result.count = *read;
    else
        result.error = read.error();
    return result;
}

} // namespace

TEST(ADIFReader, ReadsRecordsByByteLength)
{
    struct Case {
        const char *name;
        QByteArray text;
        QList<Fields> records;
    };
    const QByteArray juergen = "J\xC3\xBCrgen"; // 7 bytes in UTF-8
    // Lengths count raw bytes before decoding: in the 7 bytes of Jürgen a length of 6 leaves the n
    // as stray text, and a length of 2 cuts the ü in half, which decodes to U+FFFD. An EOH with
    // length 1 takes no byte, or it would swallow the bracket that opens the next CALL. The
    // literal with \xFF is split before the B because B would otherwise be read as a further hex
    // digit.
    const Case cases[] = {
        {"names and values upper-cased", "<call:6>dl1abc<band:3>20M<eor>", {{{"CALL", "DL1ABC"}, {"BAND", "20M"}}}},
        {"EOH clears the header", "<PROGRAMID:4>TEST<EOH><CALL:5>K1ABC<EOR>", {{{"CALL", "K1ABC"}}}},
        {"without EOH the header joins the first record", "<PROGRAMID:4>TEST<CALL:5>K1ABC<EOR>",
         {{{"PROGRAMID", "TEST"}, {"CALL", "K1ABC"}}}},
        {"header text and line breaks skipped", "Log of K1ABC\r\n<adif_ver:5>3.1.4 <eoh>\r\n<CALL:5>K1ABC <eor>\r\n",
         {{{"CALL", "K1ABC"}}}},
        {"length counts bytes", "<NAME:7>" + juergen + "<EOR>", {{{"NAME", "JÜRGEN"}}}},
        {"short length leaves stray text", "<NAME:6>" + juergen + "<EOR>", {{{"NAME", "JÜRGE"}}}},
        {"length cutting a character", "<NAME:2>" + juergen + "<EOR>", {{{"NAME", "J\uFFFD"}}}},
        {"type ignored", "<CALL:5:S>K1ABC<EOR>", {{{"CALL", "K1ABC"}}}},
        {"type and more ignored", "<CALL:5:S:X>K1ABC<EOR>", {{{"CALL", "K1ABC"}}}},
        {"signed lengths", "<CALL:+5>K1ABC<NOTE:-0><EOR>", {{{"CALL", "K1ABC"}, {"NOTE", ""}}}},
        {"value trimmed", "<CALL:9> k1abc\r\n\t<EOR>", {{{"CALL", "K1ABC"}}}},
        {"value with tag characters", "<COMMENT:7>a<b>c>d<EOR>", {{{"COMMENT", "A<B>C>D"}}}},
        {"later field replaces earlier", "<CALL:5>K1ABC<CALL:4>W1AW<EOR>", {{{"CALL", "W1AW"}}}},
        {"EOR and EOH with length and in any case", "<CALL:4>W1AW<eOr:0><EOH:1:X><CALL:4>K1AB<Eor>",
         {{{"CALL", "W1AW"}}, {{"CALL", "K1AB"}}}},
        {"empty record", "<EOR>", {{}}},
        {"fields after the last EOR dropped", "<CALL:5>K1ABC<EOR><CALL:4>W1AW", {{{"CALL", "K1ABC"}}}},
        {"text ending without EOR", "<CALL:5>K1ABC", {}},
        {"empty text", "", {}},
        {"invalid UTF-8 in a value", "<NAME:3>A\xFF" "B<EOR>", {{{"NAME", "A\uFFFDB"}}}},
        {"non-ASCII name is another field", "<C\xC3\x84LL:1>x<EOR>", {{{"CÄLL", "X"}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult result = readAll(c.text);
        EXPECT_FALSE(result.error);
        EXPECT_EQ(result.records, c.records);
        // A trailing record without EOR is neither counted nor an error, so count and list agree.
        EXPECT_EQ(result.count, c.records.size());
    }
}

TEST(ADIFReader, StopsAtTheFirstMalformationAfterDeliveringEarlierRecords)
{
    struct Case {
        const char *name;
        QByteArray malformed;
    };
    // In the first case 10 bytes follow the tag, five of K1ABC and five of the EOR tag, so 11 is
    // one too many. Each text has its malformation in its first tag, so no record comes out of it.
    const Case cases[] = {
        {"length past the end", "<CALL:11>K1ABC<EOR>"},
        {"tag without length", "<CALL>K1ABC<EOR>"},
        {"empty tag", "<>"},
        {"application tag without length", "<APP_X>"},
        {"empty length", "<CALL:>K1ABC<EOR>"},
        {"sign without digits", "<CALL:+>K1ABC<EOR>"},
        {"letters in the length", "<CALL:5x>K1ABC<EOR>"},
        {"blank in the length", "<CALL: 5>K1ABC<EOR>"},
        {"negative length", "<CALL:-1>K1ABC<EOR>"},
        {"length beyond any integer", "<CALL:99999999999999999999999>K1ABC<EOR>"},
        {"unterminated tag", "<CALL:5"},
        {"open bracket as the last byte", "<"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readAll(c.malformed).error, ParseError::Short);
        const ReadResult afterTwo = readAll("<CALL:5>K1ABC<EOR>\n<CALL:4>W1AW<EOR>\n" + c.malformed);
        EXPECT_EQ(afterTwo.error, ParseError::Short);
        EXPECT_EQ(afterTwo.records, (QList<Fields>{{{"CALL", "K1ABC"}}, {{"CALL", "W1AW"}}}));
    }
}

TEST(ADIFRecord, FindsFieldsByNameWithoutRegardToCase)
{
    int seen = 0;
    const auto read = readADIFRecords(u"<Call:5>k1abc<BAND:3>20m<call:4>w1aw<EOR>"_s, [&](const ADIFRecord &record) {
        // Counted because the checks in this callback would go unnoticed if it never ran.
        ++seen;
        // The later call field replaces Call although the case differs, as names are compared
        // without it.
        EXPECT_EQ(record.value(u"CALL"), u"W1AW"_s);
        EXPECT_EQ(record.value(u"BAND"), u"20M"_s);
        EXPECT_TRUE(record.contains(u"BAND"));
        EXPECT_EQ(record.value(u"MODE"), std::nullopt);
        EXPECT_FALSE(record.isEmpty());
    });
    EXPECT_EQ(read.ok() ? *read : -1, 1);
    EXPECT_EQ(seen, 1);

    // The length 7 fits the UTF-8 form; the name has just 6 UTF-16 units, and counting those would
    // run the value into the next tag.
    const QString juergen = u"<NAME:7>Jürgen<EOR>"_s; // text is read as its UTF-8 bytes
    std::optional<QString> name;
    const auto one = readADIFRecords(juergen, [&](const ADIFRecord &record) { name = record.value(u"NAME"); });
    EXPECT_EQ(one.ok() ? *one : -1, 1);
    EXPECT_EQ(name, u"JÜRGEN"_s);
}

TEST(ADIFReader, ThroughAFilterKeepsTheNamedFieldsAsTheFullReaderReadsThem)
{
    // The filter and names must list the same fields in the same order, because the index n stands
    // for the field in both.
    const ADIFFieldFilter filter{QLatin1StringView("CALL"), QLatin1StringView("QSL_RCVD"),
                                 QLatin1StringView("GRIDSQUARE"), QLatin1StringView("LOTW_QSL_RCVD")};
    const QStringList names{u"CALL"_s, u"QSL_RCVD"_s, u"GRIDSQUARE"_s, u"LOTW_QSL_RCVD"_s};
    const QByteArray juergen = "J\xC3\xBCrgen";
    // Malformed documents belong here too: the overlong NAME is not in the filter and still has to
    // end the read with an error. STATION_CALLSIGN and MY_GRIDSQUARE contain filtered names
    // without being them, so a match on part of a name would show up.
    const QByteArray documents[] = {
        "<call:6>dl1abc<band:3>20M<qsl_rcvd:1>y<eor>",
        "<CALL:5>K1ABC<EOH><CALL:4>W1AW<EOR><CALL:5>K2ABC<CALL:5>K3ABC<EOR><EOR>",
        "Log\r\n<ADIF_VER:5>3.1.4 <EOH>\r\n<NAME:7>" + juergen + " <CALL:9> k1abc\r\n\t<GRIDSQUARE:4:S>fn42<EOR>\r\n",
        // Names of eight bytes and more, stopped at every place of a word; a name that only
        // decoded and upper-cased is LOTW_QSL_RCVD (ſ is a long s); a longer name with the same ends.
        "<STATION_CALLSIGN:6>DL1ABC<MY_GRIDSQUARE:6>JO62QM<LOTW_Q\xC5\xBFL_RCVD:1>Y<GRIDSQUARE:+4>JO62<EOR>",
        "<LOTW_QSL_RCVD:1>N<LOTW_QSL_RCVD:1>Y<lotw_qsl_rcvd:0><GRIDSQUAREX:2>AB<GRIDSQUARE:-0><EOR>",
        "<CALL:5>K1ABC<EOR><CALL:4>W1AW", // no EOR at the end
        "<CALL:5>K1ABC<EOR><CALL:4>W1AW<EOR><CALL>K2ABC<EOR>",
        "<CALL:5>K1ABC<EOR><QSL_RCVD:5x>K2ABC<EOR>",
        "<CALL:5>K1ABC<EOR><NAME:99999999999999999999>",
        "<CALL:5>K1ABC<EOR><GRIDSQUARE:4",
        "<CALL:2>" + juergen + "<EOR><QSL_RCVD:1>Y<EOR>",
    };
    // Absent fields stay out of the map, so a GRIDSQUARE of length 0 remains distinct from a
    // missing one.
    const auto named = [&names](auto value) {
        Fields fields;
        for (qsizetype n = 0; n < names.size(); ++n)
            if (const std::optional<QString> v = value(n))
                fields.insert(names[n], *v);
        return fields;
    };
    for (const QByteArray &document : documents) {
        SCOPED_TRACE(document.toStdString());
        QList<Fields> full;
        const auto fullRead = readADIFRecords(document, [&](const ADIFRecord &record) {
            full.append(named([&](qsizetype n) { return record.value(names[n]); }));
        });
        QList<Fields> filtered;
        ADIFValueBuffer buffer;
        const auto filteredRead = readADIFRecords(document, filter, [&](const ADIFFields &record) {
            filtered.append(named([&](qsizetype n) -> std::optional<QString> {
                // The buffer is reused from call to call, so the value is turned into a QString of
                // its own before the next one is asked for.
                const auto value = record.value(int(n), buffer);
                EXPECT_EQ(record.contains(int(n)), value.has_value());
                if (value) {
                    EXPECT_TRUE(record.hasValue(int(n), *value));
                }
                return value ? std::optional(value->toString()) : std::nullopt;
            }));
        });
        EXPECT_EQ(filtered, full);
        EXPECT_EQ(filteredRead.ok(), fullRead.ok());
        // After an error there are no counts to compare, but the records delivered before it
        // already were.
        if (fullRead.ok() && filteredRead.ok()) {
            EXPECT_EQ(*filteredRead, *fullRead);
        }
    }
}
