#include "dxcc/ADIFReader.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::Literals::StringLiterals;

namespace {

using Fields = QMap<QString, QString>;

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
        EXPECT_EQ(result.count, c.records.size());
    }
}

TEST(ADIFReader, StopsAtTheFirstMalformationAfterDeliveringEarlierRecords)
{
    struct Case {
        const char *name;
        QByteArray malformed;
    };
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
        ++seen;
        EXPECT_EQ(record.value(u"CALL"), u"W1AW"_s);
        EXPECT_EQ(record.value(u"BAND"), u"20M"_s);
        EXPECT_TRUE(record.contains(u"BAND"));
        EXPECT_EQ(record.value(u"MODE"), std::nullopt);
        EXPECT_FALSE(record.isEmpty());
    });
    EXPECT_EQ(read.ok() ? *read : -1, 1);
    EXPECT_EQ(seen, 1);

    const QString juergen = u"<NAME:7>Jürgen<EOR>"_s; // text is read as its UTF-8 bytes
    readADIFRecords(juergen, [](const ADIFRecord &record) { EXPECT_EQ(record.value(u"NAME"), u"JÜRGEN"_s); });
}
