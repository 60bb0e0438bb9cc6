#pragma once

#include "radio/MessageText.h"
#include "radio/Time.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorvel {

// One fresh FT8/FT4 decode as carried by a WSJT-X Decode message, with the ready-made Reply
// datagram that asks the decoding instance to call the station.
class Decode final {
public:
    Decode(Timestamp time, int snr, QString mode, QString text,
           std::optional<QByteArray> replyPacket = std::nullopt, QString clientID = {})
        : m_time(time), m_snr(snr), m_mode(std::move(mode)), m_text(std::move(text)),
          m_replyPacket(std::move(replyPacket)), m_clientID(std::move(clientID)) {}

    Timestamp time() const { return m_time; }
    int snr() const { return m_snr; }        // dB
    const QString &mode() const { return m_mode; } // "FT8" or "FT4"
    const QString &text() const { return m_text; } // exactly as decoded, not trimmed

    const std::optional<QByteArray> &replyPacket() const { return m_replyPacket; }
    void setReplyPacket(std::optional<QByteArray> packet) { m_replyPacket = std::move(packet); }
    const QString &clientID() const { return m_clientID; }
    void setClientID(QString id) { m_clientID = std::move(id); }

    // The derived properties of the text; analysis() computes them all at once.
    MessageAnalysis analysis() const { return analyseMessage(m_text); }
    bool isCQ() const { return analysis().isCQ; }
    std::optional<QString> cqQualifier() const { return analysis().cqQualifier; }
    bool isPOTA() const { return analysis().isPOTA; }
    bool isSOTA() const { return analysis().isSOTA; }
    QString ending() const { return analysis().ending; }
    std::optional<Maidenhead> locator() const { return analysis().locator; }

private:
    Timestamp m_time;
    int m_snr;
    QString m_mode;
    QString m_text;
    std::optional<QByteArray> m_replyPacket;
    QString m_clientID;
};

} // namespace quorvel
