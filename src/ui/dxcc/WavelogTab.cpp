/*
 * Lays out the connection form and hands its actions to the Wavelog object, which does the saving
 * and synchronizing. Saving passes the three texts on and gets its result through a callback,
 * while the switch and the two sync buttons are plain forwards. The status line has two writers:
 * the statusChanged signal and the save callback. Unsaved text enters through the constructor's
 * Typed argument and leaves through typed().
 */
#include "WavelogTab.h"

#include "DXCCWindowParts.h"
#include "dxcc/Wavelog.h"
#include "ui/Rows.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

using namespace DXCCWindowParts;
using namespace Qt::Literals::StringLiterals;

WavelogTab::WavelogTab(Wavelog &wavelog, const Typed &typed, QWidget *parent) : QWidget(parent), m_wavelog(wavelog)
{
    QVBoxLayout *stack = tabStack(this, 14);
    stack->addWidget(wrapping(t(u"Wavelog-Adresse (HTTPS), API-Schlüssel mit Leserecht und Stationsprofil-ID. Mehrere "
                                u"Profile durch Komma trennen.",
                                u"Wavelog HTTPS URL, read-only API key and station profile ID. Separate multiple "
                                u"profiles with commas."),
                              this));
    const QString urlText = t(u"Wavelog-Adresse", u"Wavelog URL");
    QLabel *urlLabel = Rows::label(urlText, this);
    stack->addWidget(urlLabel);
    m_url = field(this, 600, u"https://log.example.org/index.php"_s, urlText);
    m_url->setText(typed.address);
    urlLabel->setBuddy(m_url);
    stack->addWidget(m_url);

    const QString profilesText = t(u"Stationsprofil-ID(s)", u"Station profile ID(s)");
    QLabel *profilesLabel = Rows::label(profilesText, this);
    stack->addWidget(profilesLabel);
    m_profiles = field(this, 250, u"1,2"_s, profilesText);
    m_profiles->setText(typed.profiles);
    profilesLabel->setBuddy(m_profiles);
    stack->addWidget(m_profiles);

    const QString keyText = t(u"API-Schlüssel · leer = gespeicherten behalten", u"API key · blank = keep saved key");
    m_key = field(this, 600, keyText, t(u"API-Schlüssel", u"API key"));
    // Password mode masks only the display; text() and therefore typed() still give the key in the
    // clear.
    m_key->setEchoMode(QLineEdit::Password);
    m_key->setText(typed.key);
    stack->addWidget(m_key);

    m_save = new QPushButton(t(u"Verbindung speichern", u"Save connection"), this);
    connect(m_save, &QPushButton::clicked, this, &WavelogTab::saveWavelog);
    stack->addWidget(m_save, 0, Qt::AlignLeft);

    m_auto = new QCheckBox(t(u"Beim Start und alle 15 Minuten synchronisieren",
                             u"Synchronize on launch and every 15 minutes"),
                           this);
    // The stored setting is shown before the connection is made. QCheckBox emits clicked for a
    // user's action and not for setChecked(), so showing the state here does not write it back.
    m_auto->setChecked(m_wavelog.autoSync());
    connect(m_auto, &QCheckBox::clicked, this, &WavelogTab::toggleWavelog);
    stack->addWidget(m_auto);

    QHBoxLayout *row = Rows::row(stack, 12);
    m_sync = new QPushButton(t(u"Jetzt synchronisieren", u"Synchronize now"), this);
    connect(m_sync, &QPushButton::clicked, this, &WavelogTab::syncWavelog);
    row->addWidget(m_sync);
    m_fullSync = new QPushButton(t(u"Vollständiger Abgleich", u"Full synchronization"), this);
    connect(m_fullSync, &QPushButton::clicked, this, &WavelogTab::fullWavelog);
    row->addWidget(m_fullSync);
    row->addStretch(1);

    stack->addWidget(wrapping(t(u"Täglich vollständiger Abgleich für nachträgliche Bestätigungen. API-Schlüssel im "
                                u"Schlüsselbund des Systems. Vorhandene Haken bleiben erhalten. Änderungen zuerst "
                                u"speichern.",
                                u"Daily full synchronization includes later confirmations. API key stored in the "
                                u"system keychain. Existing checks retained. Save changes first."),
                              this));
    // Starts with the present status, because the signal below reports only later ones.
    m_status = wrapping(m_wavelog.status(), this);
    m_status->setAccessibleName(u"Wavelog-Status"_s);
    stack->addWidget(m_status);
    // With the label as receiver, Qt drops this connection when the label is destroyed.
    connect(&m_wavelog, &Wavelog::statusChanged, m_status, &QLabel::setText);
}

WavelogTab::Typed WavelogTab::typed() const
{
    return {m_url->text(), m_profiles->text(), m_key->text()};
}

void WavelogTab::saveWavelog()
{
    // If the tab is destroyed before the callback runs, the QPointer reads null and the callback
    // returns without touching any widget. A captured plain this would dangle.
    QPointer<WavelogTab> self(this);
    m_wavelog.saveConnection(m_url->text(), m_profiles->text(), m_key->text(), [self](const WavelogSaveResult &result) {
        if (!self)
            return;
        self->m_status->setText(result.status.shown());
        // After a failure the typed key stays in the field for another attempt. After a success
        // the field is blank, which by its hint means that the saved key is kept.
        if (result.saved)
            self->m_key->clear();
        // Emitted after success and failure alike, once the status line and the key field are up
        // to date, so a slot sees the final state.
        emit self->wavelogSaved();
    });
}

void WavelogTab::toggleWavelog(bool on)
{
    m_wavelog.setAutoSync(on);
}

void WavelogTab::syncWavelog()
{
    // False asks for the ordinary run; fullWavelog() passes true for the complete one.
    m_wavelog.sync(false);
}

void WavelogTab::fullWavelog()
{
    m_wavelog.sync(true);
}

} // namespace quorvel
