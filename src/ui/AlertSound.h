#pragma once

#include <QObject>
#include <QSoundEffect>

#include <memory>

namespace quorvel {

// The DXCC alert: a short, soft sound of our own. The audio output is opened at the first
// alert, not at launch. Without an audio output the program stays silent and says so once in
// the log.
class AlertSound final : public QObject {
    Q_OBJECT
public:
    explicit AlertSound(QObject *parent = nullptr);

    void play();
    int played() const { return m_played; } // how often play() was asked for

private:
    bool available();

    std::unique_ptr<QSoundEffect> m_effect;
    int m_played = 0;
    bool m_reportedSilence = false;
};

} // namespace quorvel
