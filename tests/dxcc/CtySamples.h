#pragma once

#include <QByteArray>
#include <QString>

namespace quorvel::test {

// A record of filler entries (prefixes QQ0…, calls QQ0Q…) that brings a small CTY.DAT sample
// over the validity limits, so a test text holds only the entities it is about.
QString ctyFiller(int prefixes = 301, int exactCalls = 101);
// records followed by the filler.
QString ctySample(const QString &records);

// The minimal CTY.DAT used by the store tests: Germany (DL), Canary Islands (EA8), the United
// States (K), Hawaii (KH6), Monaco (3A) and a test entity (ZZ), with the given version tag.
QString storeCty(const QString &version = QStringLiteral("VER20250101"));
// The matching entity list: every entity above except Monaco, plus 23 (ZZ) beside 230 (DL).
QByteArray storeEntities();

} // namespace quorvel::test
