#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace quorvel {

// What the DXCC window asks of the desktop besides its own widgets: a file to open and the
// system alert sound. Tests replace both.
struct DXCCDialogs final {
    // Asks the operator for a file to open (a sheet on macOS); done gets its path, and is not
    // called when the operator cancels. nameFilters empty: any file.
    using FileChooser = std::function<void(QWidget *parent, const QString &title, const QStringList &nameFilters,
                                           std::function<void(const QString &)> done)>;
    FileChooser chooseFile;
    // The system alert sound of a refused entry.
    std::function<void()> beep;

    // A window-modal file dialog and the application's beep.
    static DXCCDialogs standard();
};

} // namespace quorvel
