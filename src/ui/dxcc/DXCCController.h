#pragma once

#include "dxcc/DXEntity.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;

namespace quorvel {

class ADIFFileImport;
class DXCCMatrixModel;
class DXCCStore;
class FlagImages;
class FramedFlagView;
class OverrideTableModel;
class Preferences;
class WavelogSync;

// The DXCC window: the matrix of confirmations per entity and enabled band with the band
// switches, the ADIF import and the CTY.DAT update; the callsign overrides; the Wavelog
// connection; and the operator's own flag pictures. Built on the first open() and again on the
// next open() after a language change, so that every text is in the language of that moment;
// closing keeps it. Changes go to the shared DXCC store, whose change notice calls reload().
// Owned by the desktop for the rest of the run once opened. Main thread only.
class DXCCController final : public QObject {
    Q_OBJECT
public:
    DXCCController(DXCCStore &store, WavelogSync &wavelog, Preferences &preferences, FlagImages &flags,
                   QObject *parent = nullptr);
    ~DXCCController() override;

    // Shows the window in front, building it when there is none or it was built in the other
    // language.
    void open();
    // Both tables and the status line anew from the store.
    void reload();

    QImage flag(const DXEntity &entity);
    QString customFlagPath(const DXEntity &entity) const;

    // Asks the operator for a file to open (a sheet on macOS); done gets its path, and is not
    // called when the operator cancels. nameFilters empty: any file. Tests answer it directly.
    using FileChooser = std::function<void(QWidget *parent, const QString &title, const QStringList &nameFilters,
                                           std::function<void(const QString &)> done)>;
    FileChooser chooseFile;
    // The system alert sound of a refused override.
    std::function<void()> beep;

    // The actions of the controls.
    void filter();
    void toggleBand(QCheckBox *button);
    void toggleSound(bool on);
    void update();
    void importFile();
    void importFile(const QString &path);
    void saveOverride();
    void deleteOverride();
    void updateFlagPreview();
    void chooseFlag();
    void storeFlag(const QString &path);
    void resetFlag();
    void saveWavelog();
    void toggleWavelog(bool on);
    void syncWavelog();
    void fullWavelog();

    // The window and its controls, for the desktop and the tests; null before the first open().
    QWidget *window() const { return m_window.get(); }
    bool builtEnglish() const { return m_builtEnglish; }
    bool importing() const;
    QTabWidget *tabs() const { return m_ui.tabs; }
    QTableView *table() const { return m_ui.table; }
    DXCCMatrixModel *matrix() const { return m_ui.matrix; }
    QLineEdit *search() const { return m_ui.search; }
    QLabel *status() const { return m_ui.status; }
    const QList<QCheckBox *> &bandButtons() const { return m_ui.bandButtons; }
    QPushButton *importButton() const { return m_ui.importButton; }
    QPushButton *updateButton() const { return m_ui.updateButton; }
    QCheckBox *soundBox() const { return m_ui.sound; }
    QLineEdit *overrideCall() const { return m_ui.overrideCall; }
    QComboBox *overrideEntity() const { return m_ui.overrideEntity; }
    QTableView *overrideTable() const { return m_ui.overrideTable; }
    OverrideTableModel *overrides() const { return m_ui.overrides; }
    QPushButton *saveOverrideButton() const { return m_ui.saveOverride; }
    QPushButton *deleteOverrideButton() const { return m_ui.deleteOverride; }
    QComboBox *flagEntity() const { return m_ui.flagEntity; }
    FramedFlagView *flagPreview() const { return m_ui.flagPreview; }
    QLabel *flagStatus() const { return m_ui.flagStatus; }
    QPushButton *chooseFlagButton() const { return m_ui.chooseFlag; }
    QPushButton *resetFlagButton() const { return m_ui.resetFlag; }
    QLineEdit *waveURL() const { return m_ui.waveURL; }
    QLineEdit *waveProfiles() const { return m_ui.waveProfiles; }
    QLineEdit *waveKey() const { return m_ui.waveKey; }
    QLabel *waveStatus() const { return m_ui.waveStatus; }
    QPushButton *saveWavelogButton() const { return m_ui.saveWavelog; }
    QCheckBox *waveAuto() const { return m_ui.waveAuto; }
    QPushButton *syncButton() const { return m_ui.sync; }
    QPushButton *fullSyncButton() const { return m_ui.fullSync; }

signals:
    void importFinished();   // an ADIF file import ended, and the status line tells how
    void wavelogSaved();     // the save action of the Wavelog tab ended

private:
    struct Widgets {
        QTabWidget *tabs = nullptr;
        QTableView *table = nullptr;
        DXCCMatrixModel *matrix = nullptr;
        QLineEdit *search = nullptr;
        QLabel *status = nullptr;
        QList<QCheckBox *> bandButtons;
        QPushButton *importButton = nullptr;
        QPushButton *updateButton = nullptr;
        QCheckBox *sound = nullptr;
        QLineEdit *overrideCall = nullptr;
        QComboBox *overrideEntity = nullptr;
        QTableView *overrideTable = nullptr;
        OverrideTableModel *overrides = nullptr;
        QPushButton *saveOverride = nullptr;
        QPushButton *deleteOverride = nullptr;
        QComboBox *flagEntity = nullptr;
        FramedFlagView *flagPreview = nullptr;
        QLabel *flagStatus = nullptr;
        QPushButton *chooseFlag = nullptr;
        QPushButton *resetFlag = nullptr;
        QLineEdit *waveURL = nullptr;
        QLineEdit *waveProfiles = nullptr;
        QLineEdit *waveKey = nullptr;
        QLabel *waveStatus = nullptr;
        QPushButton *saveWavelog = nullptr;
        QCheckBox *waveAuto = nullptr;
        QPushButton *sync = nullptr;
        QPushButton *fullSync = nullptr;
    };

    // key: the text of the key field of the window built before, when there was one.
    void build(const QString &key);
    QWidget *buildMatrixTab();
    QWidget *buildOverrideTab();
    QWidget *buildWavelogTab();
    QWidget *buildFlagTab();
    void rebuildColumns();
    const DXEntity *selectedFlagEntity() const;
    void flagChanged(const DXEntity &entity);

    DXCCStore &m_store;
    WavelogSync &m_wavelog;
    Preferences &m_preferences;
    FlagImages &m_flags;
    std::unique_ptr<QWidget> m_window;
    Widgets m_ui;
    bool m_builtEnglish = false;
    // The Wavelog fields keep what was typed when the window is built anew.
    QString m_waveURLText;
    QString m_waveProfilesText;
    ADIFFileImport *m_import = nullptr; // a child
};

} // namespace quorvel
