#include "WindowAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>

namespace quorvel {

namespace {

QAccessibleInterface *windowInterface(const QString &className, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    // Asked once per class up the hierarchy: answer for the object's own class only.
    if (!widget || !widget->isWindow() || className != QLatin1StringView(object->metaObject()->className()))
        return nullptr;
    // The toolkit's windows, dialogs and menus describe themselves.
    if (qobject_cast<QMainWindow *>(widget) || qobject_cast<QDialog *>(widget) || qobject_cast<QMenu *>(widget))
        return nullptr;
    if (!className.startsWith(QLatin1StringView("quorvel::")) && className != QLatin1StringView("QWidget"))
        return nullptr;
    const QAccessible::Role role = widget->windowType() == Qt::Popup ? QAccessible::Dialog : QAccessible::Window;
    // The widget's name is its accessible name, else its window title.
    return new QAccessibleWidget(widget, role);
}

} // namespace

void installWindowAccessibility()
{
    QAccessible::installFactory(windowInterface);
}

} // namespace quorvel
