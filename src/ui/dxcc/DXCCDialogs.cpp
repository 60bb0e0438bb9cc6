/*
 * Supplies the real file chooser and alert sound; the chooser returns at once, and the chosen path
 * arrives later through the done callback.
 */
#include "DXCCDialogs.h"

#include <QApplication>
#include <QFileDialog>

namespace quorvel {

namespace {

void openFileDialog(QWidget *parent, const QString &title, const QStringList &nameFilters,
                    std::function<void(const QString &)> done)
{
    auto *dialog = new QFileDialog(parent, title);
    // Closing, by choice or cancel, frees the dialog and with it the connection holding done.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (!nameFilters.isEmpty())
        dialog->setNameFilters(nameFilters);
    dialog->setWindowModality(Qt::WindowModal); // a sheet on the window on macOS
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [done = std::move(done)](const QString &path) {
        if (!path.isEmpty())
            done(path);
    });
    dialog->open();
}

} // namespace

DXCCDialogs DXCCDialogs::standard()
{
    // Filled by position, so the order must match the struct's fields.
    return {openFileDialog, &QApplication::beep};
}

} // namespace quorvel
