/*
 * Plays the alert through a single QSoundEffect, which available makes when first needed and keeps
 * from then on.
 */
#include "AlertSound.h"

#include "UiLogging.h"

#include <QAudioDevice>
#include <QMediaDevices>

namespace quorvel {

AlertSound::AlertSound(QObject *parent) : QObject(parent) {}

bool AlertSound::available()
{
    // Tried again at each alert while there is no effect, so an output that appears later is still
    // picked up.
    if (!m_effect && !QMediaDevices::defaultAudioOutput().isNull()) {
        m_effect = std::make_unique<QSoundEffect>();
        m_effect->setSource(QUrl(QStringLiteral("qrc:/ui/sounds/alert.wav")));
        m_effect->setVolume(0.6f);
    }
    if (m_effect && m_effect->status() != QSoundEffect::Error)
        return true;
    if (!m_reportedSilence) {
        m_reportedSilence = true;
        qCInfo(lcUi) << "No audio output: DXCC alerts are silent";
    }
    return false;
}

void AlertSound::play()
{
    ++m_played;
    if (available())
        m_effect->play();
}

} // namespace quorvel
