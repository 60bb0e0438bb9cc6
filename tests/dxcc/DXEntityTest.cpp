#include "dxcc/DXEntity.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::Literals::StringLiterals;

TEST(DXEntity, DecodesTheWholeList)
{
    const auto list = DXEntity::listFromJson(R"([
        {"id": 230, "prefix": "DL", "name": "Germany", "continent": "EU", "asset": "flags/de.png"},
        {"id": 23, "prefix": "ZZ", "name": "Zed", "continent": "OC", "asset": "", "crop": [1, 2.5, 30, 20]},
        {"id": 1, "prefix": "VE", "name": "Canada", "continent": "NA", "asset": "flags/ca.png", "crop": null},
        {"id": 2, "prefix": "XX", "name": "Odd crop", "continent": "NA", "asset": "a.png", "crop": [1, 2, 3]}
    ])");
    ASSERT_TRUE(list.ok()) << list.error().toStdString();
    ASSERT_EQ(list->size(), 4);
    EXPECT_EQ((*list)[0], (DXEntity{230, u"DL"_s, u"Germany"_s, u"EU"_s, u"flags/de.png"_s, std::nullopt}));
    EXPECT_EQ((*list)[1].cropRect(), QRectF(1, 2.5, 30, 20));
    EXPECT_FALSE((*list)[2].crop) << "a null crop is no crop";
    EXPECT_EQ((*list)[3].crop, (QList<double>{1, 2, 3}));
    EXPECT_FALSE((*list)[3].cropRect()) << "only four numbers make a crop";
}

TEST(DXEntity, FailsTheWholeListOnAnyBadRow)
{
    struct Case {
        const char *name;
        const char *json;
    };
    const Case cases[] = {
        {"not JSON", "[{"},
        {"not an array", R"({"id": 230})"},
        {"row not an object", R"([230])"},
        {"missing id", R"([{"prefix": "DL", "name": "G", "continent": "EU", "asset": ""}])"},
        {"id as text", R"([{"id": "230", "prefix": "DL", "name": "G", "continent": "EU", "asset": ""}])"},
        {"fractional id", R"([{"id": 230.5, "prefix": "DL", "name": "G", "continent": "EU", "asset": ""}])"},
        {"missing asset", R"([{"id": 230, "prefix": "DL", "name": "G", "continent": "EU"}])"},
        {"name as number", R"([{"id": 230, "prefix": "DL", "name": 5, "continent": "EU", "asset": ""}])"},
        {"crop as text", R"([{"id": 230, "prefix": "DL", "name": "G", "continent": "EU", "asset": "", "crop": "0,0,1,1"}])"},
        {"crop with text", R"([{"id": 230, "prefix": "DL", "name": "G", "continent": "EU", "asset": "", "crop": [0, "0", 1, 1]}])"},
    };
    const char *good = R"({"id": 1, "prefix": "VE", "name": "Canada", "continent": "NA", "asset": ""})";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(DXEntity::listFromJson(QByteArray(c.json)).ok());
        // A good row before the bad one does not rescue the list.
        QByteArray withGoodRow = c.json;
        if (withGoodRow.startsWith("[{"))
            withGoodRow.insert(1, QByteArray(good) + ',');
        EXPECT_FALSE(DXEntity::listFromJson(withGoodRow).ok());
    }
}
