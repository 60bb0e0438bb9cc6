#pragma once

#include <QMainWindow>

namespace quorvel {

// The main window. For now it only carries the title in the interface language.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
};

} // namespace quorvel
