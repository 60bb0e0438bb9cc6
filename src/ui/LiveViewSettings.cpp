/*
 * Lets the operator switch the live view on and set its address and port, and shows the resulting
 * URL or status, with a QR code when the URL carries a token. Input goes one way, from the widgets
 * through apply into LiveView::configure; the display comes back through the changed signal into
 * showState. The widgets are built with their German texts, and registerTexts later finds two of
 * the labels by those texts, so it has to run before any other language is shown.
 */
#include "LiveViewSettings.h"

#include "QRCodeImage.h"
#include "Rows.h"
#include "StaticTexts.h"
#include "liveview/LiveView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int kModulePixels = 3; // a 33-module code is 123 pixels wide with its quiet zone
constexpr int kTextWidth = 560;

const Bilingual kToggle{QStringLiteral("Live-Ansicht im Browser"), QStringLiteral("Live view in a browser")};
const Bilingual kAddress{QStringLiteral("Adresse"), QStringLiteral("Address")};
const Bilingual kPort{QStringLiteral("Port"), QStringLiteral("Port")};
const Bilingual kQRCode{QStringLiteral("QR-Code der Adresse"), QStringLiteral("QR code of the address")};
const Bilingual kNote{
    QStringLiteral("Nur zum Ansehen, ohne Installation auf Tablet oder Telefon. 127.0.0.1 erreicht nur dieser "
                   "Computer; jede andere Adresse (z. B. die im Funkraum-Netz, oder 0.0.0.0 für alle) braucht den "
                   "Zugangsschlüssel in der Adresse unten."),
    QStringLiteral("View only, nothing to install on the tablet or phone. 127.0.0.1 reaches this computer only; any "
                   "other address (such as the one on the shack's network, or 0.0.0.0 for all) needs the access "
                   "token in the address below.")};

} // namespace

LiveViewSettings::LiveViewSettings(LiveView &liveView, QWidget *parent) : QWidget(parent), m_liveView(liveView)
{
    setAccessibleName(kToggle.de);
    auto *columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(16);
    auto *stack = new QVBoxLayout;
    stack->setSpacing(8);
    columns->addLayout(stack, 1);

    QHBoxLayout *row = Rows::row(stack, 10);
    m_toggle = new QCheckBox(kToggle.de, this);
    m_toggle->setChecked(liveView.enabled());
    row->addWidget(m_toggle);
    auto *addressLabel = Rows::label(kAddress.de, this);
    row->addWidget(addressLabel);
    m_address = new QLineEdit(liveView.address(), this);
    m_address->setFixedWidth(125);
    m_address->setAccessibleName(kAddress.de);
    addressLabel->setBuddy(m_address);
    row->addWidget(m_address);
    auto *portLabel = Rows::label(kPort.de, this);
    row->addWidget(portLabel);
    m_port = new QLineEdit(QString::number(liveView.port()), this);
    m_port->setFixedWidth(65);
    m_port->setAccessibleName(kPort.de);
    portLabel->setBuddy(m_port);
    row->addWidget(m_port);
    row->addStretch(1);

    m_url = new QLabel(this);
    m_url->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_url->setWordWrap(true);
    // Fixed widths: a wrapped label in this nested layout gets the height of that width.
    m_url->setFixedWidth(kTextWidth);
    stack->addWidget(m_url);
    m_status = Rows::note(QString(), this, kTextWidth);
    m_status->setFixedWidth(kTextWidth);
    stack->addWidget(m_status);
    m_note = Rows::note(kNote.de, this, kTextWidth);
    m_note->setFixedWidth(kTextWidth);
    stack->addWidget(m_note);
    stack->addStretch(1);

    m_qrCode = new QLabel(this);
    m_qrCode->setAccessibleName(kQRCode.de);
    columns->addWidget(m_qrCode, 0, Qt::AlignTop);

    // Connected to clicked, not toggled: clicked does not fire on setChecked, so the tick that
    // showState sets cannot lead back into apply.
    connect(m_toggle, &QCheckBox::clicked, this, &LiveViewSettings::apply);
    // While the view is off, an edited address or port just stays in its field; ticking the box
    // later passes on all three values together.
    connect(m_address, &QLineEdit::editingFinished, this, [this] {
        if (m_toggle->isChecked())
            apply();
    });
    connect(m_port, &QLineEdit::editingFinished, this, [this] {
        if (m_toggle->isChecked())
            apply();
    });
    connect(&m_liveView, &LiveView::changed, this, &LiveViewSettings::showState);
    // Comes last because it fills and measures labels created above.
    showState();
}

void LiveViewSettings::registerTexts(StaticTexts &texts)
{
    // The labels are this section's direct children; the note is the last label of the stack.
    for (QLabel *label : findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        // The URL and status labels match neither text and are filled by showState. The port label
        // reads the same in both languages and needs no entry.
        if (label->text() == kAddress.de)
            texts.add(label, kAddress);
        else if (label->text() == kNote.de)
            texts.add(label, kNote);
    }
    texts.add(m_toggle, kToggle);
    // Accessible names are not label texts, so they are set here. showState runs again because the
    // status is read in the shown language and the wrapped heights depend on the text.
    texts.add([this] {
        setAccessibleName(kToggle.shown());
        m_address->setAccessibleName(kAddress.shown());
        m_qrCode->setAccessibleName(kQRCode.shown());
        showState();
    });
}

void LiveViewSettings::apply()
{
    bool ok = false;
    // Empty, negative or non-numeric text leaves ok false.
    const uint port = m_port->text().trimmed().toUInt(&ok);
    // Port text that is no number or lies above 65535 is passed as 0: " 8080 " gives 8080, "abc"
    // and "70000" give 0. Without the range check the cast would turn 70000 into 4464.
    m_liveView.configure(m_toggle->isChecked(), m_address->text(), ok && port <= 65535 ? quint16(port) : 0);
}

// Leaves the address and port fields as typed; everything else that depends on the live view's
// state is refreshed here.
void LiveViewSettings::showState()
{
    const QString url = m_liveView.url();
    // A running view always shows the tick. One that is enabled but not running keeps a tick
    // already there, so a failed start does not untick the box while the status is shown, but it
    // does not set a new one.
    m_toggle->setChecked(m_liveView.running() || (m_toggle->isChecked() && m_liveView.enabled()));
    m_url->setText(url);
    m_url->setAccessibleName(url);
    // The URL and the status take turns: the status is visible exactly when there is no URL.
    m_url->setVisible(!url.isEmpty());
    m_status->setText(m_liveView.status().shown());
    m_status->setVisible(url.isEmpty());
    // Only an address another device can open is worth a code.
    const bool forAnotherDevice = !url.isEmpty() && url.contains(QStringLiteral("?token="));
    // The empty pixmap drops the previous code, so an outdated address does not linger in the
    // hidden label.
    m_qrCode->setPixmap(forAnotherDevice ? QPixmap::fromImage(qrCodeImage(url, kModulePixels)) : QPixmap());
    m_qrCode->setVisible(forAnotherDevice);
    m_qrCode->setToolTip(forAnotherDevice ? url : QString());
    // The section sits in a top-aligned stack that asks for its size hint, not for the height
    // of its wrapped lines at their width.
    for (QLabel *label : {m_url, m_status, m_note})
        label->setMinimumHeight(label->text().isEmpty() ? 0 : label->heightForWidth(kTextWidth));
}

} // namespace quorvel
