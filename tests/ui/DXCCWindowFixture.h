#pragma once

#include "DesktopFixture.h"
#include "dxcc/DXCC.h"
#include "ui/dxcc/DXCCWindow.h"

#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

namespace quorvel::test {

// The DXCC window of the real desktop on the real DXCC data in a temporary folder, with the
// file chooser answered by the test (m_chosen) and the beeps counted.
class DXCCWindowFixture : public DesktopFixture {
protected:
    // Opens the window at the first call.
    DXCCWindow &dxcc();
    ConfirmationsTab &confirmations() { return *dxcc().confirmationsTab(); }
    OverridesTab &overridesTab() { return *dxcc().overridesTab(); }
    FlagsTab &flagsTab() { return *dxcc().flagsTab(); }
    DXCC &store() { return app().dxcc(); }
    // The texts stored under a key of the preferences; empty when there are none.
    QStringList storedTexts(const QString &key);

    const DXEntity &entityWithPrefix(const QString &prefix);
    int entityIndex(const QString &prefix);
    QStringList columnTitles();
    QCheckBox *bandButton(const QString &band);
    int rowOfEntity(const QString &prefix);
    // A click in the middle of a matrix cell, as a person does it.
    void clickCell(int row, int column);

    QString file(const QString &name, const QByteArray &bytes);
    QString picture(const QString &name, const QImage &image, const char *format);
    void chooseFlagFor(const QString &prefix, const QString &path);
    void importADIF(const QString &path);

    QTemporaryDir m_files;
    QString m_chosen;
    int m_beeps = 0;
};

} // namespace quorvel::test
