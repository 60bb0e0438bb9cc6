#pragma once

#include <QList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace quorvel {

class DXCC;
class DXCCMatrixModel;
class FlagImages;

// The DXCC window's first tab: the switches of the enabled bands, the search, the matrix of
// confirmations per entity and enabled band, the buttons of the ADIF import and the CTY.DAT
// update (the window runs both: they outlive a tab built anew), the alert sound switch and the
// status line. Band and sound changes and checked cells go to the DXCC facade at once.
class ConfirmationsTab final : public QWidget {
    Q_OBJECT
public:
    ConfirmationsTab(DXCC &dxcc, FlagImages &flags, QWidget *parent = nullptr);

    // The matrix cells and the status line anew from the DXCC data.
    void reload();
    void setStatus(const QString &text);

    // The actions of the controls.
    void filter();
    void toggleBand(QCheckBox *button);
    void toggleSound(bool on);

    QTableView *table() const { return m_table; }
    DXCCMatrixModel *matrix() const { return m_matrix; }
    QLineEdit *search() const { return m_search; }
    QLabel *status() const { return m_status; }
    const QList<QCheckBox *> &bandButtons() const { return m_bandButtons; }
    QPushButton *importButton() const { return m_importButton; }
    QPushButton *updateButton() const { return m_updateButton; }
    QCheckBox *soundBox() const { return m_sound; }

signals:
    void importClicked();
    void updateClicked();

private:
    QWidget *bandStrip();
    void rebuildColumns();

    DXCC &m_dxcc;
    QTableView *m_table = nullptr;
    DXCCMatrixModel *m_matrix = nullptr;
    QLineEdit *m_search = nullptr;
    QLabel *m_status = nullptr;
    QList<QCheckBox *> m_bandButtons;
    QPushButton *m_importButton = nullptr;
    QPushButton *m_updateButton = nullptr;
    QCheckBox *m_sound = nullptr;
};

} // namespace quorvel
