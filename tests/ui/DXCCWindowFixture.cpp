/*
 * Drives the DXCC window on behalf of the tests. The tab accessors go through dxcc(), which opens
 * the window when there is none and puts the test's chooser and beep hooks in place. Files made by
 * file() and picture() reach the program through m_chosen, which chooseFlagFor and importADIF set
 * before they click. The lookups turn a prefix or band into an entity, index, row or checkbox.
 */
#include "DXCCWindowFixture.h"

#include "ui/dxcc/ConfirmationsTab.h"
#include "ui/dxcc/DXCCMatrixModel.h"
#include "ui/dxcc/FlagsTab.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImageWriter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel::test {

DXCCWindow &DXCCWindowFixture::dxcc()
{
    // The hooks below are set at every call, so a window created anew, as after rebuild(), gets
    // them too.
    if (!desktop().dxccWindow())
        desktop().openDXCC();
    DXCCWindow &window = *desktop().dxccWindow();
    // m_chosen is read when the chooser is asked, not now. While it is empty, done is not called,
    // as when a person cancels the dialog.
    window.dialogs.chooseFile = [this](QWidget *, const QString &, const QStringList &,
                                       std::function<void(const QString &)> done) {
        if (!m_chosen.isEmpty())
            done(m_chosen);
    };
    window.dialogs.beep = [this] { ++m_beeps; };
    return window;
}

QStringList DXCCWindowFixture::storedTexts(const QString &key)
{
    return h.preferences().texts(key).value_or(QStringList());
}

const DXEntity &DXCCWindowFixture::entityWithPrefix(const QString &prefix)
{
    for (const DXEntity &entity : store().entities())
        if (entity.prefix == prefix)
            return entity;
    // The test is marked failed but goes on with the first entity, since a reference must be
    // returned; the store must not be empty.
    ADD_FAILURE() << "no entity " << prefix.toStdString();
    return store().entities().first();
}

int DXCCWindowFixture::entityIndex(const QString &prefix)
{
    // The distance between two addresses in one array: the third entity gives 2. This needs
    // entities() to hand out the same array both times.
    return int(&entityWithPrefix(prefix) - store().entities().data());
}

QStringList DXCCWindowFixture::columnTitles()
{
    QStringList titles;
    for (int column = 0; column < confirmations().matrix()->columnCount(); ++column)
        titles.append(confirmations().matrix()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    return titles;
}

QCheckBox *DXCCWindowFixture::bandButton(const QString &band)
{
    for (QCheckBox *box : confirmations().bandButtons())
        if (box->text() == band)
            return box;
    return nullptr;
}

int DXCCWindowFixture::rowOfEntity(const QString &prefix)
{
    for (int row = 0; row < confirmations().matrix()->rowCount(); ++row)
        if (confirmations().matrix()->entity(row)->prefix == prefix)
            return row;
    return -1;
}

void DXCCWindowFixture::clickCell(int row, int column)
{
    QTableView *table = confirmations().table();
    const QModelIndex index = confirmations().matrix()->index(row, column);
    // visualRect gives viewport coordinates, so a cell scrolled out of sight would be clicked
    // outside the viewport.
    table->scrollTo(index);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(index).center());
}

QString DXCCWindowFixture::file(const QString &name, const QByteArray &bytes)
{
    const QString path = m_files.filePath(name);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    // The file is closed, and its bytes written out, when out goes out of scope, before the caller
    // gets the path.
    out.write(bytes);
    return path;
}

QString DXCCWindowFixture::picture(const QString &name, const QImage &image, const char *format)
{
    // Encoding in memory with a named format lets the file's extension differ from its content.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, format).write(image));
    return file(name, bytes);
}

void DXCCWindowFixture::chooseFlagFor(const QString &prefix, const QString &path)
{
    dxcc().tabs()->setCurrentIndex(3);
    flagsTab().flagEntity()->setCurrentIndex(entityIndex(prefix));
    m_chosen = path;
    QTest::mouseClick(flagsTab().chooseFlagButton(), Qt::LeftButton);
}

void DXCCWindowFixture::importADIF(const QString &path)
{
    // The spy must exist before the click: an import that finishes during it is caught by count(),
    // while wait() only sees later signals.
    QSignalSpy finished(&dxcc(), &DXCCWindow::importFinished);
    m_chosen = path;
    QTest::mouseClick(confirmations().importButton(), Qt::LeftButton);
    ASSERT_TRUE(finished.count() > 0 || finished.wait(20000)) << "import did not finish";
}

} // namespace quorvel::test
