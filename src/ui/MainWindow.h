#pragma once

#include "StatusLine.h"
#include "common/UIStrings.h"

#include <QList>
#include <QMainWindow>

#include <utility>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QToolButton;
class QVBoxLayout;

namespace quorvel {

class App;
class Feed;
class MatchTable;
class Reception;
class BandReachLine;
class CallingHeaderView;
class MatchTableModel;
class MatchTableView;
class StationDetailPane;

// The main window: language and settings row, headline, callsign and own locator with Start,
// the manual band and the report age, the three status lines, the legend, the match table and
// the feed diagnostics. Its station controls are bound to App, the band to the reception, the
// report age and the view to the match table; its status lines follow the facades' signals in
// the interface language.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(App &app, Reception &reception, Feed &feed, MatchTable &matches, MatchTableModel &model,
               QWidget *parent = nullptr);

    // The content stack, for the registration of the static texts.
    QWidget *content() const { return m_content; }
    MatchTableView *table() const { return m_table; }
    CallingHeaderView *header() const { return m_header; }
    QComboBox *language() const { return m_language; }
    QToolButton *settingsButton() const { return m_settingsButton; }
    QLineEdit *callField() const { return m_call; }
    QLineEdit *ownLocatorField() const { return m_ownLocator; }
    QPushButton *startButton() const { return m_start; }
    QComboBox *fallback() const { return m_fallback; }
    QComboBox *reportAge() const { return m_reportAge; }
    QLabel *netLine() const { return m_net->label(); }
    QLabel *localLine() const { return m_local->label(); }
    QLabel *preferencesLine() const { return m_preferencesLine; }
    QLabel *countLine() const { return m_count->label(); }
    QLabel *diagnosticsLine() const { return m_diagnostics->label(); }
    BandReachLine *bandReach() const { return m_bandReach; }
    // Beside the band line: opens the reach map.
    QPushButton *reachMapButton() const { return m_reachMap; }
    QComboBox *view() const { return m_view; }
    QSplitter *tableSplitter() const { return m_tableSplitter; }
    StationDetailPane *detailPane() const { return m_detail; }

    // The size the window opens with when nothing is saved, on a screen of the given available
    // area and full height: wide enough for every column with the report columns whole, and on
    // a screen of 1080 pixels or more high enough for kRowsShown rows of the table.
    QSize defaultSize(const QRect &available, int screenHeight) const;
    static constexpr int kRowsShown = 10;
    // The narrowest and lowest the window gets: the table keeps at least kTableMinimumHeight.
    void fitMinimumSize();
    static constexpr int kTableMinimumHeight = 140;

    // The status lines and the texts of the pop-ups in the current language.
    void showStatus();
    void retitleMenus();
    // The own-locator field's text, colour and tool tip from the core.
    void showControls();

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showFeedStatus();
    void showReceptionStatus();
    void showPreferencesStatus();
    void showCount();
    void buildTopRow(QVBoxLayout *stack);
    void buildStationRow(QVBoxLayout *stack);
    void buildBandRow(QVBoxLayout *stack);
    void buildReportAgeRow(QVBoxLayout *stack);
    void buildLegend(QVBoxLayout *stack);
    void buildViewRow(QVBoxLayout *stack);
    void buildTable(QVBoxLayout *stack, MatchTableModel &model);
    void pushCall();
    void showSelectedStation();

    App &m_app;
    Reception &m_reception;
    Feed &m_feed;
    MatchTable &m_matches;
    QWidget *m_content = nullptr;
    QComboBox *m_language = nullptr;
    QToolButton *m_settingsButton = nullptr;
    QLineEdit *m_call = nullptr;
    QLineEdit *m_ownLocator = nullptr;
    QPushButton *m_start = nullptr;
    QComboBox *m_fallback = nullptr;
    QComboBox *m_reportAge = nullptr;
    StatusLine *m_net = nullptr;
    StatusLine *m_local = nullptr;
    QLabel *m_preferencesLine = nullptr; // hidden while the settings file gives nothing to report
    StatusLine *m_count = nullptr;
    StatusLine *m_diagnostics = nullptr;
    QComboBox *m_view = nullptr;
    BandReachLine *m_bandReach = nullptr;
    QPushButton *m_reachMap = nullptr;
    MatchTableView *m_table = nullptr;
    QSplitter *m_tableSplitter = nullptr;
    StationDetailPane *m_detail = nullptr;
    MatchTableModel *m_model = nullptr;
    CallingHeaderView *m_header = nullptr;
    QList<std::pair<QLabel *, Bilingual>> m_legendMarks;
};

} // namespace quorvel
