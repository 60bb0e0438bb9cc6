/*
 * Builds the window's rows from top to bottom in one vertical stack and then keeps them in step
 * with the services it is given. User input leaves through the setters of App, Reception and
 * MatchTable. What changes there comes back as signals, and each signal leads to a small show
 * function that reads the current state afresh instead of taking it from the signal. The build
 * functions create the widgets that the show functions dereference, so the constructor fills texts
 * and controls only after the whole stack exists. Labels and items begin mostly in German; the
 * show functions and retitleMenus put in the interface language.
 */
#include "MainWindow.h"

#include "BandReachLine.h"
#include "CallingHeaderView.h"
#include "ControlValues.h"
#include "Icons.h"
#include "MatchColumns.h"
#include "MatchTableModel.h"
#include "MatchTableView.h"
#include "Rows.h"
#include "StationDetailPane.h"
#include "Theme.h"
#include "app/App.h"
#include "app/SettingsControls.h"
#include "feed/FeedState.h"
#include "common/UIStrings.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The layout uses this on all four sides and defaultSize adds it twice to the width, so both have
// to read the same constant or the default width no longer fits the columns.
constexpr int kMargin = 26;
constexpr int kRowSpacing = 10;
// The floor of the window's size; the layout asks for more when its rows need it.
constexpr QSize kMinimumSize(1020, 500);
// The size set in the constructor, and the lower bound of what defaultSize proposes before the
// screen limits it.
constexpr QSize kSmallestDefault(1100, 650);
// Screens this high get the taller default.
constexpr int kTallScreen = 1080;

// The view selector's items, in the order of the views' raw values.
const Bilingual kViewTitles[] = {
    {QStringLiteral("Beide Richtungen"), QStringLiteral("Both ways")},
    {QStringLiteral("Nur sie hören dich"), QStringLiteral("Only they hear you")},
    {QStringLiteral("Nur du hörst sie"), QStringLiteral("Only you hear them")},
};
const Bilingual kViewName{QStringLiteral("Ansicht"), QStringLiteral("View")};
const Bilingual kReachMapTitle{QStringLiteral("&Karte"), QStringLiteral("&Map")}; // Alt+K, Alt+M
const Bilingual kReachMapName{QStringLiteral("Reichweite auf der Karte zeigen"), QStringLiteral("Show the reach on a map")};

// The language is asked for at the moment of the call, so existing items keep their old unit until
// retitleMenus sets them again. For 5 this gives "5 min" in English and "5 Min." in German.
QString reportAgeTitle(int minutes)
{
    return QString::number(minutes) + (UIStrings::english() ? QStringLiteral(" min") : QStringLiteral(" Min."));
}

// The legend's entries: a symbol in 12 pixels and its name in 11, 4 pixels apart.
QLabel *addLegendEntry(QHBoxLayout *row, QWidget *parent, const QString &symbol, const QColor &color,
                      const QString &german)
{
    // A layout of its own keeps symbol and name 4 pixels apart, independent of the wider spacing
    // between the entries in the legend's row.
    auto *entry = new QHBoxLayout;
    entry->setSpacing(4);
    auto *mark = Rows::label(symbol, parent, 12);
    // An invalid colour means that the label keeps its normal text colour; the tree and mountain
    // entries pass QColor() for this.
    if (color.isValid())
        Rows::setTextColor(mark, color);
    entry->addWidget(mark);
    entry->addWidget(Rows::note(german, parent));
    row->addLayout(entry);
    return mark;
}

} // namespace

// The services are kept as references and the model as a plain pointer, without taking ownership,
// so all of them have to outlive the window.
MainWindow::MainWindow(App &app, Reception &reception, Feed &feed, MatchTable &matches, MatchTableModel &model,
                       QWidget *parent)
    : QMainWindow(parent), m_app(app), m_reception(reception), m_feed(feed), m_matches(matches)
{
    setWindowTitle(QStringLiteral("Quorvel – direkt aus deinem Empfang"));
    resize(kSmallestDefault);

    m_content = new QWidget(this);
    auto *stack = new QVBoxLayout(m_content);
    stack->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    stack->setSpacing(kRowSpacing);
    setCentralWidget(m_content);

    // Each build function appends its row to the end of the stack, so the order of the calls is
    // the order on screen. Qt's default tab order follows the order of creation and therefore
    // moves along with it.
    buildTopRow(stack);
    stack->addWidget(Rows::label(QStringLiteral("Du hörst sie. Sie hören dich."), m_content, 27, QFont::Bold));
    auto *subline = Rows::label(
        QStringLiteral("Aktuell bei dir dekodiert · Gültigkeit der Gegenmeldung einstellbar von 1 bis 10 Minuten."),
        m_content);
    // With word wrap the label can become narrower than its sentence. Without it this long line
    // would push up the minimum width of the whole window.
    subline->setWordWrap(true);
    Rows::setTextColor(subline, Theme::secondaryText(subline->palette()));
    stack->addWidget(subline);
    buildStationRow(stack);
    buildBandRow(stack);
    buildReportAgeRow(stack);

    // The texts given to the net, local and count lines here are only a start; showStatus at the
    // end of the constructor replaces them with those of the current language.
    m_net = new StatusLine(Rows::label(feedStateText(m_feed.state()), m_content), m_content);
    auto *local = Rows::label(m_reception.status().de, m_content);
    local->setWordWrap(true);
    m_local = new StatusLine(local, m_content);
    m_count = new StatusLine(Rows::label(m_matches.countLine().de, m_content, 17, QFont::DemiBold), m_content);
    m_preferencesLine = Rows::label(QString(), m_content);
    m_preferencesLine->setWordWrap(true);
    m_preferencesLine->setTextInteractionFlags(Qt::TextSelectableByMouse); // the copy's path, for a file manager
    Rows::setTextColor(m_preferencesLine, Theme::kSystemRed);
    stack->addWidget(m_net);
    stack->addWidget(m_local);
    stack->addWidget(m_preferencesLine);
    stack->addWidget(m_count);
    buildLegend(stack);
    buildViewRow(stack);
    buildTable(stack, model);
    m_diagnostics = new StatusLine(Rows::note(QString(), m_content), m_content);
    stack->addWidget(m_diagnostics);

    // Each line follows its own source: a report changes the feed's lines and the count, not
    // the others.
    connect(&m_app, &App::statusChanged, this, &MainWindow::showPreferencesStatus);
    connect(&m_reception, &Reception::statusChanged, this, &MainWindow::showReceptionStatus);
    connect(&m_feed, &Feed::statusChanged, this, &MainWindow::showFeedStatus);
    connect(&m_matches, &MatchTable::refreshed, this, &MainWindow::showCount);
    connect(&m_app, &App::controlsChanged, this, &MainWindow::showControls);
    // The signals report later changes only, so the state that already exists has to be fetched
    // once by hand.
    showControls();
    showStatus();
    // Comes last because the layout's minimum depends on the texts just set and on whether the
    // preferences line is visible.
    fitMinimumSize();
}

// Takes the larger value in each direction: a layout hint of 1100 x 460 gives a minimum of 1100 x
// 500. An explicit minimum doesn't follow the layout, so this has to run again when texts or rows
// change their size.
void MainWindow::fitMinimumSize()
{
    // Everything above and below the table at its smallest, plus the table at its minimum.
    setMinimumSize(kMinimumSize.expandedTo(QMainWindow::minimumSizeHint()));
}

// Computes a size without applying it. It reads the header's current section widths and hidden
// columns, so the result holds for the columns as they are set at the time of the call.
QSize MainWindow::defaultSize(const QRect &available, int screenHeight) const
{
    // The table's width with every column it shows, the report columns at their narrowest.
    const QHeaderView *header = m_table->horizontalHeader();
    // A sum of widths in pixels, not a number of columns.
    int columns = 0;
    for (int column = 0; column < kMatchColumnCount; ++column) {
        if (header->isSectionHidden(column))
            continue;
        // A stretching column's present width comes from fitting it to the present view. Counting
        // that would feed the current window size back into the default, so its minimum is used
        // instead.
        columns += columnInfo(MatchColumn(column)).stretches ? MatchTableView::reportColumnMinimum()
                                                             : header->sectionSize(column);
    }
    // Reserved even while no scroll bar is visible, so that its appearance doesn't take width from
    // the columns.
    const int scrollBar = m_table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_table);
    const int frame = 2 * m_table->frameWidth();
    // The call column may be switched on later: room for it too.
    const int callColumn = header->isSectionHidden(int(MatchColumn::callAction))
                             ? columnInfo(MatchColumn::callAction).width : 0;
    const int width = columns + callColumn + scrollBar + frame + 2 * kMargin;

    // The window at its smallest holds the table at its minimum height; the taller default
    // gives the table room for its header and kRowsShown rows instead.
    const int table = m_header->height() + frame + kRowsShown * Theme::kRowHeight;
    // With a hint of 600 and a wanted table height of 360 this is 600 - 140 + 360 = 820. The
    // splitter's handle is part of the hint and stays counted.
    const int tall = QMainWindow::minimumSizeHint().height() - kTableMinimumHeight + table;

    // The width counts on every screen, the height only on tall ones: a 0 loses against the 650 of
    // kSmallestDefault. A needed width of 1240 on a screen 900 high gives 1240 x 650.
    QSize size = kSmallestDefault.expandedTo(QSize(width, screenHeight >= kTallScreen ? tall : 0));
    // The order matters: the available area cuts the size first, and the window's minimum has the
    // last word. On an area 1000 wide the result is still at least 1020.
    return size.boundedTo(available.size()).expandedTo(minimumSize());
}

// Nothing is connected here; the language box and the gear button are handed out through
// language() and settingsButton(). The box starts on Deutsch, because Qt selects the first item
// added to an empty combo box.
void MainWindow::buildTopRow(QVBoxLayout *stack)
{
    QHBoxLayout *row = Rows::row(stack, 12);
    row->addWidget(Rows::label(QStringLiteral("Sprache / Language"), m_content));
    m_language = new QComboBox(m_content);
    m_language->addItems({QStringLiteral("Deutsch"), QStringLiteral("English")});
    m_language->setAccessibleName(QStringLiteral("Sprache / Language"));
    row->addWidget(m_language);
    row->addStretch(1);
    m_settingsButton = new QToolButton(m_content);
    m_settingsButton->setAutoRaise(true);
    m_settingsButton->setFixedSize(28, 28);
    m_settingsButton->setIconSize(QSize(20, 20));
    m_settingsButton->setIcon(Icons::icon(Icons::Symbol::gear, palette().color(QPalette::WindowText)));
    row->addWidget(m_settingsButton);
}

// The callsign reaches App with every edit. The locator takes two steps: its text is stored while
// typing, but changeOwnLocator is called only when editing is finished.
void MainWindow::buildStationRow(QVBoxLayout *stack)
{
    QHBoxLayout *row = Rows::row(stack, 10);
    auto *callLabel = Rows::label(QStringLiteral("Rufzeichen"), m_content);
    row->addWidget(callLabel);
    m_call = new QLineEdit(m_content);
    m_call->setFixedWidth(155);
    m_call->setPlaceholderText(QStringLiteral("DL1ABC"));
    // The buddy ties the label to its field, which also lets a screen reader announce the field by
    // the label's text.
    callLabel->setBuddy(m_call);
    row->addWidget(m_call);
    auto *locatorLabel = Rows::label(QStringLiteral("Eigener Locator"), m_content);
    row->addWidget(locatorLabel);
    m_ownLocator = new QLineEdit(m_content);
    m_ownLocator->setFixedWidth(104);
    m_ownLocator->setPlaceholderText(QStringLiteral("JN58TD42"));
    locatorLabel->setBuddy(m_ownLocator);
    row->addWidget(m_ownLocator);
    m_start = new QPushButton(QStringLiteral("Starten / neu starten"), m_content);
    row->addWidget(m_start);
    row->addStretch(1);

    // textEdited is emitted for the user's edits but not for setText, so showControls can write
    // into both fields without the text coming back here.
    connect(m_call, &QLineEdit::textEdited, this, &MainWindow::pushCall);
    connect(m_ownLocator, &QLineEdit::textEdited, this, [this](const QString &text) { m_app.setOwnLocatorText(text); });
    // Return or leaving the field, not every keystroke.
    connect(m_ownLocator, &QLineEdit::editingFinished, this, [this] {
        // changeOwnLocator takes no argument, so the field's content is handed over first. This
        // also covers text that was set in code and thus never emitted textEdited.
        m_app.setOwnLocatorText(m_ownLocator->text());
        m_app.changeOwnLocator();
    });
    // The locator is stored once more in case the field holds text not yet delivered. The callsign
    // needs no such step here, as pushCall passes on each edit.
    connect(m_start, &QPushButton::clicked, this, [this] {
        m_app.setOwnLocatorText(m_ownLocator->text());
        m_app.start();
    });
}

void MainWindow::buildBandRow(QVBoxLayout *stack)
{
    QHBoxLayout *row = Rows::row(stack, 12);
    m_fallback = new QComboBox(m_content);
    m_fallback->addItems(manualBandTitles());
    m_fallback->setCurrentIndex(ControlValues::fallbackIndexOf(m_reception.fallbackBand()));
    row->addWidget(m_fallback);
    auto *note = Rows::note(QStringLiteral("Ein manuell gewähltes Band hat Vorrang vor den UDP-Frequenzdaten."), m_content);
    m_fallback->setAccessibleName(QStringLiteral("Band"));
    row->addWidget(note);
    row->addStretch(1);
    // activated is emitted for a choice by the user, not for setCurrentIndex, so showControls can
    // follow the reception's band without setting it again.
    connect(m_fallback, &QComboBox::activated, this, [this](int index) {
        m_reception.setFallbackBand(ControlValues::fallbackBandAt(index));
    });
}

void MainWindow::buildReportAgeRow(QVBoxLayout *stack)
{
    QHBoxLayout *row = Rows::row(stack, 12);
    auto *label = Rows::label(QStringLiteral("Gegenmeldung höchstens"), m_content);
    row->addWidget(label);
    m_reportAge = new QComboBox(m_content);
    // Index and minutes differ by one: index 0 is 1 minute and index 9 is 10 minutes. retitleMenus
    // relies on the same order.
    for (int minutes = 1; minutes <= 10; ++minutes)
        m_reportAge->addItem(reportAgeTitle(minutes));
    m_reportAge->setCurrentIndex(ControlValues::reportAgeIndexOf(m_matches.reportAge()));
    label->setBuddy(m_reportAge);
    row->addWidget(m_reportAge);
    row->addWidget(Rows::label(QStringLiteral("alt · wirkt sofort"), m_content));
    row->addStretch(1);
    connect(m_reportAge, &QComboBox::activated, this,
            [this](int index) { m_matches.setReportAge(ControlValues::reportAgeAt(index)); });
}

void MainWindow::buildLegend(QVBoxLayout *stack)
{
    QHBoxLayout *row = Rows::row(stack, 18);
    const struct {
        QString symbol;
        QColor color;
        QString name;
        Bilingual markName; // what a screen reader says for the symbol
    } entries[] = {
        {QStringLiteral("\u25CF"), Theme::kSystemRed, QStringLiteral("Neues Land"),
         {QStringLiteral("Roter Punkt"), QStringLiteral("Red dot")}},
        {QStringLiteral("\u25CF"), Theme::kSystemOrange, QStringLiteral("Neues Band"),
         {QStringLiteral("Oranger Punkt"), QStringLiteral("Orange dot")}},
        {QStringLiteral("\u25CF"), Theme::kLocator, QStringLiteral("Neuer Locator"),
         {QStringLiteral("Olivgrüner Punkt"), QStringLiteral("Olive dot")}},
        {QStringLiteral("\U0001F332"), QColor(), QStringLiteral("POTA"), {QStringLiteral("Baum"), QStringLiteral("Tree")}},
        {QStringLiteral("\u26F0\uFE0F"), QColor(), QStringLiteral("SOTA"),
         {QStringLiteral("Berg"), QStringLiteral("Mountain")}},
    };
    // The first three symbols are the same character and differ only in colour, so each mark is
    // kept with a name that can be spoken. retitleMenus gives the marks these names.
    for (const auto &entry : entries)
        m_legendMarks.append({addLegendEntry(row, m_content, entry.symbol, entry.color, entry.name), entry.markName});
    row->addStretch(1);
}

// The view selector and the line of where the operator's signal gets out.
void MainWindow::buildViewRow(QVBoxLayout *stack)
{
    QHBoxLayout *row = Rows::row(stack, 18);
    m_view = new QComboBox(m_content);
    // An item's index has to equal the raw value of its view, because the selection below is set
    // by that value. A new view therefore needs its title at the matching place in kViewTitles.
    for (const Bilingual &title : kViewTitles)
        m_view->addItem(title.de);
    m_view->setCurrentIndex(rawValue(m_matches.view()));
    m_view->setAccessibleName(kViewName.de);
    row->addWidget(m_view);
    m_bandReach = new BandReachLine(m_matches, m_app.clock(), m_content);
    // The stretch of 1 gives this line all the spare width, so the row needs no empty stretch at
    // its end and the map button stays at the right edge.
    row->addWidget(m_bandReach, 1);
    m_reachMap = new QPushButton(kReachMapTitle.de, m_content);
    m_reachMap->setAccessibleName(kReachMapName.de);
    m_reachMap->setToolTip(kReachMapName.de);
    row->addWidget(m_reachMap);
    connect(m_view, &QComboBox::activated, this,
            [this](int index) { m_matches.setView(ControlValues::viewAt(index)); });
}

void MainWindow::buildTable(QVBoxLayout *stack, MatchTableModel &model)
{
    m_table = new MatchTableView(m_content);
    m_header = new CallingHeaderView(m_table);
    m_table->setHorizontalHeader(m_header);
    // Taking the header switches its sort indicator off (the view itself does not sort).
    m_header->setSortIndicatorShown(true);
    // From here on the header has its sections and the view its selection model. The section
    // sizes, the hidden column and the selectionChanged connection below depend on that. Setting
    // another model later would bring a new selection model without this connection.
    m_table->setModel(&model);
    m_table->setMinimumHeight(kTableMinimumHeight);
    m_table->setAccessibleName(QStringLiteral("Quorvel"));
    for (int column = 0; column < kMatchColumnCount; ++column) {
        const MatchColumnInfo &info = columnInfo(MatchColumn(column));
        m_header->setSectionResizeMode(column, QHeaderView::Fixed); // the report columns are fitted by the view
        m_header->resizeSection(column, info.width);
    }
    m_header->setMinimumSectionSize(24);
    // The column starts out as the reply setting is at this moment. defaultSize adds its width
    // even while it is hidden.
    m_table->setColumnHidden(int(MatchColumn::callAction), !m_matches.replyEnabled());

    // The selected station's details under the table; the operator may fold them away.
    m_model = &model;
    m_tableSplitter = new QSplitter(Qt::Vertical, m_content);
    m_tableSplitter->setChildrenCollapsible(false);
    m_tableSplitter->addWidget(m_table);
    m_detail = new StationDetailPane(m_tableSplitter);
    m_tableSplitter->addWidget(m_detail);
    // Child 1 is the detail pane; it is exempted from the rule above, while the table can't be
    // dragged shut. The index is valid only once both widgets have been added.
    m_tableSplitter->setCollapsible(1, true);
    m_tableSplitter->setStretchFactor(0, 3);
    m_tableSplitter->setStretchFactor(1, 1);
    // A splitter's minimum counts every child, the folded details too; the window's minimum is
    // the table's, and the details open only as far as the window has room for them.
    m_tableSplitter->setMinimumHeight(kTableMinimumHeight + m_tableSplitter->handleWidth());
    stack->addWidget(m_tableSplitter, 1);
    // A refresh can change what is known about the selected station although the selection stays
    // the same.
    connect(&m_matches, &MatchTable::refreshed, this, &MainWindow::showSelectedStation);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &MainWindow::showSelectedStation);
    // On a model reset the selection model clears itself without emitting selectionChanged.
    // Without this connection the pane could keep showing a station that is no longer selected.
    connect(&model, &QAbstractItemModel::modelReset, this, &MainWindow::showSelectedStation);
}

// Goes from the selection to the model's row and from there to the station's details. If there is
// no selection or the model has no such row, the pane gets nullopt. The row pointer is used only
// within this call, so it isn't held across a refresh.
void MainWindow::showSelectedStation()
{
    // Asked at every refresh; without a selection there is no list to make.
    const QItemSelectionModel &selection = *m_table->selectionModel();
    const QModelIndexList selected = selection.hasSelection() ? selection.selectedRows() : QModelIndexList();
    const MatchRow *row = selected.isEmpty() ? nullptr : m_model->row(selected.first().row());
    m_detail->showStation(row ? std::optional<StationDetail>(m_matches.stationDetail(*row)) : std::nullopt);
}

// Changes the callsign in a copy of all controls and hands the whole set back, so the other
// settings keep their values.
void MainWindow::pushCall()
{
    SettingsControls controls = m_app.controls();
    controls.call = m_call->text();
    m_app.setControls(controls);
}

void MainWindow::showStatus()
{
    showFeedStatus();
    showReceptionStatus();
    showPreferencesStatus();
    showCount();
}

void MainWindow::showFeedStatus()
{
    m_net->setText(UIStrings::text(feedStateText(m_feed.state())));
    // The colour follows live(), not the state whose text is shown.
    Rows::setTextColor(m_net->label(), m_feed.live() ? Theme::kSystemGreen : Theme::secondaryText(palette()));
    m_diagnostics->setText(m_feed.diagnostics().shown());
}

void MainWindow::showReceptionStatus()
{
    m_local->setText(m_reception.status().shown());
}

void MainWindow::showPreferencesStatus()
{
    m_preferencesLine->setText(m_app.preferencesStatus().shown());
    // An empty line is hidden so that the stack closes the gap instead of leaving a blank row.
    m_preferencesLine->setVisible(!m_preferencesLine->text().isEmpty());
}

void MainWindow::showCount()
{
    m_count->setText(m_matches.countLine().shown());
}

// Changes the texts in place instead of refilling the boxes, since clearing a box would lose its
// current choice.
void MainWindow::retitleMenus()
{
    for (const auto &[mark, name] : std::as_const(m_legendMarks))
        mark->setAccessibleName(name.shown());
    for (int minutes = 1; minutes <= m_reportAge->count(); ++minutes)
        m_reportAge->setItemText(minutes - 1, reportAgeTitle(minutes));
    // Only the first item is looked up again; the other bands keep the titles they got in
    // buildBandRow.
    m_fallback->setItemText(0, UIStrings::text(manualBandTitles().first()));
    for (int view = 0; view < m_view->count(); ++view)
        m_view->setItemText(view, kViewTitles[view].shown());
    m_view->setAccessibleName(kViewName.shown());
    m_view->setToolTip(kViewName.shown());
    m_reachMap->setText(kReachMapTitle.shown());
    m_reachMap->setAccessibleName(kReachMapName.shown());
    m_reachMap->setToolTip(kReachMapName.shown());
}

void MainWindow::showControls()
{
    // Written only when different: setText moves the cursor to the end and drops selection and
    // undo history, which would disturb someone who is typing.
    if (m_call->text() != m_app.controls().call)
        m_call->setText(m_app.controls().call);
    if (const int fallback = ControlValues::fallbackIndexOf(m_reception.fallbackBand()); m_fallback->currentIndex() != fallback)
        m_fallback->setCurrentIndex(fallback);
    if (m_ownLocator->text() != m_app.ownLocatorText())
        m_ownLocator->setText(m_app.ownLocatorText());
    if (const auto &error = m_app.ownLocatorError()) {
        Rows::setTextColor(m_ownLocator, Theme::kSystemRed);
        m_ownLocator->setToolTip(error->shown());
    } else {
        // A default palette removes the field's own colours, so it inherits the normal ones again.
        m_ownLocator->setPalette(QPalette());
        m_ownLocator->setToolTip(QString());
    }
}

// The base class decides first, and closed() is emitted only for an accepted event, so a refused
// close doesn't look like a closed window.
void MainWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

} // namespace quorvel
