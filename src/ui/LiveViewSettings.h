#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace quorvel {

class LiveView;
class StaticTexts;

// The settings window's section for the live table in a browser: the switch with its address
// and port, the address to open (with its token) and, for another device, its QR code. It binds
// to the LiveView service only.
class LiveViewSettings final : public QWidget {
    Q_OBJECT
public:
    LiveViewSettings(LiveView &liveView, QWidget *parent = nullptr);

    QCheckBox *toggle() const { return m_toggle; }
    QLineEdit *address() const { return m_address; }
    QLineEdit *port() const { return m_port; }
    QLabel *url() const { return m_url; }
    QLabel *qrCode() const { return m_qrCode; }
    QLabel *status() const { return m_status; }

    // The section's texts for the language switch.
    void registerTexts(StaticTexts &texts);

private:
    void apply();
    void showState();

    LiveView &m_liveView;
    QCheckBox *m_toggle = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_port = nullptr;
    QLabel *m_url = nullptr;
    QLabel *m_qrCode = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_note = nullptr;
};

} // namespace quorvel
