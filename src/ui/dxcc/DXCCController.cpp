/*
 * Runs the DXCC window: builds its four tabs when first opened, turns clicks into changes of the
 * store, the Wavelog sync, the preferences or the flag images, and shows the result. Edits of
 * bands and overrides keep one order: change the store, save it, then reload the view from it. The
 * controls sit in m_ui, which is empty until there is a window, so handlers test for that first.
 * Labels are fixed when built, so open() builds the window anew after a language switch. Answers
 * that come later, such as a chosen file or a finished update, pass through a QPointer and are
 * dropped once the controller is gone.
 */
#include "DXCCController.h"

#include "ADIFFileImport.h"
#include "DXCCMatrixModel.h"
#include "DXCCWindowTexts.h"
#include "FlagPicture.h"
#include "FramedFlag.h"
#include "MatrixCellDelegate.h"
#include "OverrideTableModel.h"
#include "common/Preferences.h"
#include "common/UIStrings.h"
#include "dxcc/DXCCStore.h"
#include "dxcc/DXCCTexts.h"
#include "dxcc/WavelogSync.h"
#include "radio/CallSign.h"
#include "ui/FlagImages.h"
#include "ui/Rows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace quorvel {

namespace {

using namespace Qt::Literals::StringLiterals;

constexpr int kMargin = 20;
constexpr int kRowHeight = 28;
constexpr int kEntityColumnWidth = 280;
constexpr int kBandColumnWidth = 58;
constexpr int kTableMinimumHeight = 350;

const QString kSoundKey = u"dxSound"_s;
const QString kURLKey = u"wavelogURL"_s;
const QString kProfilesKey = u"wavelogProfiles"_s;

QString t(const char16_t *de, const char16_t *en)
{
    // Picks the language at the moment of the call and returns a plain string. A control labelled
    // this way doesn't follow a later switch by itself.
    return dxText(QString::fromUtf16(de), QString::fromUtf16(en));
}

QVBoxLayout *tabStack(QWidget *tab, int spacing)
{
    auto *stack = new QVBoxLayout(tab);
    stack->setSpacing(spacing);
    stack->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return stack;
}

QLabel *wrapping(const QString &text, QWidget *parent)
{
    QLabel *label = Rows::label(text, parent);
    label->setWordWrap(true);
    return label;
}

QLineEdit *field(QWidget *parent, int width, const QString &placeholder, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setFixedWidth(width);
    edit->setPlaceholderText(placeholder);
    edit->setAccessibleName(name);
    return edit;
}

QTableView *tableView(QWidget *parent, const QString &name)
{
    auto *table = new QTableView(parent);
    table->setAccessibleName(name);
    table->setCornerButtonEnabled(false);
    // The corner button stays a widget a screen reader finds, even unused.
    if (auto *corner = table->findChild<QAbstractButton *>())
        corner->setAccessibleName(t(u"Alle auswählen", u"Select all"));
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->setMinimumHeight(kTableMinimumHeight);
    table->setWordWrap(false);
    return table;
}

QString entityTitle(const DXEntity &entity)
{
    // An entity named Germany with the prefix DL becomes "Germany (DL)".
    return entity.name + u" ("_s + entity.prefix + u')';
}

// Returns as soon as the dialog is shown; done runs later from the event loop, and only when a
// file was chosen. Cancelling calls nothing, and closing deletes the dialog.
void openFileDialog(QWidget *parent, const QString &title, const QStringList &nameFilters,
                    std::function<void(const QString &)> done)
{
    auto *dialog = new QFileDialog(parent, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (!nameFilters.isEmpty())
        dialog->setNameFilters(nameFilters);
    dialog->setWindowModality(Qt::WindowModal); // a sheet on the window on macOS
    // The dialog is both sender and context of this connection, so the stored callback, with
    // everything it captured, goes when the dialog does.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [done = std::move(done)](const QString &path) {
        if (!path.isEmpty())
            done(path);
    });
    dialog->open();
}

} // namespace

DXCCController::DXCCController(DXCCStore &store, WavelogSync &wavelog, Preferences &preferences, FlagImages &flags,
                               QObject *parent)
    : QObject(parent), chooseFile(openFileDialog), beep(&QApplication::beep), m_store(store), m_wavelog(wavelog),
      m_preferences(preferences), m_flags(flags), m_builtEnglish(UIStrings::english()),
      m_waveURLText(preferences.text(kURLKey).value_or(QString())),
      m_waveProfilesText(preferences.text(kProfilesKey).value_or(QString())), m_import(new ADIFFileImport(this))
{
    // The handler is kept by m_wavelog and can be called at times when no window is built. It
    // therefore checks both that the controller still exists and that there is a status label to
    // write to.
    QPointer<DXCCController> self(this);
    m_wavelog.onStatus = [self](const QString &text) {
        if (self && self->m_ui.waveStatus)
            self->m_ui.waveStatus->setText(text);
    };
}

DXCCController::~DXCCController()
{
    // m_wavelog is only borrowed and may live on, so it must not keep a handler installed by this
    // object.
    m_wavelog.onStatus = nullptr;
    // Left to the QObject base, this child would be deleted only after the members of this class,
    // among them the window and m_ui that its callback uses, had already been destroyed.
    delete m_import; // waits for a file being read before the window goes
    m_import = nullptr;
}

bool DXCCController::importing() const
{
    return m_import && m_import->running();
}

void DXCCController::open()
{
    QString key;
    // A window built in the other language is thrown away, but not what was typed into it. The
    // address and the profiles move to the members that buildWavelogTab reads; the key travels
    // only in a local variable and is handed to build.
    if (m_window && m_builtEnglish != UIStrings::english()) {
        m_waveURLText = m_ui.waveURL->text();
        m_waveProfilesText = m_ui.waveProfiles->text();
        key = m_ui.waveKey->text();
        m_window.reset();
        // The controls died with the window, so their pointers are cleared in the same step; the
        // handlers take a null control to mean that there is no window.
        m_ui = {};
    }
    if (!m_window) {
        m_builtEnglish = UIStrings::english();
        build(key);
    }
    // A window that was merely closed still exists with its old contents, and the store may have
    // changed while it was hidden.
    reload();
    // Only a hidden window is centred, so a visible one stays where the user put it. On an
    // available area of 1920 by 1080, a frame of 1120 by 700 gets its corner at 400, 190.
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

void DXCCController::build(const QString &key)
{
    m_window = std::make_unique<QWidget>(nullptr, Qt::Window);
    m_window->setWindowTitle(t(u"DXCC – Bestätigungen und Zuordnungen", u"DXCC – confirmations and overrides"));
    m_window->resize(1120, 700);
    auto *outer = new QVBoxLayout(m_window.get());
    outer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    outer->setSpacing(10);
    m_ui.tabs = new QTabWidget(m_window.get());
    m_ui.tabs->setAccessibleName(u"DXCC"_s);
    outer->addWidget(m_ui.tabs);
    m_ui.tabs->addTab(buildMatrixTab(), t(u"Bestätigt", u"Confirmed"));
    m_ui.tabs->addTab(buildOverrideTab(), t(u"Rufzeichen-Zuordnungen", u"Callsign overrides"));
    m_ui.tabs->addTab(buildWavelogTab(), u"Wavelog"_s);
    m_ui.tabs->addTab(buildFlagTab(), t(u"Flaggen", u"Flags"));
    // Empty unless the window is being rebuilt after a language switch with a key typed but not
    // yet saved.
    m_ui.waveKey->setText(key);
    // Needs more than the first tab: it ends in reload, which also refreshes the override table,
    // so it can run only when the tabs are complete.
    rebuildColumns();
}

QWidget *DXCCController::buildMatrixTab()
{
    auto *tab = new QWidget;
    QVBoxLayout *stack = tabStack(tab, 8);
    stack->addWidget(wrapping(t(u"Haken = bestätigt (LoTW oder Papier). Ausgeschaltete Bänder werden ausgeblendet und "
                                u"lösen keine Alarme aus.",
                                u"Checked = confirmed (LoTW or paper). Disabled bands are hidden and do not trigger "
                                u"alerts."),
                              tab));

    auto *strip = new QScrollArea(tab);
    strip->setAccessibleName(t(u"Bänder", u"Bands"));
    strip->setFixedHeight(36);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *bands = new QWidget;
    auto *row = new QHBoxLayout(bands);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const QString &name : DXCCStore::bands()) {
        auto *box = new QCheckBox(name, bands);
        box->setChecked(m_store.enabledBands().contains(name));
        // Reacts to clicks only. The setChecked above doesn't emit clicked, so filling in the
        // stored state doesn't save it again.
        connect(box, &QCheckBox::clicked, this, [this, box] { toggleBand(box); });
        row->addWidget(box);
        m_ui.bandButtons.append(box);
    }
    row->addStretch(1);
    // Hands the filled widget over to the scroll area, which becomes its owner and takes its size
    // from the layout. Setting it before the boxes are added would size it without them.
    strip->setWidget(bands);
    stack->addWidget(strip);

    const QString searchText = t(u"Land suchen", u"Search entities");
    m_ui.search = field(tab, 260, searchText, searchText);
    m_ui.search->setClearButtonEnabled(true);
    // The button has no accessible name of its own that fits the window's language, and it exists
    // only once the clear button has been enabled.
    for (QAbstractButton *clear : m_ui.search->findChildren<QAbstractButton *>())
        clear->setAccessibleName(t(u"Suche leeren", u"Clear search"));
    connect(m_ui.search, &QLineEdit::textChanged, this, &DXCCController::filter);
    stack->addWidget(m_ui.search);

    m_ui.table = tableView(tab, t(u"Bestätigungen je Land und Band", u"Confirmations by entity and band"));
    // The table is the parent of the model and the delegate because setting them on a view doesn't
    // make the view their owner.
    m_ui.matrix = new DXCCMatrixModel(m_store, m_flags, m_ui.table);
    m_ui.table->setModel(m_ui.matrix);
    m_ui.table->setItemDelegate(new MatrixCellDelegate(m_ui.table));
    m_ui.table->setAlternatingRowColors(true);
    m_ui.table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ui.table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_ui.table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_ui.table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_ui.table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    stack->addWidget(m_ui.table, 1);

    QHBoxLayout *buttons = Rows::row(stack, 12);
    m_ui.importButton = new QPushButton(t(u"ADIF importieren …", u"Import ADIF …"), tab);
    // importFile has two overloads; qOverload<>() picks the one without arguments, which asks for
    // a file before anything is read.
    connect(m_ui.importButton, &QPushButton::clicked, this, qOverload<>(&DXCCController::importFile));
    buttons->addWidget(m_ui.importButton);
    m_ui.updateButton = new QPushButton(t(u"CTY jetzt aktualisieren", u"Update CTY now"), tab);
    connect(m_ui.updateButton, &QPushButton::clicked, this, &DXCCController::update);
    buttons->addWidget(m_ui.updateButton);
    m_ui.sound = new QCheckBox(t(u"Dezenter Alarmton", u"Subtle alert sound"), tab);
    const auto sound = m_preferences.value(kSoundKey);
    // Only a stored boolean false unchecks the box. A missing value, or one of another type such
    // as the string "false", leaves the sound on.
    m_ui.sound->setChecked(!(sound && sound->typeId() == QMetaType::Bool && !sound->toBool()));
    connect(m_ui.sound, &QCheckBox::clicked, this, &DXCCController::toggleSound);
    buttons->addWidget(m_ui.sound);
    buttons->addStretch(1);

    m_ui.status = Rows::label(QString(), tab);
    m_ui.status->setAccessibleName(t(u"Status", u"Status"));
    stack->addWidget(m_ui.status);
    return tab;
}

QWidget *DXCCController::buildOverrideTab()
{
    auto *tab = new QWidget;
    QVBoxLayout *stack = tabStack(tab, 12);
    stack->addWidget(wrapping(t(u"Vollständige Rufzeichen haben Vorrang vor CTY.DAT. Keine zeitliche Begrenzung. "
                                u"Änderungen bleiben bei Updates erhalten.",
                                u"Exact callsign overrides take precedence over CTY.DAT, have no expiry and survive "
                                u"updates."),
                              tab));
    QHBoxLayout *row = Rows::row(stack, 12);
    m_ui.overrideCall = field(tab, 160, u"K1ABC"_s, t(u"Rufzeichen", u"Callsign"));
    row->addWidget(m_ui.overrideCall);
    m_ui.overrideEntity = new QComboBox(tab);
    m_ui.overrideEntity->setAccessibleName(t(u"DXCC-Land", u"DXCC entity"));
    // The items follow the order of m_store.entities(), because saveOverride turns the chosen
    // index back into an entity by position. Sorting or filtering the box alone would assign calls
    // to the wrong entity.
    for (const DXEntity &entity : m_store.entities())
        m_ui.overrideEntity->addItem(entityTitle(entity));
    row->addWidget(m_ui.overrideEntity);
    m_ui.saveOverride = new QPushButton(t(u"Speichern", u"Save"), tab);
    connect(m_ui.saveOverride, &QPushButton::clicked, this, &DXCCController::saveOverride);
    connect(m_ui.overrideCall, &QLineEdit::returnPressed, this, &DXCCController::saveOverride);
    row->addWidget(m_ui.saveOverride);
    row->addStretch(1);

    m_ui.overrideTable = tableView(tab, t(u"Rufzeichen-Zuordnungen", u"Callsign overrides"));
    m_ui.overrides = new OverrideTableModel(m_store, m_ui.overrideTable);
    m_ui.overrideTable->setModel(m_ui.overrides);
    m_ui.overrideTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ui.overrideTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ui.overrideTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_ui.overrideTable->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_ui.overrideTable->setColumnWidth(0, 180);
    m_ui.overrideTable->setColumnWidth(1, 500);
    stack->addWidget(m_ui.overrideTable, 1);

    m_ui.deleteOverride = new QPushButton(t(u"Ausgewählte Zuordnung löschen", u"Delete selected override"), tab);
    connect(m_ui.deleteOverride, &QPushButton::clicked, this, &DXCCController::deleteOverride);
    stack->addWidget(m_ui.deleteOverride, 0, Qt::AlignLeft);
    return tab;
}

QWidget *DXCCController::buildWavelogTab()
{
    auto *tab = new QWidget;
    QVBoxLayout *stack = tabStack(tab, 14);
    stack->addWidget(wrapping(t(u"Wavelog-Adresse (HTTPS), API-Schlüssel mit Leserecht und Stationsprofil-ID. Mehrere "
                                u"Profile durch Komma trennen.",
                                u"Wavelog HTTPS URL, read-only API key and station profile ID. Separate multiple "
                                u"profiles with commas."),
                              tab));
    const QString urlText = t(u"Wavelog-Adresse", u"Wavelog URL");
    QLabel *urlLabel = Rows::label(urlText, tab);
    stack->addWidget(urlLabel);
    m_ui.waveURL = field(tab, 600, u"https://log.example.org/index.php"_s, urlText);
    // At first this is the address from the preferences; after a language switch it is what stood
    // in the old window's field, saved or not.
    m_ui.waveURL->setText(m_waveURLText);
    urlLabel->setBuddy(m_ui.waveURL);
    stack->addWidget(m_ui.waveURL);

    const QString profilesText = t(u"Stationsprofil-ID(s)", u"Station profile ID(s)");
    QLabel *profilesLabel = Rows::label(profilesText, tab);
    stack->addWidget(profilesLabel);
    m_ui.waveProfiles = field(tab, 250, u"1,2"_s, profilesText);
    m_ui.waveProfiles->setText(m_waveProfilesText);
    profilesLabel->setBuddy(m_ui.waveProfiles);
    stack->addWidget(m_ui.waveProfiles);

    const QString keyText = t(u"API-Schlüssel · leer = gespeicherten behalten", u"API key · blank = keep saved key");
    // No stored key is loaded into this field. It stays blank unless build puts back a key typed
    // before a language switch.
    m_ui.waveKey = field(tab, 600, keyText, t(u"API-Schlüssel", u"API key"));
    m_ui.waveKey->setEchoMode(QLineEdit::Password);
    stack->addWidget(m_ui.waveKey);

    m_ui.saveWavelog = new QPushButton(t(u"Verbindung speichern", u"Save connection"), tab);
    connect(m_ui.saveWavelog, &QPushButton::clicked, this, &DXCCController::saveWavelog);
    stack->addWidget(m_ui.saveWavelog, 0, Qt::AlignLeft);

    m_ui.waveAuto = new QCheckBox(t(u"Beim Start und alle 15 Minuten synchronisieren",
                                    u"Synchronize on launch and every 15 minutes"),
                                  tab);
    m_ui.waveAuto->setChecked(m_wavelog.autoSync());
    connect(m_ui.waveAuto, &QCheckBox::clicked, this, &DXCCController::toggleWavelog);
    stack->addWidget(m_ui.waveAuto);

    QHBoxLayout *row = Rows::row(stack, 12);
    m_ui.sync = new QPushButton(t(u"Jetzt synchronisieren", u"Synchronize now"), tab);
    connect(m_ui.sync, &QPushButton::clicked, this, &DXCCController::syncWavelog);
    row->addWidget(m_ui.sync);
    m_ui.fullSync = new QPushButton(t(u"Vollständiger Abgleich", u"Full synchronization"), tab);
    connect(m_ui.fullSync, &QPushButton::clicked, this, &DXCCController::fullWavelog);
    row->addWidget(m_ui.fullSync);
    row->addStretch(1);

    stack->addWidget(wrapping(t(u"Täglich vollständiger Abgleich für nachträgliche Bestätigungen. API-Schlüssel im "
                                u"Schlüsselbund des Systems. Vorhandene Haken bleiben erhalten. Änderungen zuerst "
                                u"speichern.",
                                u"Daily full synchronization includes later confirmations. API key stored in the "
                                u"system keychain. Existing checks retained. Save changes first."),
                              tab));
    // Starts from the present status, since onStatus reports only what happens from now on.
    m_ui.waveStatus = wrapping(m_wavelog.status(), tab);
    m_ui.waveStatus->setAccessibleName(u"Wavelog-Status"_s);
    stack->addWidget(m_ui.waveStatus);
    return tab;
}

QWidget *DXCCController::buildFlagTab()
{
    auto *tab = new QWidget;
    QVBoxLayout *stack = tabStack(tab, 12);
    m_ui.flagEntity = new QComboBox(tab);
    m_ui.flagEntity->setAccessibleName(t(u"DXCC-Land der Flagge", u"DXCC entity of the flag"));
    for (const DXEntity &entity : m_store.entities())
        m_ui.flagEntity->addItem(entityTitle(entity));
    // Connected after the items are in: adding the first one makes it current and would emit the
    // signal before the preview and its label exist.
    connect(m_ui.flagEntity, &QComboBox::currentIndexChanged, this, &DXCCController::updateFlagPreview);
    stack->addWidget(m_ui.flagEntity, 0, Qt::AlignLeft);

    m_ui.flagPreview = new FramedFlagView(tab);
    m_ui.flagPreview->setFixedSize(120, 80);
    m_ui.flagPreview->setAccessibleName(t(u"Flaggenvorschau", u"Flag preview"));
    stack->addWidget(m_ui.flagPreview);
    m_ui.flagStatus = Rows::label(QString(), tab);
    m_ui.flagStatus->setAccessibleName(t(u"Flaggenstatus", u"Flag status"));
    stack->addWidget(m_ui.flagStatus);

    QHBoxLayout *row = Rows::row(stack, 12);
    m_ui.chooseFlag = new QPushButton(t(u"Grafik auswählen …", u"Choose image …"), tab);
    connect(m_ui.chooseFlag, &QPushButton::clicked, this, &DXCCController::chooseFlag);
    row->addWidget(m_ui.chooseFlag);
    m_ui.resetFlag = new QPushButton(t(u"Standard wiederherstellen", u"Restore default"), tab);
    connect(m_ui.resetFlag, &QPushButton::clicked, this, &DXCCController::resetFlag);
    row->addWidget(m_ui.resetFlag);
    row->addStretch(1);
    // The first item became current before the signal was connected, so the preview is filled by
    // hand once.
    updateFlagPreview();
    return tab;
}

void DXCCController::rebuildColumns()
{
    if (!m_ui.matrix)
        return;
    // The model goes first, since it determines how many columns there are to give a width to.
    m_ui.matrix->rebuildColumns();
    m_ui.table->setColumnWidth(0, kEntityColumnWidth);
    for (int column = 1; column < m_ui.matrix->columnCount(); ++column)
        m_ui.table->setColumnWidth(column, kBandColumnWidth);
    reload();
}

void DXCCController::reload()
{
    // Without a window there are no controls to refresh, and open() reloads in any case.
    if (!m_window)
        return;
    m_ui.matrix->reload();
    m_ui.overrides->reload();
    m_ui.status->setText(m_store.dataStatus());
}

QImage DXCCController::flag(const DXEntity &entity)
{
    return m_flags.flag(entity);
}

QString DXCCController::customFlagPath(const DXEntity &entity) const
{
    return m_flags.customFlagPath(entity);
}

void DXCCController::filter()
{
    if (m_ui.matrix)
        m_ui.matrix->setSearch(m_ui.search->text());
    reload();
}

void DXCCController::toggleBand(QCheckBox *button)
{
    if (button->isChecked())
        m_store.enabledBands().insert(button->text());
    else
        m_store.enabledBands().remove(button->text());
    // Saved after the set was changed and before the view is rebuilt. The columns have to be
    // rebuilt, not just reloaded, because the enabled bands decide which of them the matrix has.
    m_store.save();
    rebuildColumns();
}

void DXCCController::toggleSound(bool on)
{
    m_preferences.setBoolean(kSoundKey, on);
}

void DXCCController::update()
{
    // Shown before the update starts, so that a report from the store, however soon it comes,
    // replaces this text and not the other way round.
    if (m_ui.status)
        m_ui.status->setText(DXCCWindowTexts::updating().shown());
    QPointer<DXCCController> self(this);
    m_store.update(true, [self](const QString &text) {
        if (self && self->m_ui.status)
            self->m_ui.status->setText(text);
    });
}

void DXCCController::importFile()
{
    // One import at a time: while a file is being read, another click doesn't even open the
    // dialog.
    if (!m_window || importing())
        return;
    QPointer<DXCCController> self(this);
    chooseFile(m_window.get(), t(u"ADIF-Datei importieren", u"Import an ADIF file"), {}, [self](const QString &path) {
        if (self)
            self->importFile(path);
    });
}

void DXCCController::importFile(const QString &path)
{
    // The callback can hold a plain this because m_import belongs to the controller and is deleted
    // in its destructor while the members still exist. The store's entity ids are passed along at
    // the start, so the reading doesn't reach into the store.
    const bool started = m_import->start(path, m_store.entityIDs(), [this](std::optional<ADIFImport> result) {
        if (m_ui.importButton)
            m_ui.importButton->setEnabled(true);
        // Failure is the default text; it is replaced only when a result arrived and was merged.
        Bilingual text = adifImportFailedText();
        if (result) {
            const ADIFImportCounts counts = m_store.mergeADIF(std::move(*result)); // saves: reload() follows
            reload();
            text = adifImportSucceededText(counts.confirmedQSOs, counts.newChecks);
        }
        // Set after reload, which writes the data status to this same label and would otherwise
        // wipe out the import's message.
        if (m_ui.status)
            m_ui.status->setText(text.shown());
        emit importFinished();
    });
    // A refused start leaves the controls alone. The button may be disabled only when a callback
    // will come to enable it again, and this relies on that callback running after start has
    // returned.
    if (!started)
        return;
    if (m_ui.importButton)
        m_ui.importButton->setEnabled(false);
    if (m_ui.status)
        m_ui.status->setText(DXCCWindowTexts::readingADIF().shown());
}

void DXCCController::saveOverride()
{
    if (!m_window)
        return;
    // Brought to one form before the check, so " k1abc " is stored as K1ABC.
    const QString call = m_ui.overrideCall->text().trimmed().toUpper();
    const int index = m_ui.overrideEntity->currentIndex();
    // The index is -1 when nothing is selected, as in an empty list. A bad call or index only
    // beeps, and the store and the fields stay as they are.
    if (!validCall(call) || index < 0 || index >= m_store.entities().size()) {
        beep();
        return;
    }
    // The entity's id is stored, not its index, which means something only for the entity list as
    // it stands now.
    m_store.overrides().insert(call, m_store.entities()[index].id);
    m_store.save();
    reload();
}

void DXCCController::deleteOverride()
{
    if (!m_window)
        return;
    const QModelIndexList rows = m_ui.overrideTable->selectionModel()->selectedRows();
    // The row number is looked up in the model's list of calls, so it is checked against that list
    // first. Single selection makes the first row the only one.
    if (rows.isEmpty() || rows.first().row() >= m_ui.overrides->calls().size())
        return;
    m_store.overrides().remove(m_ui.overrides->calls()[rows.first().row()]);
    m_store.save();
    reload();
}

// The result points into the store's entity list and holds only as long as that list isn't
// changed, so callers ask again each time instead of keeping it. Null means no box or no valid
// selection.
const DXEntity *DXCCController::selectedFlagEntity() const
{
    if (!m_ui.flagEntity)
        return nullptr;
    const int index = m_ui.flagEntity->currentIndex();
    return index >= 0 && index < m_store.entities().size() ? &m_store.entities()[index] : nullptr;
}

void DXCCController::updateFlagPreview()
{
    if (!m_ui.flagPreview)
        return;
    const DXEntity *entity = selectedFlagEntity();
    if (!entity) {
        m_ui.flagPreview->setImage({});
        m_ui.flagStatus->clear();
        m_ui.resetFlag->setEnabled(false);
        return;
    }
    // The file's existence alone decides whether the entity has a picture of its own. The status
    // text and the reset button both follow from it, so restoring is offered only when there is
    // something to remove.
    const bool own = QFile::exists(customFlagPath(*entity));
    m_ui.flagPreview->setImage(flag(*entity));
    m_ui.flagStatus->setText((own ? DXCCWindowTexts::customImage() : DXCCWindowTexts::defaultImage()).shown());
    m_ui.resetFlag->setEnabled(own);
}

void DXCCController::chooseFlag()
{
    if (!m_window || !selectedFlagEntity())
        return;
    QPointer<DXCCController> self(this);
    chooseFile(m_window.get(), t(u"Flaggengrafik auswählen", u"Choose a flag image"),
               {t(u"PNG- oder JPEG-Grafik (*.png *.jpg *.jpeg)", u"PNG or JPEG image (*.png *.jpg *.jpeg)")},
               [self](const QString &path) {
                   if (self)
                       self->storeFlag(path);
               });
}

void DXCCController::storeFlag(const QString &path)
{
    // The selection is read again here and not carried through the file dialog, as a pointer taken
    // before it opened could be stale by the time a file is chosen.
    const DXEntity *entity = selectedFlagEntity();
    if (!entity)
        return;
    // An error comes back as a value and none means success. On failure only the status text
    // changes, and the preview keeps the picture it has.
    if (const auto error = storeFlagPicture(path, customFlagPath(*entity))) {
        m_ui.flagStatus->setText((*error == FlagPictureError::unreadable ? DXCCWindowTexts::flagUnreadable()
                                                                         : DXCCWindowTexts::flagUnsaved())
                                     .shown());
        return;
    }
    flagChanged(*entity);
}

void DXCCController::resetFlag()
{
    const DXEntity *entity = selectedFlagEntity();
    if (!entity)
        return;
    // QFile::remove also returns false when there is no such file, so a picture deleted elsewhere
    // since the last preview ends in this message too.
    if (!QFile::remove(customFlagPath(*entity))) {
        m_ui.flagStatus->setText(DXCCWindowTexts::flagNotRestored().shown());
        return;
    }
    flagChanged(*entity);
}

void DXCCController::flagChanged(const DXEntity &entity)
{
    // Has to come before the preview asks for the flag again, so that the preview isn't drawn from
    // a picture held from before the change.
    m_flags.forget(entity.id);
    updateFlagPreview();
    // The table and the matrix show the new picture at once.
    if (m_store.onChange)
        m_store.onChange();
    else
        reload();
}

void DXCCController::saveWavelog()
{
    if (!m_window)
        return;
    QPointer<DXCCController> self(this);
    m_wavelog.saveWavelog(m_ui.waveURL->text(), m_ui.waveProfiles->text(), m_ui.waveKey->text(),
                          [self](const WavelogSaveResult &result) {
                              if (!self)
                                  return;
                              if (self->m_ui.waveStatus)
                                  self->m_ui.waveStatus->setText(result.status.shown());
                              // After a successful save the key is emptied from the field, and the
                              // members take over the address and profiles so that a rebuilt tab
                              // starts with them. After a failed one the fields keep their texts
                              // for another try.
                              if (result.saved && self->m_ui.waveKey) {
                                  self->m_ui.waveKey->clear();
                                  self->m_waveURLText = self->m_ui.waveURL->text();
                                  self->m_waveProfilesText = self->m_ui.waveProfiles->text();
                              }
                              // Emitted after a failed save as well, so it marks the end of the
                              // attempt and not its success.
                              emit self->wavelogSaved();
                          });
}

void DXCCController::toggleWavelog(bool on)
{
    m_wavelog.setAutoSync(on);
}

// Neither kind of sync is given the fields of the tab, so edits there count only once saveWavelog
// has passed them on.
void DXCCController::syncWavelog()
{
    m_wavelog.sync(false);
}

void DXCCController::fullWavelog()
{
    m_wavelog.sync(true);
}

} // namespace quorvel
