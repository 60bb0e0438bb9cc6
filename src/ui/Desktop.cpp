/*
 * Creates the windows and connects them to the application core, so that the widgets and the core
 * need not know each other. Clicks and menu choices are turned into calls on the match table, the
 * maps or the settings, and the core's signals update the model, selection and notifications.
 * launch() must run once after construction: it registers and applies the texts, starts the core
 * and shows the main window. terminate() saves the layout and stops the core. Selection and sort
 * order flow both ways, so guards keep an update from the core from returning as user input.
 */
#include "Desktop.h"

#include "BandReachLine.h"
#include "CallbookLink.h"
#include "CallingFilterPopover.h"
#include "CallingHeaderView.h"
#include "ColumnChooser.h"
#include "ControlValues.h"
#include "Icons.h"
#include "LiveViewSettings.h"
#include "MainWindow.h"
#include "MatchTableTexts.h"
#include "MatchTableView.h"
#include "SettingsWindow.h"
#include "StationDetailPane.h"
#include "Theme.h"
#include "UiLogging.h"
#include "WindowAccessibility.h"
#include "ui/dxcc/DXCCWindow.h"
#include "app/App.h"
#include "common/Preferences.h"
#include "common/UIStrings.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>

namespace quorvel {

namespace {

const QString kGeometryKey = QStringLiteral("mainWindowGeometry");
const QString kDetailSplitterKey = QStringLiteral("detailPaneSplitter");
const QString kMainTitle = QStringLiteral("Quorvel – direkt aus deinem Empfang");
const QString kSettingsTitle = QStringLiteral("Einstellungen");
const QString kSettingsItem = QStringLiteral("Einstellungen …");
const QString kQuitItem = QStringLiteral("Quorvel beenden");

// The frame includes the title bar and borders, so the window is centred as the operator sees it.
// Without a screen it stays where it is.
void centre(QWidget &window, const QScreen *screen)
{
    if (!screen)
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

} // namespace

Desktop::Desktop(App &app, Preferences &preferences, QObject *parent)
    : QObject(parent), m_app(app), m_preferences(preferences),
      m_flags(DXCC::resourceFolder(), app.dxcc().customFlagFolder()),
      m_model(app.table(), m_flags, preferences.text(QStringLiteral("callbookName")).value_or(QStringLiteral("QRZ.com"))),
      m_maps(app, app.table(), preferences),
      m_callbookHost(preferences.text(QStringLiteral("callbookHost")).value_or(QStringLiteral("www.qrz.com")))
{
    QApplication::setWindowIcon(Icons::applicationIcon());
    installWindowAccessibility();
    m_main = std::make_unique<MainWindow>(app, app.reception(), app.feed(), app.table(), m_model);
    m_settings = std::make_unique<SettingsWindow>(app, app.reception(), app.table());
    m_columns = std::make_unique<ColumnChooser>(*m_main->header(), m_model, preferences);
    // The chooser has only read the stored choice so far, so this first call is what hides the
    // sections.
    m_columns->apply(app.table().replyEnabled());
    m_main->detailPane()->setFlags(&m_flags);
    m_main->bandReach()->setFlags(&m_flags);
    m_maps.setMainWindow(m_main.get());
    m_popover = new CallingFilterPopover(m_main.get());
    // Setting an index in code does not emit activated, the signal connected below. Only a choice
    // by the operator therefore reaches changeCallingFilter() or changeLanguage().
    m_popover->filter()->setCurrentIndex(rawValue(app.table().callingFilter()));
    m_main->language()->setCurrentIndex(UIStrings::english() ? 1 : 0);
    buildMenu();
    bindTable();

    connect(m_main->language(), &QComboBox::activated, this, &Desktop::changeLanguage);
    connect(m_main->settingsButton(), &QToolButton::clicked, this, &Desktop::openSettings);
    // Queued, so the program quits from the event loop and not in the middle of the window's own
    // close handling.
    connect(m_main.get(), &MainWindow::closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    connect(m_settings->dxccButton(), &QPushButton::clicked, this, &Desktop::openDXCC);
    // The DXCC window exists only after it was first opened, and until then there is nothing to
    // reload.
    connect(&m_app, &App::dxccDataChanged, this, [this] {
        if (m_dxcc)
            m_dxcc->reload();
    });
    connect(m_settings.get(), &SettingsWindow::replyModeChanged, this, &Desktop::updateCallVisibility);
    connect(m_popover->filter(), &QComboBox::activated, this, &Desktop::changeCallingFilter);
    connect(&m_app.table(), &MatchTable::alertSound, &m_sound, &AlertSound::play);
    connect(this, &Desktop::distanceClicked, &m_maps, &MapWindows::openPathMap);
    connect(m_main->reachMapButton(), &QPushButton::clicked, &m_maps, &MapWindows::openReachMap);
    connect(m_main->bandReach(), &BandReachLine::showOnMap, &m_maps,
            [this](const QString &band) { m_maps.openReachMapOn(band); });
    connect(&m_maps, &MapWindows::stationChosen, this, &Desktop::selectStation);
    connect(&m_app.table(), &MatchTable::newOne, this,
            [this](const NewOneNotice &notice) { m_notifier.notify(notice, m_app.table().replyEnabled()); });
    // Acting on a notification as on the row: calling as a double-click does, or showing it.
    connect(&m_notifier, &DesktopNotifier::callRequested, this, [this](const Key &station) {
        // The notification may outlive its row. If the station has left the table meanwhile, the
        // operator gets a status text instead of a call.
        if (m_app.table().keys().contains(station))
            m_app.table().callStation(station);
        else
            m_app.reception().showStatus(NewOneNotice::gone(station.call));
    });
    connect(&m_notifier, &DesktopNotifier::showRequested, this, [this](const Key &station) {
        if (!selectStation(station))
            m_app.reception().showStatus(NewOneNotice::gone(station.call));
    });
    connect(&m_app.table(), &MatchTable::clipboardText, this, [](const QString &text) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(text);
    });
}

Desktop::~Desktop()
{
    // Covers a Desktop that is destroyed without an earlier terminate(). After one, the call does
    // nothing.
    terminate();
}

void Desktop::buildMenu()
{
    QMenu *menu = m_main->menuBar()->addMenu(QStringLiteral("Quorvel"));
    m_settingsAction = menu->addAction(kSettingsItem, this, &Desktop::openSettings);
    m_settingsAction->setMenuRole(QAction::PreferencesRole);
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Preferences);
    if (keys.isEmpty()) // most Linux desktops bind nothing; Ctrl+, is what operators try
        keys.append(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    m_settingsAction->setShortcuts(keys);
    // Both keys work from every window of the program, not only from the main window.
    m_settingsAction->setShortcutContext(Qt::ApplicationShortcut);
    menu->addSeparator();
    m_quitAction = menu->addAction(kQuitItem, qApp, &QCoreApplication::quit);
    m_quitAction->setMenuRole(QAction::QuitRole);
    QList<QKeySequence> quitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
    if (quitKeys.isEmpty()) // Windows binds nothing to quitting
        quitKeys.append(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_quitAction->setShortcuts(quitKeys);
    m_quitAction->setShortcutContext(Qt::ApplicationShortcut);
}

void Desktop::bindTable()
{
    MatchTableView *table = m_main->table();
    CallingHeaderView *header = m_main->header();
    MatchTable &matches = m_app.table();
    connect(&matches, &MatchTable::rowsReloaded, &m_model, &MatchTableModel::reload);
    // The model announces the rows that changed, colours included; the view repaints those.
    connect(&matches, &MatchTable::rowsUpdated, &m_model, &MatchTableModel::update);
    connect(&matches, &MatchTable::selectionChanged, this, &Desktop::showSelection);
    // Passes the operator's selection on to the core. While showSelection() is changing the
    // selection itself the signal is ignored, as it would otherwise send the core's own selection
    // back to it.
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, table] {
        if (m_showingSelection)
            return;
        const QModelIndexList rows = table->selectionModel()->selectedRows();
        // Row -1 tells the core that nothing is selected.
        m_app.table().selectRow(rows.isEmpty() ? -1 : rows.first().row());
    });
    // A reload keeps the view still: the station at the top stays at the top, the selection
    // follows its station without scrolling.
    connect(&m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this, table] {
        // Taken before the reset, while the row numbers still fit the old rows. The station's key
        // is kept as well, because the same station may be in row 12 now and in row 15 afterwards.
        m_place = table->place();
        const MatchRow *top = m_model.row(m_place.topRow);
        m_topStation = top ? std::optional<Key>(top->key) : std::nullopt;
    });
    connect(&m_model, &QAbstractItemModel::modelReset, this, [this, table] {
        // The selection comes first and the scroll position last, so the restored place is the one
        // that stands. The row passed is -1 if the table was empty before or the former top
        // station is gone.
        showSelection(m_app.table().selectedRow());
        table->restorePlace(m_place, m_topStation ? m_model.rowOf(*m_topStation) : -1);
    });
    connect(table, &MatchTableView::firstClick, &matches, &MatchTable::firstClick);
    connect(table, &MatchTableView::stationDoubleClicked, &matches, [&matches](const QString &column) {
        matches.doubleClick(ControlValues::doubleClickTargetOf(column));
    });
    connect(table, &MatchTableView::actionClicked, this, &Desktop::rowAction);
    connect(table, &MatchTableView::flagClicked, this, [this](int row) {
        // The row may no longer exist by the time the click is handled. The signal goes out for
        // any row found, but a map opens only if the row has a DX entity.
        if (const MatchRow *match = m_model.row(row)) {
            emit flagClicked(match->key);
            if (match->dx)
                m_maps.openAreaMap(*match->dx);
        }
    });
    connect(header->filterButton(), &QToolButton::clicked, this, &Desktop::showCallingFilter);
    connect(header, &QHeaderView::sortIndicatorChanged, this, &Desktop::sortChanged);
    // Scrolling moves the sections without any of the header's signals that place the button, so
    // the button is moved from here.
    connect(table->horizontalScrollBar(), &QScrollBar::valueChanged, header, &CallingHeaderView::positionFilter);
}

// Only collects the texts and the functions that set them. Nothing changes on screen until
// applyLanguage() applies the collection, so this must come before it.
void Desktop::registerTexts()
{
    m_texts.collect(m_main->content());
    m_texts.collect(m_settings->content());
    m_texts.collect(m_popover);
    m_texts.add(m_settings->startOnLaunch(),
                Bilingual{QStringLiteral("Beim Öffnen starten"), QStringLiteral("Start receiving when Quorvel opens")});
    m_texts.add(m_settings->notifyNewCountry(),
                Bilingual{QStringLiteral("Benachrichtigung bei neuem Land"), QStringLiteral("Notify on a new country")});
    m_texts.add(m_settings->notifyNewBand(),
                Bilingual{QStringLiteral("… auch bei neuem Band"), QStringLiteral("… also on a new band")});
    m_settings->liveView()->registerTexts(m_texts);
    m_texts.add([this] { m_settings->setWindowTitle(UIStrings::text(kSettingsTitle)); });
    m_texts.add([this] { m_settingsAction->setText(UIStrings::text(kSettingsItem)); });
    m_texts.add([this] { m_main->setWindowTitle(UIStrings::text(kMainTitle)); });
    m_texts.add([this] { m_quitAction->setText(UIStrings::text(kQuitItem)); });
    // The column titles: the model gives them in the language of the moment.
    m_texts.add([this] { m_model.retitle(); });
}

// The order matters: texts are registered before applyLanguage() applies them, and the header
// shows the stored sort before the core launches. The geometry is restored after the minimum size
// was fitted to the texts and before the window appears, so it does not jump.
void Desktop::launch(bool startNow)
{
    registerTexts();
    applySort();
    m_app.launch();
    m_app.liveView().startFromSettings();
    applyLanguage();
    restoreGeometry();
    m_main->show();
    m_main->raise();
    m_main->activateWindow();
    // The zero timer delays the click until the event loop runs. It takes the same path as a click
    // by the operator.
    if (startNow || m_app.startOnLaunch())
        QTimer::singleShot(0, m_main->startButton(), &QPushButton::click);
}

void Desktop::terminate()
{
    // Both the destructor and an outside caller may get here, and only the first call saves the
    // layout and stops the core.
    if (m_terminated)
        return;
    m_terminated = true;
    // The window state is binary, so it is stored as Base64 to fit a text preference.
    m_preferences.setText(kGeometryKey, QString::fromLatin1(m_main->saveGeometry().toBase64()));
    m_preferences.setText(kDetailSplitterKey, QString::fromLatin1(m_main->tableSplitter()->saveState().toBase64()));
    m_app.terminate();
}

void Desktop::restoreGeometry()
{
    const QByteArray splitter =
        QByteArray::fromBase64(m_preferences.text(kDetailSplitterKey).value_or(QString()).toLatin1());
    // The station details start folded away: at the default window size the table needs the room.
    if (splitter.isEmpty() || !m_main->tableSplitter()->restoreState(splitter))
        m_main->tableSplitter()->setSizes({1, 0});

    const QByteArray saved = QByteArray::fromBase64(m_preferences.text(kGeometryKey).value_or(QString()).toLatin1());
    if (!saved.isEmpty() && m_main->restoreGeometry(saved)) {
        // Usable when the title bar lies on a screen: after a screen change it may not.
        const QRect frame = m_main->frameGeometry();
        // A point in the middle of the title bar, 10 pixels below the top edge. A frame at 100, 50
        // that is 1200 wide gives 699, 60. If no screen contains it, the operator could not grab
        // the window, and the default placement below takes over.
        const QPoint titleBar(frame.center().x(), frame.top() + 10);
        for (const QScreen *screen : QGuiApplication::screens())
            if (screen->availableGeometry().contains(titleBar))
                return;
    }
    // Reached when nothing was stored, the stored geometry was refused or its title bar lies off
    // every screen.
    const QScreen *screen = m_main->screen() ? m_main->screen() : QGuiApplication::primaryScreen();
    if (screen)
        m_main->resize(m_main->defaultSize(screen->availableGeometry(), screen->geometry().height()));
    centre(*m_main, screen);
}

// Runs at launch and at each change of language. The popover must be retitled before
// updateFilterIcon(), which puts the filter's current text into the button's tooltip. The widths
// are fitted only once the new texts are in place.
void Desktop::applyLanguage()
{
    m_texts.apply();
    m_settings->retitleMenus();
    m_main->retitleMenus();
    m_popover->retitleMenus();
    m_main->showStatus();
    m_settings->showStatus();
    m_main->showControls();
    const QString settings = UIStrings::text(kSettingsTitle);
    m_main->settingsButton()->setToolTip(settings);
    m_main->settingsButton()->setAccessibleName(settings);
    m_main->settingsButton()->setAccessibleDescription(settings);
    updateCallVisibility();
    updateFilterIcon();
    describeSort();
    // The texts' lengths changed: the report columns' narrowest width and the window's smallest size.
    m_main->table()->fitReportColumns();
    m_main->fitMinimumSize();
    m_app.table().refresh();
}

void Desktop::changeLanguage(int index)
{
    // The language menu has English at index 1, matching the index set in the constructor.
    const bool english = index == 1;
    UIStrings::chooseEnglish(m_preferences, english);
    applyLanguage();
}

void Desktop::openSettings()
{
    // A window that is already open keeps the place the operator gave it and is only brought to
    // the front.
    if (!m_settings->isVisible())
        centre(*m_settings, m_main->screen() ? m_main->screen() : QGuiApplication::primaryScreen());
    m_settings->show();
    m_settings->raise();
    m_settings->activateWindow();
}

void Desktop::openDXCC()
{
    // Created on first use and then kept, so later openings show the same window.
    if (!m_dxcc)
        m_dxcc = std::make_unique<DXCCWindow>(m_app.dxcc(), m_app.wavelog(), m_flags);
    m_dxcc->open();
}

// Called when the settings switch the reply mode and on a change of language. The call column's
// visibility depends on the reply state, so it is applied again before the model reloads.
void Desktop::updateCallVisibility()
{
    m_columns->apply(m_app.table().replyEnabled());
    m_model.reload();
}

void Desktop::updateFilterIcon()
{
    QToolButton *button = m_main->header()->filterButton();
    // The filled symbol in the highlight colour shows that a filter is hiding rows, even while the
    // popover is closed.
    const bool all = m_app.table().callingFilter() == CallingFilter::all;
    button->setIcon(all ? Icons::icon(Icons::Symbol::filter, Theme::kSecondaryIcon)
                        : Icons::icon(Icons::Symbol::filterFill, button->palette().color(QPalette::Highlight)));
    const QString word = UIStrings::text(QStringLiteral("Ruf-Filter"));
    const QString label = word + QStringLiteral(": ") + m_popover->filter()->currentText();
    button->setAccessibleDescription(word);
    button->setToolTip(label);
    button->setAccessibleName(label);
    m_main->header()->positionFilter();
}

void Desktop::showCallingFilter()
{
    m_popover->toggle(m_main->header()->filterButton());
}

void Desktop::changeCallingFilter(int index)
{
    // The table must have the new filter before updateFilterIcon() runs, because the icon is
    // chosen from the table's value and not from the index.
    m_app.table().setCallingFilter(ControlValues::callingFilterAt(index));
    updateFilterIcon();
    m_popover->hide();
}

void Desktop::applySort()
{
    const TableSort sort = m_app.table().sort();
    // The table's own order belongs to no column, so no header is marked.
    if (sort.column == MatchSort::recent) {
        // The header's own default would mark the first column.
        const QSignalBlocker quiet(m_main->header());
        m_main->header()->setSortIndicator(-1, Qt::DescendingOrder);
        describeSort();
        return;
    }
    m_sortColumn = ControlValues::sortColumnOf(sort);
    m_sortOrder = sort.ascending() ? Qt::AscendingOrder : Qt::DescendingOrder;
    // Without the blocker, setting the indicator would emit sortIndicatorChanged and sortChanged()
    // would send the sort back to the table it has just come from.
    const QSignalBlocker quiet(m_main->header());
    m_main->header()->setSortIndicator(m_sortColumn, m_sortOrder);
    describeSort();
}

void Desktop::describeSort()
{
    const QString column = m_sortColumn >= 0 ? columnTitle(MatchColumn(m_sortColumn)) : QString();
    m_main->header()->setAccessibleDescription(MatchTableTexts::sortOrder(column, m_sortOrder == Qt::AscendingOrder));
}

// The header has already moved its indicator when this runs. For a column that cannot sort, the
// indicator is put back to the remembered column with signals blocked, so this method is not
// entered again. Column -1 means the indicator was cleared; it passes the check, and sortOf()
// turns it into the newest first order.
void Desktop::sortChanged(int column, Qt::SortOrder order)
{
    if (column >= 0 && !sortable(MatchColumn(column))) {
        // Only the two report columns sort; any other header click leaves the order alone.
        const QSignalBlocker quiet(m_main->header());
        m_main->header()->setSortIndicator(m_sortColumn, m_sortOrder);
        return;
    }
    m_sortColumn = column;
    m_sortOrder = order;
    describeSort();
    m_app.table().setSort(ControlValues::sortOf(column, order));
}

void Desktop::rowAction(const Key &key, MatchColumn column)
{
    switch (column) {
    case MatchColumn::copyAction:
        m_app.table().copy(key);
        break;
    case MatchColumn::callAction:
        m_app.table().callRowStation(key);
        break;
    case MatchColumn::workedAction:
        m_app.table().markWorked(key);
        break;
    case MatchColumn::qrzAction:
        // An empty host or callsign gives an invalid URL, and then no browser is opened.
        if (const QUrl url = callbookURL(m_callbookHost, key.call); url.isValid())
            QDesktopServices::openUrl(url);
        break;
    case MatchColumn::distance:
        emit distanceClicked(key);
        // The constructor connects this signal to the path map, so the map opens from here.
        break;
    default:
        break;
    }
}

// Used by the maps and by notifications. The result is false if the station is no longer in the
// table, which lets the notification handler show a status text instead.
bool Desktop::selectStation(const Key &station)
{
    // The position in keys() is used as the model's row below, so both must keep the same order.
    const int row = int(m_app.table().keys().indexOf(station));
    if (row < 0)
        return false;
    m_app.table().selectRow(row);
    showSelection(row);
    // Showing the selection is meant to leave the scroll position alone, so the row has to be
    // brought into view separately.
    m_main->table()->scrollTo(m_model.index(row, 0));
    // Raising a minimised window does not restore it, so that is done first.
    if (m_main->isMinimized())
        m_main->showNormal();
    m_main->raise();
    m_main->activateWindow();
    return true;
}

void Desktop::showSelection(int row)
{
    MatchTableView *table = m_main->table();
    // The selection model emits its signal during the next call. The flag makes the handler in
    // bindTable() ignore it, so it must be set before and cleared straight after.
    m_showingSelection = true;
    table->selectRowInPlace(row);
    m_showingSelection = false;
}

} // namespace quorvel
