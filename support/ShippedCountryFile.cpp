/*
 * Parses the bundled country file on the first call and hands the same shared, read-only database
 * to every caller.
 */
#include "ShippedCountryFile.h"

#include "dxcc/DXCCStore.h"

#include <QFile>

namespace quorvel::test {

std::shared_ptr<const CTYDatabase> shippedCountryDatabase()
{
    // A static local is initialised once even when threads race, and qFatal() ends the process, so
    // callers never get null.
    static const std::shared_ptr<const CTYDatabase> database = [] {
        QFile file(DXCCSources().bundledCty);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("The shipped country file %s is missing", qPrintable(file.fileName()));
        auto built = CTYDatabase::build(QString::fromUtf8(file.readAll()));
        if (!built)
            qFatal("The shipped country file %s is unusable", qPrintable(file.fileName()));
        return std::make_shared<const CTYDatabase>(std::move(*built));
    }();
    return database;
}

} // namespace quorvel::test
