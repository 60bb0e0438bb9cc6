// The DXCC window on the real store in a temporary folder: opening it with the matrix of all
// entities, the language switch and the accessible names of every control and cell. Each tab
// has a test file of its own.

#include "DXCCWindowFixture.h"
#include "ui/dxcc/ConfirmationsTab.h"
#include "ui/dxcc/DXCCMatrixModel.h"
#include "ui/dxcc/FramedFlag.h"
#include "ui/dxcc/OverridesTab.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

using DXCCWindowTest = DXCCWindowFixture;

// Opens the window by the button a person uses, then checks the matrix against both the store and
// fixed numbers, so that a shrunken store cannot pass by agreeing with itself.
TEST_F(DXCCWindowTest, OpensFromTheSettingsWindowWithTheMatrixOfAllEntitiesAndEnabledBands)
{
    ASSERT_TRUE(settings().dxccButton()->isEnabled());
    QTest::mouseClick(settings().dxccButton(), Qt::LeftButton);
    // Checked before the first dxcc(), which would open the window itself and hide a button that
    // does nothing.
    ASSERT_NE(desktop().dxccWindow(), nullptr);
    QWidget *window = dxcc().window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), u"DXCC – Bestätigungen und Zuordnungen"_s);
    EXPECT_EQ(confirmations().matrix()->rowCount(), store().entities().size());
    EXPECT_EQ(store().entities().size(), 340);
    // One entity column and then the 13 enabled bands, while the checkboxes below cover all 29
    // bands. 20m is checked and has a column; 2190m is unchecked and has none.
    EXPECT_EQ(columnTitles(), (QStringList{u"DXCC"_s, u"160m"_s, u"80m"_s, u"60m"_s, u"40m"_s, u"30m"_s, u"20m"_s,
                                           u"17m"_s, u"15m"_s, u"12m"_s, u"10m"_s, u"6m"_s, u"2m"_s, u"70cm"_s}));
    EXPECT_EQ(confirmations().bandButtons().size(), 29);
    EXPECT_TRUE(bandButton(u"20m"_s)->isChecked());
    EXPECT_FALSE(bandButton(u"2190m"_s)->isChecked());
    EXPECT_EQ(confirmations().status()->text(), store().dataStatus());
    EXPECT_EQ(confirmations().table()->columnWidth(0), 280);
    EXPECT_EQ(confirmations().table()->columnWidth(1), 58);
    EXPECT_EQ(confirmations().table()->verticalHeader()->defaultSectionSize(), 28);
}

// Collects the visible texts in German and again in English, then looks for expected English texts
// and for long texts that appear in both lists.
TEST_F(DXCCWindowTest, ReopeningAfterALanguageSwitchShowsEveryLabelInTheNewLanguage)
{
    // Calls dxcc() anew each time, so the same lambda serves before and after the switch without
    // holding an old window.
    const auto texts = [this] {
        QStringList texts{dxcc().window()->windowTitle()};
        for (int tab = 0; tab < dxcc().tabs()->count(); ++tab)
            texts.append(dxcc().tabs()->tabText(tab));
        // Reaches the widgets of all tabs, hidden ones included. Empty labels and placeholders are
        // left out, but a button without text adds an empty string, which the length check at the
        // end ignores.
        for (QWidget *widget : dxcc().window()->findChildren<QWidget *>()) {
            if (auto *label = qobject_cast<QLabel *>(widget); label && !label->text().isEmpty())
                texts.append(label->text());
            else if (auto *button = qobject_cast<QAbstractButton *>(widget))
                texts.append(button->text());
            else if (auto *edit = qobject_cast<QLineEdit *>(widget); edit && !edit->placeholderText().isEmpty())
                texts.append(edit->placeholderText());
        }
        return texts;
    };
    dxcc().tabs()->setCurrentIndex(3);
    const QStringList german = texts();
    EXPECT_TRUE(german.contains(u"ADIF importieren …"_s));
    EXPECT_TRUE(german.contains(u"Standardgrafik"_s));
    dxcc().window()->close();

    desktop().changeLanguage(1);
    // dxcc() opens a window only when there is no window object, so a closed one that still exists
    // has to be opened explicitly.
    dxcc().open();
    const QStringList english = texts();
    for (const QString &expected :
         {u"DXCC – confirmations and overrides"_s, u"Confirmed"_s, u"Callsign overrides"_s, u"Wavelog"_s, u"Flags"_s,
          u"Checked = confirmed (LoTW or paper). Disabled bands are hidden and do not trigger alerts."_s,
          u"Search entities"_s, u"Import ADIF …"_s, u"Update CTY now"_s, u"Subtle alert sound"_s,
          u"Exact callsign overrides take precedence over CTY.DAT, have no expiry and survive updates."_s, u"Save"_s,
          u"Delete selected override"_s, u"Wavelog URL"_s, u"Station profile ID(s)"_s,
          u"API key · blank = keep saved key"_s, u"Save connection"_s,
          u"Synchronize on launch and every 15 minutes"_s, u"Synchronize now"_s, u"Full synchronization"_s,
          u"Choose image …"_s, u"Restore default"_s, u"Default image"_s})
        EXPECT_TRUE(english.contains(expected)) << expected.toStdString();
    // A text found in both lists counts as untranslated unless it is exempt. Texts of up to six
    // characters pass, such as 160m; Wavelog has seven and needs its own exception, as do data
    // versions, URLs and texts naming 20m.
    for (const QString &text : english)
        EXPECT_FALSE(german.contains(text) && text != u"Wavelog"_s && !text.startsWith(u"VER"_s)
                     && !text.contains(u"20m"_s) && text.size() > 6 && !text.startsWith(u"https"_s)
                     && text != u"K1ABC"_s)
            << "still German: " << text.toStdString();
}

// Checks the controls first, then headers and first-row cells of both tables, and last the full
// wording of one matrix cell.
TEST_F(DXCCWindowTest, EveryControlHeaderAndCellHasAnAccessibleName)
{
    QWidget *window = dxcc().window();
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        // Only what a person operates or reads as a picture needs a name here; plain labels and
        // containers are passed over.
        if (!qobject_cast<QAbstractButton *>(widget) && !qobject_cast<QLineEdit *>(widget)
            && !qobject_cast<QComboBox *>(widget) && !qobject_cast<QAbstractItemView *>(widget)
            && !qobject_cast<FramedFlagView *>(widget) && !qobject_cast<QTabWidget *>(widget))
            continue;
        // Header views are item views too and would pass the filter above; names starting with qt_
        // belong to child widgets that Qt creates for itself.
        if (qobject_cast<QHeaderView *>(widget) || widget->objectName().startsWith(u"qt_"_s))
            continue;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        // Stops the test here, because the next line dereferences the pointer.
        ASSERT_NE(accessible, nullptr);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << widget->metaObject()->className();
    }

    // Without an override that table would have no row, and cellAt(0, column) below needs one.
    ASSERT_TRUE(store().setOverride(u"K1ABC"_s, entityWithPrefix(u"EA8"_s).id)); // a row in each table
    for (QTableView *table : {confirmations().table(), overridesTab().overrideTable()}) {
        QAccessibleTableInterface *cells = QAccessible::queryAccessibleInterface(table)->tableInterface();
        ASSERT_NE(cells, nullptr);
        ASSERT_GT(cells->rowCount(), 0) << table->accessibleName().toStdString();
        for (int column = 0; column < cells->columnCount(); ++column) {
            // Adds the column number to a failure, which would otherwise not tell which column
            // lacks its text.
            SCOPED_TRACE(column);
            EXPECT_FALSE(table->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty());
            EXPECT_FALSE(cells->cellAt(0, column)->text(QAccessible::Name).isEmpty());
        }
    }
    const DXEntity germany = entityWithPrefix(u"DL"_s);
    // Column 0 holds the entity, so band columns start at 1: 20m has index 5 among the default
    // bands and stands in column 6. A missing band would give -1 + 1 = 0, the entity column.
    const int column = int(confirmations().matrix()->bands().indexOf(u"20m"_s)) + 1;
    const QModelIndex cell = confirmations().matrix()->index(rowOfEntity(u"DL"_s), column);
    // The cell's spoken text joins entity, band and state. Nothing has been confirmed in this
    // test, so the state is the German word for open.
    EXPECT_EQ(cell.data(Qt::AccessibleTextRole).toString(), germany.name + u" · 20m: offen"_s);
}

} // namespace
