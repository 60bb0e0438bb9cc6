/*
 * Walks a widget tree once and turns each label or button whose German text is in the translation
 * table into a closure that looks that text up again. After a language switch, apply runs those
 * closures; a Bilingual pair given to add skips the table and carries both texts itself.
 */
#include "StaticTexts.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>

namespace quorvel {

namespace {

template<typename Widget>
StaticTexts::Updater relabel(Widget *widget, std::function<QString()> text)
{
    // The QPointer turns null when its widget is destroyed, so an updater that outlives the widget
    // does nothing instead of writing through a dangling pointer.
    return [widget = QPointer<Widget>(widget), text = std::move(text)] {
        if (widget)
            widget->setText(text());
    };
}

} // namespace

void StaticTexts::collect(QWidget *root)
{
    if (!root)
        return;
    const QHash<QString, QString> &table = UIStrings::translations();
    if (auto *label = qobject_cast<QLabel *>(root)) {
        if (const QString german = label->text(); table.contains(german))
            add(relabel(label, [german] { return UIStrings::text(german); }));
    } else if (auto *button = qobject_cast<QAbstractButton *>(root)) {
        if (const QString german = button->text(); table.contains(german))
            add(relabel(button, [german] { return UIStrings::text(german); }));
    }
    for (QObject *child : root->children())
        if (auto *widget = qobject_cast<QWidget *>(child))
            collect(widget);
}

void StaticTexts::add(QWidget *widget, Bilingual text)
{
    if (auto *label = qobject_cast<QLabel *>(widget))
        add(relabel(label, [text] { return text.shown(); }));
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        add(relabel(button, [text] { return text.shown(); }));
}

void StaticTexts::apply() const
{
    for (const Updater &updater : m_updaters)
        updater();
}

} // namespace quorvel
