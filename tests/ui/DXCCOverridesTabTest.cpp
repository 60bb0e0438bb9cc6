// The callsign overrides tab of the DXCC window: saved upper-cased, replaced, deleted, and
// refused with the alert sound.

#include "DXCCWindowFixture.h"
#include "ui/dxcc/OverrideTableModel.h"
#include "ui/dxcc/OverridesTab.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

using DXCCOverridesTabTest = DXCCWindowFixture;

// Saves, replaces, refuses and deletes overrides through the tab's fields and buttons, following a
// single map from callsign to entity number. The steps build on each other: the field's text and
// the map's entries carry over from one to the next. After the steps the store is compared, and
// for the table its model too; m_beeps counts the alert sounds.
TEST_F(DXCCOverridesTabTest, OverridesAreStoredUpperCasedReplacedDeletedAndRefusedWithABeep)
{
    dxcc().tabs()->setCurrentIndex(1);
    overridesTab().overrideEntity()->setCurrentIndex(entityIndex(u"EA8"_s));
    overridesTab().overrideCall()->setText(u"  dl1abc "_s);
    QTest::mouseClick(overridesTab().saveOverrideButton(), Qt::LeftButton);
    EXPECT_EQ(store().overrides(), (QMap<QString, qint64>{{u"DL1ABC"_s, entityWithPrefix(u"EA8"_s).id}}));
    EXPECT_EQ(overridesTab().overrideCall()->text(), u"  dl1abc "_s) << "the field keeps its text";
    EXPECT_EQ(m_beeps, 0);

    // The call field still holds "  dl1abc ", so this save meets the existing key DL1ABC and
    // replaces its entity instead of adding a row.
    overridesTab().overrideEntity()->setCurrentIndex(entityIndex(u"DL"_s));
    QTest::mouseClick(overridesTab().saveOverrideButton(), Qt::LeftButton);
    EXPECT_EQ(store().overrides(), (QMap<QString, qint64>{{u"DL1ABC"_s, entityWithPrefix(u"DL"_s).id}}));
    ASSERT_EQ(overridesTab().overrides()->rowCount(), 1);
    EXPECT_EQ(overridesTab().overrides()->index(0, 1).data().toString(), entityWithPrefix(u"DL"_s).name);

    // Text with spaces, no text and digits without a letter are refused alike: one more beep, and
    // the single entry stays.
    for (const QString &text : {u"not a call"_s, u""_s, u"123"_s}) {
        SCOPED_TRACE(text.toStdString());
        const int beeps = m_beeps;
        overridesTab().overrideCall()->setText(text);
        QTest::mouseClick(overridesTab().saveOverrideButton(), Qt::LeftButton);
        EXPECT_EQ(m_beeps, beeps + 1);
        EXPECT_EQ(store().overrides().size(), 1);
    }

    // An entity number the list does not know, as left by an older entity list.
    EXPECT_TRUE(store().setOverride(u"K1ABC"_s, 99999));
    ASSERT_EQ(overridesTab().overrides()->rowCount(), 2);
    EXPECT_EQ(overridesTab().overrides()->index(1, 0).data().toString(), u"K1ABC"_s);
    // An unknown number has no name to show, but its row must remain visible so that it can be
    // deleted.
    EXPECT_EQ(overridesTab().overrides()->index(1, 1).data().toString(), u"?"_s);

    overridesTab().overrideTable()->selectRow(0);
    QTest::mouseClick(overridesTab().deleteOverrideButton(), Qt::LeftButton);
    EXPECT_EQ(store().overrides().keys(), QStringList{u"K1ABC"_s});
    // Cleared explicitly, because the table may select another row once the first one is gone.
    overridesTab().overrideTable()->clearSelection();
    QTest::mouseClick(overridesTab().deleteOverrideButton(), Qt::LeftButton);
    EXPECT_EQ(store().overrides().size(), 1) << "nothing selected, nothing deleted";
}

} // namespace
