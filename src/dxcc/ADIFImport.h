#pragma once

#include "TextSet.h"
#include "radio/ParseError.h"

#include <QByteArrayView>
#include <QSet>

namespace quorvel {

// What an ADIF import read: every record, the confirmed QSOs counted and the confirmations
// that were new to the store.
struct ADIFImportCounts final {
    qsizetype records = 0;
    qint64 confirmedQSOs = 0;
    qint64 newChecks = 0;
};

// What an ADIF document adds to the DXCC store, collected apart from it: a long log can be read
// on another thread and merged on the main thread in one step (DXCCStore::mergeADIF).
struct ADIFImport final {
    TextSet worked;     // "CALL|band" of every QSO on a known band with a valid call
    TextSet locators;   // the 4-character squares of confirmed QSOs
    TextSet confirmed;  // "entity|band" of confirmed QSOs of a listed entity
    ADIFImportCounts counts; // newChecks is counted by the merge
};

// Reads the worked QSOs, the confirmations and their squares of an ADIF document: all or
// nothing, an error when the document is malformed. entityIDs: the numbers an import counts
// as entities (DXCCStore::entityIDs). Touches no store; runs on any thread.
Parsed<ADIFImport> collectADIF(QByteArrayView utf8, const QSet<qint64> &entityIDs);

} // namespace quorvel
