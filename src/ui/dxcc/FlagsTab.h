#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace quorvel {

class DXCC;
class FlagImages;
class FramedFlagView;
struct DXCCDialogs;
struct DXEntity;

// The DXCC window's tab of flag pictures: an entity, its flag as the views show it, and the
// choice of an own picture (shrunk and stored as PNG) or the return to the shipped one. Every
// view that shows flags picks a change up at once.
class FlagsTab final : public QWidget {
    Q_OBJECT
public:
    FlagsTab(DXCC &dxcc, FlagImages &flags, const DXCCDialogs &dialogs, QWidget *parent = nullptr);

    // The actions of the controls.
    void updateFlagPreview();
    void chooseFlag();
    void storeFlag(const QString &path);
    void resetFlag();

    QComboBox *flagEntity() const { return m_entity; }
    FramedFlagView *flagPreview() const { return m_preview; }
    QLabel *flagStatus() const { return m_status; }
    QPushButton *chooseFlagButton() const { return m_choose; }
    QPushButton *resetFlagButton() const { return m_reset; }

private:
    const DXEntity *selectedEntity() const;
    void flagChanged(const DXEntity &entity);

    DXCC &m_dxcc;
    FlagImages &m_flags;
    const DXCCDialogs &m_dialogs;
    QComboBox *m_entity = nullptr;
    FramedFlagView *m_preview = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_choose = nullptr;
    QPushButton *m_reset = nullptr;
};

} // namespace quorvel
