#pragma once

#include "DXCCDialogs.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QTabWidget;
class QWidget;

namespace quorvel {

class ConfirmationsTab;
class DXCC;
class FlagImages;
class FlagsTab;
class OverridesTab;
class Wavelog;
class WavelogTab;

// The DXCC window: the confirmations with the band switches, the ADIF import and the CTY.DAT
// update; the callsign overrides; the Wavelog connection; and the operator's own flag pictures,
// one tab each. Built on the first open() and again on the next open() after a language change,
// so that every text is in the language of that moment; closing keeps it. The import and the
// update run here, as they outlive a tab built anew. Talks to the DXCC and Wavelog facades; the
// desktop calls reload() when the DXCC data changed. Owned by the desktop once opened.
class DXCCWindow final : public QObject {
    Q_OBJECT
public:
    DXCCWindow(DXCC &dxcc, Wavelog &wavelog, FlagImages &flags, QObject *parent = nullptr);
    ~DXCCWindow() override;

    // Shows the window in front, building it when there is none or it was built in the other
    // language.
    void open();
    // The tabs anew from the DXCC data.
    void reload();

    // The file chooser and the beep; tests answer them directly.
    DXCCDialogs dialogs = DXCCDialogs::standard();

    // The actions that outlive a tab.
    void importFile();
    void importFile(const QString &path);
    void update();

    // The window and its tabs, for the desktop and the tests; null before the first open().
    QWidget *window() const { return m_window.get(); }
    bool builtEnglish() const { return m_builtEnglish; }
    QTabWidget *tabs() const { return m_tabs; }
    ConfirmationsTab *confirmationsTab() const { return m_confirmations; }
    OverridesTab *overridesTab() const { return m_overrides; }
    WavelogTab *wavelogTab() const { return m_wavelogTab; }
    FlagsTab *flagsTab() const { return m_flagsTab; }

signals:
    void importFinished(); // an ADIF file import ended, and the status line tells how

private:
    void build();

    DXCC &m_dxcc;
    Wavelog &m_wavelog;
    FlagImages &m_flags;
    std::unique_ptr<QWidget> m_window;
    bool m_builtEnglish = false;
    QTabWidget *m_tabs = nullptr;
    ConfirmationsTab *m_confirmations = nullptr;
    OverridesTab *m_overrides = nullptr;
    WavelogTab *m_wavelogTab = nullptr;
    FlagsTab *m_flagsTab = nullptr;
};

} // namespace quorvel
