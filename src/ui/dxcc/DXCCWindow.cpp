/*
 * Builds the DXCC window with its four tabs and runs the two lengthy actions, the ADIF import and
 * the update. open() builds the widgets when needed, refreshes them and brings the window to the
 * front. The tabs belong to the window and are replaced with it when the language has changed,
 * while this object stays. Callbacks therefore hold a guarded pointer to this object and look up
 * m_confirmations only when they run, so a result reaches the tab that exists at that moment.
 */
#include "DXCCWindow.h"

#include "ConfirmationsTab.h"
#include "DXCCWindowParts.h"
#include "DXCCWindowTexts.h"
#include "FlagsTab.h"
#include "OverridesTab.h"
#include "WavelogTab.h"
#include "common/UIStrings.h"
#include "dxcc/DXCC.h"
#include "dxcc/DXCCTexts.h"
#include "dxcc/Wavelog.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quorvel {

using namespace DXCCWindowParts;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kMargin = 20;

} // namespace

DXCCWindow::DXCCWindow(DXCC &dxcc, Wavelog &wavelog, FlagImages &flags, QObject *parent)
    : QObject(parent), m_dxcc(dxcc), m_wavelog(wavelog), m_flags(flags), m_builtEnglish(UIStrings::english())
{
}

// Defined here because the unique_ptr needs the complete QWidget type to delete the window, and
// the header only declares it.
DXCCWindow::~DXCCWindow() = default;

void DXCCWindow::open()
{
    // The texts are fixed when the widgets are created, so another language calls for a new
    // window.
    if (!m_window || m_builtEnglish != UIStrings::english())
        build();
    reload();
    // Only a hidden window is centred; one already on screen stays where the operator put it. On a
    // free area of 1920 x 1040 at the origin, a frame of 1120 x 700 gets its top left corner at
    // (400, 170).
    if (!m_window->isVisible()) {
        QRect frame = m_window->frameGeometry();
        if (const QScreen *screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen()) {
            frame.moveCenter(screen->availableGeometry().center());
            m_window->move(frame.topLeft());
        }
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void DXCCWindow::build()
{
    // The Wavelog fields keep what was typed in the window built before.
    const WavelogTab::Typed typed =
        m_wavelogTab ? m_wavelogTab->typed() : WavelogTab::Typed{m_wavelog.savedAddress(), m_wavelog.savedProfiles(), {}};
    // Deletes the old tabs too, so typed() has to be read before this. The tab pointers are stale
    // from here until they are assigned again below.
    m_window.reset();
    m_builtEnglish = UIStrings::english();
    m_window = std::make_unique<QWidget>(nullptr, Qt::Window);
    m_window->setWindowTitle(t(u"DXCC – Bestätigungen und Zuordnungen", u"DXCC – confirmations and overrides"));
    m_window->resize(1120, 700);
    auto *outer = new QVBoxLayout(m_window.get());
    outer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    outer->setSpacing(10);
    m_tabs = new QTabWidget(m_window.get());
    m_tabs->setAccessibleName(u"DXCC"_s);
    outer->addWidget(m_tabs);
    m_confirmations = new ConfirmationsTab(m_dxcc, m_flags);
    // The tabs get the dialogs member itself, and FlagsTab keeps a reference to it. As it is
    // declared before m_window, it is destroyed after the widgets.
    m_overrides = new OverridesTab(m_dxcc, dialogs);
    m_wavelogTab = new WavelogTab(m_wavelog, typed);
    m_flagsTab = new FlagsTab(m_dxcc, m_flags, dialogs);
    m_tabs->addTab(m_confirmations, t(u"Bestätigt", u"Confirmed"));
    m_tabs->addTab(m_overrides, t(u"Rufzeichen-Zuordnungen", u"Callsign overrides"));
    m_tabs->addTab(m_wavelogTab, u"Wavelog"_s);
    m_tabs->addTab(m_flagsTab, t(u"Flaggen", u"Flags"));
    connect(m_confirmations, &ConfirmationsTab::importClicked, this, qOverload<>(&DXCCWindow::importFile));
    connect(m_confirmations, &ConfirmationsTab::updateClicked, this, &DXCCWindow::update);
    // A window rebuilt during an import must start with the button disabled; the import's callback
    // enables it again.
    m_confirmations->importButton()->setEnabled(!m_dxcc.importing());
}

void DXCCWindow::reload()
{
    // May be called before the first open(), when there are no tabs to refresh.
    if (!m_window)
        return;
    m_confirmations->reload();
    m_overrides->reload();
}

void DXCCWindow::update()
{
    if (m_confirmations)
        m_confirmations->setStatus(DXCCWindowTexts::updating().shown());
    QPointer<DXCCWindow> self(this);
    m_dxcc.updateNow([self](const QString &text) {
        if (self && self->m_confirmations)
            self->m_confirmations->setStatus(text);
    });
}

void DXCCWindow::importFile()
{
    if (!m_window || m_dxcc.importing())
        return;
    // The operator may take any time to choose, so the callback checks that this object still
    // exists.
    QPointer<DXCCWindow> self(this);
    dialogs.chooseFile(m_window.get(), t(u"ADIF-Datei importieren", u"Import an ADIF file"), {},
                       [self](const QString &path) {
                           if (self)
                               self->importFile(path);
                       });
}

void DXCCWindow::importFile(const QString &path)
{
    QPointer<DXCCWindow> self(this);
    const bool started = m_dxcc.importFile(path, [self](std::optional<ADIFImportCounts> counts) {
        if (!self)
            return;
        if (ConfirmationsTab *tab = self->m_confirmations) {
            tab->importButton()->setEnabled(true);
            // Counts mean success, and only then can the matrix have new checks; an empty optional
            // leads to the failure text.
            if (counts)
                tab->reload();
            tab->setStatus((counts ? adifImportSucceededText(counts->confirmedQSOs, counts->newChecks)
                                   : adifImportFailedText())
                               .shown());
        }
        emit self->importFinished();
    });
    // When no import was started, the button and the status line stay as they are. Otherwise the
    // button is locked until the callback above runs.
    if (!started || !m_confirmations)
        return;
    m_confirmations->importButton()->setEnabled(false);
    m_confirmations->setStatus(DXCCWindowTexts::readingADIF().shown());
}

} // namespace quorvel
