#pragma once

#include "common/UIStrings.h"

#include <QList>

#include <functional>

class QWidget;

namespace quorvel {

// The texts of the windows that the language switch re-labels. Each updater keeps the German
// text it was registered with, so switching back and forth never loses it. Registration runs
// once, while every control still shows its German text.
class StaticTexts final {
public:
    using Updater = std::function<void()>;

    // Registers, for the widget and then each descendant in order, every label and every
    // button (not a pop-up) whose text is a key of the translation table.
    void collect(QWidget *root);
    void add(Updater updater) { m_updaters.append(std::move(updater)); }
    // A text of the program's own beyond the fixed table, kept as a pair.
    void add(QWidget *widget, Bilingual text);

    // Runs every updater in the order of registration.
    void apply() const;
    qsizetype size() const { return m_updaters.size(); }

private:
    QList<Updater> m_updaters;
};

} // namespace quorvel
