#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace quorvel {

class DXCC;
class OverrideTableModel;
struct DXCCDialogs;

// The DXCC window's tab of callsign overrides: a callsign and an entity to assign it to, the
// list of overrides and the deletion of the selected one. A text that is not a callsign is
// refused with the alert sound; the DXCC facade stores and reports every change.
class OverridesTab final : public QWidget {
    Q_OBJECT
public:
    OverridesTab(DXCC &dxcc, const DXCCDialogs &dialogs, QWidget *parent = nullptr);

    void reload();

    // The actions of the controls.
    void saveOverride();
    void deleteOverride();

    QLineEdit *overrideCall() const { return m_call; }
    QComboBox *overrideEntity() const { return m_entity; }
    QTableView *overrideTable() const { return m_table; }
    OverrideTableModel *overrides() const { return m_overrides; }
    QPushButton *saveOverrideButton() const { return m_save; }
    QPushButton *deleteOverrideButton() const { return m_delete; }

private:
    DXCC &m_dxcc;
    const DXCCDialogs &m_dialogs;
    QLineEdit *m_call = nullptr;
    QComboBox *m_entity = nullptr;
    QTableView *m_table = nullptr;
    OverrideTableModel *m_overrides = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_delete = nullptr;
};

} // namespace quorvel
