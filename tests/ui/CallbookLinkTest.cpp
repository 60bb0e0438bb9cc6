// The callbook's look-up address of a callsign.

#include "ui/CallbookLink.h"

#include <gtest/gtest.h>

using namespace quorvel;

// The call is data and not part of the address's structure, so each character with a meaning in a
// URL must be encoded. In K1%41 the percent sign becomes %25; otherwise the text would be read as
// K1A.
TEST(CallbookLink, KeepsTheWholeCallInOnePathSegment)
{
    const struct {
        const char *name;
        QString host;
        QString call;
        QString expected; // empty: no address can be formed
    } cases[] = {
        {"plain call", "www.qrz.com", "DL1ABC", "https://www.qrz.com/db/DL1ABC"},
        {"portable call keeps its slash inside the segment", "www.qrz.com", "DL1ABC/P", "https://www.qrz.com/db/DL1ABC%2FP"},
        {"query and fragment characters are encoded", "www.qrz.com", "K1A?B#C", "https://www.qrz.com/db/K1A%3FB%23C"},
        {"a percent sign is encoded", "www.qrz.com", "K1%41", "https://www.qrz.com/db/K1%2541"},
        {"another host from the settings", "callbook.example.org:8443", "OH2BH",
         "https://callbook.example.org:8443/db/OH2BH"},
        {"no host", "", "DL1ABC", ""},
        {"no call", "www.qrz.com", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QUrl url = callbookURL(c.host, c.call);
        // A missing host or call must give an invalid URL, which a caller can test for, and not an
        // address that leads nowhere.
        EXPECT_EQ(url.isValid(), !c.expected.isEmpty());
        if (url.isValid()) {
            // The fully encoded form is compared because other forms may show some characters
            // decoded and hide a difference.
            EXPECT_EQ(url.toString(QUrl::FullyEncoded), c.expected);
        }
    }
}
