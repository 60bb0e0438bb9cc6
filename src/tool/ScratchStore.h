#pragma once

#include "common/Preferences.h"
#include "dxcc/DXCCStore.h"

#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace quorvel {

// A DXCC store as on a first start: empty preferences and data folder in a temporary place,
// the shipped entity list, and the shipped CTY.DAT unless another file is named.
class ScratchStore final {
public:
    explicit ScratchStore(const std::optional<QString> &ctyFile);

    DXCCStore &store() { return m_store; }

private:
    static DXCCSources sources(const std::optional<QString> &ctyFile);

    QTemporaryDir m_dir;
    Preferences m_preferences;
    DXCCStore m_store;
};

} // namespace quorvel
