#pragma once

#include "AlertSound.h"
#include "DesktopNotifier.h"
#include "FlagImages.h"
#include "MatchTableModel.h"
#include "MatchTableView.h"
#include "StaticTexts.h"
#include "map/MapWindow.h"
#include "map/MapWindows.h"
#include "matching/Key.h"

#include <QObject>

#include <memory>

class QAction;

namespace quorvel {

class App;
class CallingFilterPopover;
class DXCCWindow;
class ColumnChooser;
class MainWindow;
class Preferences;
class SettingsWindow;

// The program an operator sees: builds the menu, the main window, the settings window and the
// calling-filter popover around the core, registers their texts for the language switch, and
// carries out what the windows ask that is not a single call of the core (the language, the
// settings window, the call column, the filter icon, sorting, selection, row actions, the
// alert sound, the desktop notifications and the clipboard). The table's distance link opens the
// path map, its flag the area map, the button beside the band line the reach map.
class Desktop final : public QObject {
    Q_OBJECT
public:
    Desktop(App &app, Preferences &preferences, QObject *parent = nullptr);
    ~Desktop() override;

    // Registers the texts, starts the core's timers and handlers, applies the language and
    // shows the main window where the operator left it. startNow presses Start once shown,
    // as the start-on-launch setting also does.
    void launch(bool startNow = false);
    // Saves the window's place and stops the core: the receive log is drained.
    void terminate();

    void applyLanguage();
    void changeLanguage(int index);
    void openSettings();
    // The DXCC window, made at the first call.
    void openDXCC();
    void updateCallVisibility();
    void updateFilterIcon();
    void showCallingFilter();
    void changeCallingFilter(int index);
    // Selects the station's row in the table and brings the main window to the front; false
    // when the station is not listed.
    bool selectStation(const Key &station);

    MainWindow &mainWindow() const { return *m_main; }
    SettingsWindow &settingsWindow() const { return *m_settings; }
    CallingFilterPopover &filterPopover() const { return *m_popover; }
    MatchTableModel &model() { return m_model; }
    AlertSound &alertSound() { return m_sound; }
    MapWindows &maps() { return m_maps; }
    DesktopNotifier &notifier() { return m_notifier; }
    ColumnChooser &columns() const { return *m_columns; }
    QAction *settingsAction() const { return m_settingsAction; }
    QAction *quitAction() const { return m_quitAction; }
    const StaticTexts &staticTexts() const { return m_texts; }
    FlagImages &flags() { return m_flags; }
    // Null until the DXCC window was first opened.
    DXCCWindow *dxccWindow() const { return m_dxcc.get(); }

signals:
    void flagClicked(const quorvel::Key &station);
    void distanceClicked(const quorvel::Key &station);

private:
    void buildMenu();
    void bindTable();
    void registerTexts();
    void applySort();
    void sortChanged(int column, Qt::SortOrder order);
    void rowAction(const Key &station, MatchColumn column);
    // The header says the order for a screen reader.
    void describeSort();
    void showSelection(int row);
    void restoreGeometry();

    App &m_app;
    Preferences &m_preferences;
    FlagImages m_flags;
    MatchTableModel m_model;
    AlertSound m_sound;
    MapWindows m_maps;
    DesktopNotifier m_notifier;
    StaticTexts m_texts;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<SettingsWindow> m_settings;
    std::unique_ptr<DXCCWindow> m_dxcc;
    std::unique_ptr<ColumnChooser> m_columns;
    CallingFilterPopover *m_popover = nullptr; // a child of the main window
    QAction *m_settingsAction = nullptr;
    QAction *m_quitAction = nullptr;
    QString m_callbookHost;
    bool m_showingSelection = false;
    // Where the operator looked before a reload of the rows, and at which station.
    MatchTableView::ViewPlace m_place;
    std::optional<Key> m_topStation;
    // The sort indicator as the core last took it: −1 is the recency order.
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    bool m_terminated = false;
};

} // namespace quorvel
