/*
 * Produces the country-file texts and the entity list that the database, store and update tests
 * parse. storeCty passes its records through ctySample, which appends the filler record from
 * ctyFiller. The prefixes in storeEntities have to match primary prefixes in storeCty, as the
 * store joins the two by them.
 */
#include "CtySamples.h"

#include <QStringList>

namespace quorvel::test {

using namespace Qt::Literals::StringLiterals;

QString ctyFiller(int prefixes, int exactCalls)
{
    QStringList aliases;
    // For 301 prefixes this writes QQ0 to QQ299; the record's own QQ makes up the last one.
    for (int i = 0; i < prefixes - 1; ++i) // the primary prefix QQ is one of them
        aliases.append(u"QQ%1"_s.arg(i));
    for (int i = 0; i < exactCalls; ++i)
        aliases.append(u"=QQ%1Q"_s.arg(i));
    return u"Filler Land: 1: 1: EU: 0.00: 0.00: 0.0: QQ:\n    "_s + aliases.join(u',') + u";\n"_s;
}

QString ctySample(const QString &records)
{
    // Plain concatenation, so records must end with a complete record, semicolon included.
    return records + ctyFiller();
}

QString storeCty(const QString &version)
{
    // The version is inserted after an equals sign and so becomes an exact call of the K record.
    return ctySample(uR"(Fed. Rep. of Germany:     14:  28:  EU:   51.00:   -10.00:    -1.0:  DL:
    DA,DB,DC,DD,DE,DF,DG,DH,DI,DJ,DK,DL,DM,DN,DO,DP,DQ,DR,=DL0XX/LH;
Canary Islands:           33:  36:  AF:   28.32:    15.85:     0.0:  EA8:
    AM8,AN8,AO8,EA8,EB8,EC8,ED8,EE8,EF8,EG8,EH8;
United States:            05:  08:  NA:   37.53:    91.67:     5.0:  K:
    AA,K,N,W,=K1XYZ/KH6,=)"_s + version + uR"(;
Hawaii:                   31:  61:  OC:   21.12:   157.48:    10.0:  KH6:
    AH6,KH6,NH6,WH6;
Monaco:                   14:  27:  EU:   43.73:    -7.40:    -1.0:  3A:
    3A;
Zed Zone:                 01:  01:  OC:   10.00:    10.00:     0.0:  ZZ:
    ZZ;
)"_s);
}

QByteArray storeEntities()
{
    // Besides 23 and 230, the ids 29 and 291 also begin alike, which shows up any comparison by
    // leading digits.
    return R"([
{"id": 230, "prefix": "DL", "name": "Germany", "continent": "EU", "asset": "flags/de.png"},
{"id": 29, "prefix": "EA8", "name": "Canary Islands", "continent": "AF", "asset": "flags/es.png"},
{"id": 291, "prefix": "K", "name": "United States", "continent": "NA", "asset": "flags/us.png"},
{"id": 110, "prefix": "KH6", "name": "Hawaii", "continent": "OC", "asset": "flags/us.png"},
{"id": 23, "prefix": "ZZ", "name": "Zed Zone", "continent": "OC", "asset": "", "crop": [0, 0, 10, 5]}
])";
}

} // namespace quorvel::test
