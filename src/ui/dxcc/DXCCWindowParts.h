#pragma once

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class QVBoxLayout;
class QWidget;

namespace quorvel {

struct DXEntity;

// The pieces the DXCC window's tabs are built from, with the window's sizes.
namespace DXCCWindowParts {

constexpr int kRowHeight = 28;
constexpr int kTableMinimumHeight = 350;

// A text in the interface language of the moment: German de, English en.
QString t(const char16_t *de, const char16_t *en);
// The vertical stack of a tab, its views at the leading edge.
QVBoxLayout *tabStack(QWidget *tab, int spacing);
QLabel *wrapping(const QString &text, QWidget *parent);
QLineEdit *field(QWidget *parent, int width, const QString &placeholder, const QString &name);
// A table with rows of kRowHeight and no row headers.
QTableView *tableView(QWidget *parent, const QString &name);
// One item per entity in list order, titled name + " (" + prefix + ")".
QComboBox *entityChooser(const QList<DXEntity> &entities, QWidget *parent, const QString &name);

} // namespace DXCCWindowParts

} // namespace quorvel
