/*
 * Lays out the settings form and keeps it in step with the objects that hold the values. The
 * connection and forwarding fields travel as one SettingsControls value: an edit by the operator
 * goes through pushControls() to the App, and controlsChanged brings the App's state back through
 * showControls(). The reply, display, notification and log switches bypass that value and act on
 * MatchTable, Reception or App directly. The widgets must all exist before showControls() and
 * showStatus() run, so the constructor builds the rows first and connects and fills them last.
 */
#include "SettingsWindow.h"

#include "LiveViewSettings.h"
#include "Rows.h"
#include "Theme.h"
#include "app/App.h"
#include "common/UIStrings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int kMargin = 24;
constexpr int kRowSpacing = 14;
// Has to fit between the margins of the fixed window: 770 - 2 * 24 = 722.
constexpr int kTextWidth = 720;


// The position in this list is the number kept in SettingsControls::receiveMode, so reordering the
// titles changes what a held value selects. The titles stay untranslated here, as retitleMenus()
// starts from them each time.
const QStringList &receiveModeTitles()
{
    static const QStringList titles = {UIStrings::thisMachineOnly(), QStringLiteral("Netzwerk (Unicast)"),
                                       QStringLiteral("Multicast")};
    return titles;
}

// The label may be null; otherwise it becomes the field's buddy, so a shortcut in the label would
// move the focus to the field.
QLineEdit *field(QWidget *parent, int width, QLabel *label)
{
    auto *field = new QLineEdit(parent);
    field->setFixedWidth(width);
    if (label)
        label->setBuddy(field);
    return field;
}

} // namespace

SettingsWindow::SettingsWindow(App &app, Reception &reception, MatchTable &matches, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_app(app), m_reception(reception), m_matches(matches)
{
    setWindowTitle(QStringLiteral("Einstellungen"));
    setFixedSize(770, 880);
    // A replaceable member, so the folder can be supplied without a modal dialog. The starting
    // folder is read at the time of the call and therefore follows later choices.
    chooseFolder = [this] {
        return QFileDialog::getExistingDirectory(
            this, dxText(QStringLiteral("Ordner für das UDP-Protokoll wählen"), QStringLiteral("Choose the UDP log folder")),
            m_reception.receiveLogFolder(), QFileDialog::ShowDirsOnly);
    };

    m_content = new QWidget(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_content);
    auto *stack = new QVBoxLayout(m_content);
    stack->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    stack->setSpacing(kRowSpacing);
    stack->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The order of the calls below is the order of the rows from top to bottom.
    stack->addWidget(Rows::label(QStringLiteral("Verbindung und Bedienung"), m_content, 20, QFont::DemiBold));
    buildConnectionRows(stack);
    buildForwardingRows(stack);
    buildSwitches(stack);
    buildLogRows(stack);
    m_liveView = new LiveViewSettings(m_app.liveView(), m_content);
    stack->addWidget(m_liveView);
    buildButtons(stack);
    stack->addStretch(1);

    // Connected after the rows are built, because both slots write to widgets that are null until
    // then. The two direct calls that follow supply the state already in place, for which no
    // signal will come.
    connect(&m_reception, &Reception::statusChanged, this, &SettingsWindow::showStatus);
    connect(&m_app, &App::controlsChanged, this, &SettingsWindow::showControls);
    showControls();
    showStatus();
}

void SettingsWindow::buildConnectionRows(QVBoxLayout *stack)
{
    QHBoxLayout *portRow = Rows::row(stack, 12);
    auto *portLabel = Rows::label(QStringLiteral("UDP-Port"), m_content);
    portRow->addWidget(portLabel);
    m_port = field(m_content, 65, portLabel);
    portRow->addWidget(m_port);
    portRow->addStretch(1);

    QHBoxLayout *modeRow = Rows::row(stack, 10);
    auto *modeLabel = Rows::label(QStringLiteral("UDP-Empfang"), m_content);
    modeRow->addWidget(modeLabel);
    m_receiveMode = new QComboBox(m_content);
    m_receiveMode->addItems(receiveModeTitles());
    modeLabel->setBuddy(m_receiveMode);
    modeRow->addWidget(m_receiveMode);
    auto *groupLabel = Rows::label(QStringLiteral("Gruppe"), m_content);
    modeRow->addWidget(groupLabel);
    m_group = field(m_content, 125, groupLabel);
    modeRow->addWidget(m_group);
    auto *interfaceLabel = Rows::label(QStringLiteral("Interface-IP"), m_content);
    modeRow->addWidget(interfaceLabel);
    m_interface = field(m_content, 120, interfaceLabel);
    m_interface->setToolTip(UIStrings::interfaceAddressTip());
    modeRow->addWidget(m_interface);
    modeRow->addStretch(1);

    m_enableReply = new QCheckBox(QStringLiteral("Doppelklick ruft an (kann TX starten)"), m_content);
    m_enableReply->setChecked(m_matches.replyEnabled());
    stack->addWidget(m_enableReply);
    stack->addWidget(Rows::note(QStringLiteral("WSJT-X: Accept UDP requests aktivieren. SDR-Control-Rückbefehl "
                                               "unbestätigt. Netzwerkeinstellungen mit Starten / neu starten übernehmen."),
                                m_content, kTextWidth));

    // textEdited, activated and clicked report the operator's input, not setText(),
    // setCurrentIndex() or setChecked(). That lets showControls() fill the widgets without sending
    // the values back; textChanged or currentIndexChanged would close a loop.
    for (QLineEdit *edit : {m_port, m_group, m_interface})
        connect(edit, &QLineEdit::textEdited, this, &SettingsWindow::pushControls);
    connect(m_receiveMode, &QComboBox::activated, this, &SettingsWindow::pushControls);
    // Takes effect at once, without Apply. The table is updated before the signal, so a receiver
    // that asks it finds the new value.
    connect(m_enableReply, &QCheckBox::clicked, this, [this](bool on) {
        m_matches.setReplyEnabled(on);
        emit replyModeChanged();
    });
}

void SettingsWindow::buildForwardingRows(QVBoxLayout *stack)
{
    QHBoxLayout *row = Rows::row(stack, 12);
    m_forwardToggle = new QCheckBox(QStringLiteral("An GridTracker weiterleiten"), m_content);
    row->addWidget(m_forwardToggle);
    auto *portLabel = Rows::label(UIStrings::destinationPortHere(), m_content);
    row->addWidget(portLabel);
    m_forwardPort = field(m_content, 65, portLabel);
    row->addWidget(m_forwardPort);
    row->addStretch(1);
    // A first text only: showStatus() replaces it with the shown() form at the end of the
    // constructor.
    m_forwardStatus = Rows::note(m_reception.forwardStatus().de, m_content, kTextWidth);
    stack->addWidget(m_forwardStatus);
    stack->addWidget(Rows::note(
        QStringLiteral("SDR-Control → Einstellungen → External Software → UDP Submission: WSJT-X decode message, Ziel "
                       "127.0.0.1, Port wie oben (Standard 2238). Empfang gilt für 45 Sekunden. Ruf: CQ (grün), RRR, 73 "
                       "oder RR73 aus der letzten Nachricht. Doppelklick: kopieren oder anrufen gemäß Schalter. "
                       "dB-Spaltenkopf: Sortierung wechseln."),
        m_content, kTextWidth));

    // Both go through pushControls(), which reads all the connection widgets; it can therefore run
    // only once the connection rows exist too.
    connect(m_forwardToggle, &QCheckBox::clicked, this, &SettingsWindow::pushControls);
    connect(m_forwardPort, &QLineEdit::textEdited, this, &SettingsWindow::pushControls);
}

void SettingsWindow::buildSwitches(QVBoxLayout *stack)
{
    m_alwaysShowPOTASOTA = new QCheckBox(QStringLiteral("POTA/SOTA immer anzeigen"), m_content);
    m_alwaysShowPOTASOTA->setChecked(m_matches.showPOTASOTAWithoutReport());
    m_alwaysShowNewCountry = new QCheckBox(QStringLiteral("Neues Land immer zeigen"), m_content);
    m_alwaysShowNewCountry->setChecked(m_matches.showNewCountryWithoutReport());
    m_alwaysShowNewBand = new QCheckBox(QStringLiteral("Neues Band immer zeigen"), m_content);
    m_alwaysShowNewBand->setChecked(m_matches.showNewBandWithoutReport());
    for (QCheckBox *box : {m_alwaysShowPOTASOTA, m_alwaysShowNewCountry, m_alwaysShowNewBand})
        stack->addWidget(box);

    connect(m_alwaysShowPOTASOTA, &QCheckBox::clicked, &m_matches, &MatchTable::setShowPOTASOTAWithoutReport);
    // The setter takes country and band together, so a click on either box sends the state of both
    // and leaves the other as it is.
    const auto changeDXCC = [this] {
        m_matches.setShowDXCCWithoutReport(m_alwaysShowNewCountry->isChecked(), m_alwaysShowNewBand->isChecked());
    };
    connect(m_alwaysShowNewCountry, &QCheckBox::clicked, this, changeDXCC);
    connect(m_alwaysShowNewBand, &QCheckBox::clicked, this, changeDXCC);

    m_notifyNewCountry = new QCheckBox(QStringLiteral("Benachrichtigung bei neuem Land"), m_content);
    m_notifyNewCountry->setChecked(m_matches.notifyNewCountry());
    m_notifyNewBand = new QCheckBox(QStringLiteral("… auch bei neuem Band"), m_content);
    m_notifyNewBand->setChecked(m_matches.notifyNewBand());
    stack->addWidget(m_notifyNewCountry);
    stack->addWidget(m_notifyNewBand);
    // Again a pair: both boxes are read at the click, whichever of them changed.
    const auto changeNotify = [this] {
        m_matches.setNotify(m_notifyNewCountry->isChecked(), m_notifyNewBand->isChecked());
    };
    connect(m_notifyNewCountry, &QCheckBox::clicked, this, changeNotify);
    connect(m_notifyNewBand, &QCheckBox::clicked, this, changeNotify);
}

void SettingsWindow::buildLogRows(QVBoxLayout *stack)
{
    QHBoxLayout *row = Rows::row(stack, 10);
    m_logToggle = new QCheckBox(QStringLiteral("UDP-Protokoll / UDP log"), m_content);
    m_logToggle->setChecked(m_reception.receiveLogEnabled());
    row->addWidget(m_logToggle);
    m_logFolderButton = new QPushButton(QStringLiteral("Ordner wählen / Choose folder …"), m_content);
    row->addWidget(m_logFolderButton);
    row->addStretch(1);
    // Created without a maximum width, since that would switch on word wrapping; the path stays on
    // one line and showLogFolder() shortens it to the width set next.
    m_logFolder = Rows::note(QString(), m_content);
    m_logFolder->setMaximumWidth(kTextWidth);
    stack->addWidget(m_logFolder);
    showLogFolder();

    m_startOnLaunch = new QCheckBox(QStringLiteral("Beim Öffnen starten"), m_content);
    m_startOnLaunch->setChecked(m_app.startOnLaunch());
    stack->addWidget(m_startOnLaunch);

    // By the time clicked arrives the box has already changed, so changeUDPLog() reads the new
    // state from it.
    connect(m_logToggle, &QCheckBox::clicked, this, &SettingsWindow::changeUDPLog);
    connect(m_logFolderButton, &QPushButton::clicked, this, &SettingsWindow::chooseLogFolder);
    connect(m_startOnLaunch, &QCheckBox::clicked, &m_app, &App::setStartOnLaunch);
}

void SettingsWindow::buildButtons(QVBoxLayout *stack)
{
    m_dxcc = new QPushButton(QStringLiteral("DXCC"), m_content);
    stack->addWidget(m_dxcc, 0, Qt::AlignLeft);
    QHBoxLayout *row = Rows::row(stack, 12);
    m_apply = new QPushButton(QStringLiteral("Übernehmen und neu verbinden"), m_content);
    m_close = new QPushButton(QStringLiteral("Schließen"), m_content);
    row->addWidget(m_apply);
    row->addWidget(m_close);
    row->addStretch(1);
    m_feedback = Rows::note(QString(), m_content, kTextWidth);
    stack->addWidget(m_feedback);

    // The fields are pushed once more so that applySettings() works on what is visible now. When
    // it returns false the window stays open, with the feedback line in view.
    connect(m_apply, &QPushButton::clicked, this, [this] {
        pushControls();
        if (m_app.applySettings())
            hide();
    });
    connect(m_close, &QPushButton::clicked, this, &QWidget::hide);
}

// Starts from a copy of the App's current controls, so members that have no widget here keep their
// values. Texts are passed on as typed, without any check of the port or the addresses.
void SettingsWindow::pushControls()
{
    SettingsControls controls = m_app.controls();
    controls.port = m_port->text();
    controls.receiveMode = m_receiveMode->currentIndex();
    controls.multicastGroup = m_group->text();
    controls.multicastInterface = m_interface->text();
    controls.forwardEnabled = m_forwardToggle->isChecked();
    controls.forwardPort = m_forwardPort->text();
    m_app.setControls(controls);
}

void SettingsWindow::showControls()
{
    const SettingsControls &controls = m_app.controls();
    // setText() moves the cursor to the end and clears the undo history. Skipping equal texts
    // keeps both intact when controlsChanged arrives while the operator is typing in the field.
    const auto show = [](QLineEdit *edit, const QString &text) {
        if (edit->text() != text)
            edit->setText(text);
    };
    show(m_port, controls.port);
    show(m_group, controls.multicastGroup);
    show(m_interface, controls.multicastInterface);
    show(m_forwardPort, controls.forwardPort);
    m_receiveMode->setCurrentIndex(controls.receiveMode);
    m_forwardToggle->setChecked(controls.forwardEnabled);
}

// Switching on without a folder asks for one first. If the operator cancels, the folder is still
// empty, the box goes back to off and the log is set to off; if one is chosen, the box stays on.
// Switching off never asks. setChecked() emits no clicked, so the correction does not call this
// method again.
void SettingsWindow::changeUDPLog()
{
    if (m_logToggle->isChecked() && m_reception.receiveLogFolder().isEmpty())
        chooseLogFolder();
    if (m_reception.receiveLogFolder().isEmpty())
        m_logToggle->setChecked(false);
    m_reception.setReceiveLog(m_logToggle->isChecked(), m_reception.receiveLogFolder());
}

void SettingsWindow::chooseLogFolder()
{
    // Calling an empty std::function would throw, so an unset chooser counts as a cancelled one.
    const QString folder = chooseFolder ? chooseFolder() : QString();
    if (folder.isEmpty())
        return;
    // The switch state is passed along unchanged: choosing a folder while the log is off does not
    // turn it on.
    m_reception.setReceiveLog(m_logToggle->isChecked(), folder);
    showLogFolder();
}

void SettingsWindow::showLogFolder()
{
    // The folder is read back from the reception, not taken from the chooser, so the label shows
    // what is actually held. The label text may be shortened, so the tooltip and the accessible
    // name carry the full path.
    const QString path = m_reception.receiveLogFolder();
    // Long paths keep their beginning and their end.
    m_logFolder->setText(m_logFolder->fontMetrics().elidedText(path, Qt::ElideMiddle, kTextWidth));
    m_logFolder->setToolTip(path);
    m_logFolder->setAccessibleName(path);
}

// Reads both texts afresh, so it can be called at any time after construction, not just on
// statusChanged.
void SettingsWindow::showStatus()
{
    m_feedback->setText(m_reception.status().shown());
    m_forwardStatus->setText(m_reception.forwardStatus().shown());
}

// Translates from the original titles, not from the items' present texts, so switching the
// language back and forth works. Replacing the item texts leaves the selected index alone, and
// with it the reception mode.
void SettingsWindow::retitleMenus()
{
    for (int item = 0; item < receiveModeTitles().size(); ++item)
        m_receiveMode->setItemText(item, UIStrings::text(receiveModeTitles().at(item)));
    m_interface->setToolTip(UIStrings::text(UIStrings::interfaceAddressTip()));
}

} // namespace quorvel
