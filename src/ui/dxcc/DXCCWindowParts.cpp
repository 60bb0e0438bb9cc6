/*
 * Factory functions that give the tabs of the DXCC window a common look and accessible names.
 * Widgets are created under the parent passed in, which then owns them. Texts are chosen by t() at
 * the moment of the call and do not follow a later language change, which is why the window is
 * built anew for one.
 */
#include "DXCCWindowParts.h"

#include "common/UIStrings.h"
#include "dxcc/DXEntity.h"
#include "ui/Rows.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace quorvel::DXCCWindowParts {

using namespace Qt::Literals::StringLiterals;

QString t(const char16_t *de, const char16_t *en)
{
    return dxText(QString::fromUtf16(de), QString::fromUtf16(en));
}

QVBoxLayout *tabStack(QWidget *tab, int spacing)
{
    // Constructing the layout with the tab installs it there, so the tab must not have a layout
    // yet.
    auto *stack = new QVBoxLayout(tab);
    stack->setSpacing(spacing);
    stack->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return stack;
}

QLabel *wrapping(const QString &text, QWidget *parent)
{
    QLabel *label = Rows::label(text, parent);
    label->setWordWrap(true);
    return label;
}

QLineEdit *field(QWidget *parent, int width, const QString &placeholder, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setFixedWidth(width);
    edit->setPlaceholderText(placeholder);
    // The placeholder disappears once something is typed; the accessible name goes on telling a
    // screen reader what the field is.
    edit->setAccessibleName(name);
    return edit;
}

QTableView *tableView(QWidget *parent, const QString &name)
{
    auto *table = new QTableView(parent);
    table->setAccessibleName(name);
    table->setCornerButtonEnabled(false);
    // The corner button stays a widget a screen reader finds, even unused.
    if (auto *corner = table->findChild<QAbstractButton *>())
        corner->setAccessibleName(t(u"Alle auswählen", u"Select all"));
    table->verticalHeader()->hide();
    // Fixed keeps rows from being resized by hand or by their contents, so the default size below
    // holds for them all.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->setMinimumHeight(kTableMinimumHeight);
    table->setWordWrap(false);
    return table;
}

QComboBox *entityChooser(const QList<DXEntity> &entities, QWidget *parent, const QString &name)
{
    auto *chooser = new QComboBox(parent);
    chooser->setAccessibleName(name);
    // Items are added in list order without gaps, so the chooser's current index is also the index
    // into entities; FlagsTab::selectedEntity() depends on that. An entity Malta with prefix 9H
    // reads "Malta (9H)".
    for (const DXEntity &entity : entities)
        chooser->addItem(entity.name + u" ("_s + entity.prefix + u')');
    return chooser;
}

} // namespace quorvel::DXCCWindowParts
