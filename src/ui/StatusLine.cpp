#include "StatusLine.h"

#include <QEvent>
#include <QFontMetrics>
#include <QTextDocument>

namespace quorvel {

StatusLine::StatusLine(QLabel *label, QWidget *parent) : QWidget(parent), m_label(label)
{
    m_label->setParent(this);
    setSizePolicy(m_label->sizePolicy());
    setMaximumSize(m_label->maximumSize());
    m_hints = hints();
    m_repaintLater.setSingleShot(true);
    connect(&m_repaintLater, &QTimer::timeout, this, [this] {
        m_label->setUpdatesEnabled(true); // repaints the label with its latest text
        m_painted.start();
    });
}

void StatusLine::setText(const QString &text)
{
    if (text == m_label->text())
        return;
    if (!m_repaintLater.isActive() && m_painted.isValid() && isVisible()) {
        const auto since = std::chrono::milliseconds(m_painted.elapsed());
        if (since < kRepaintInterval) {
            m_label->setUpdatesEnabled(false);
            m_repaintLater.start(kRepaintInterval - since);
        }
    }
    m_label->setText(text);
    if (!m_repaintLater.isActive())
        m_painted.start();
}

namespace {

bool digitsAllAsWide(const QFont &font)
{
    const QFontMetrics metrics(font);
    const int zero = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit)
        if (metrics.horizontalAdvance(QLatin1Char(digit)) != zero)
            return false;
    return true;
}

} // namespace

StatusLine::Shape StatusLine::shape() const
{
    QString text = m_label->text();
    for (QChar &c : text)
        if (c >= u'1' && c <= u'9')
            c = u'0';
    return {std::move(text), m_label->font(), m_label->contentsMargins(), width()};
}

StatusLine::Hints StatusLine::hints() const
{
    return {m_label->sizeHint(), m_label->minimumSizeHint(),
            m_label->hasHeightForWidth() ? m_label->heightForWidth(width()) : -1};
}

// Called when the label's hints may have changed: the window lays out again only if they did.
void StatusLine::takeHints()
{
    std::optional<Shape> shape = this->shape();
    if (shape == m_shape)
        return;
    const Qt::TextFormat format = m_label->textFormat();
    const bool plain = format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(m_label->text()));
    if (!plain || !digitsAllAsWide(shape->font))
        shape.reset();
    m_shape = std::move(shape);
    const Hints now = hints();
    if (now == m_hints)
        return;
    m_hints = now;
    updateGeometry();
}

QSize StatusLine::sizeHint() const { return m_label->sizeHint(); }
QSize StatusLine::minimumSizeHint() const { return m_label->minimumSizeHint(); }
bool StatusLine::hasHeightForWidth() const { return m_label->hasHeightForWidth(); }
int StatusLine::heightForWidth(int width) const { return m_label->heightForWidth(width); }

bool StatusLine::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest: // the label's new text, font or style; posted since we have no layout
    case QEvent::Show:          // hidden, the label posts nothing
        takeHints();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void StatusLine::resizeEvent(QResizeEvent *)
{
    m_label->setGeometry(rect());
    takeHints(); // a wrapped line's height at the new width
}

} // namespace quorvel
