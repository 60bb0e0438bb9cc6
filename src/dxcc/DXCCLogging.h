/*
 * Declares the logging category that the DXCC code writes its messages to.
 */
#pragma once

#include <QLoggingCategory>

namespace quorvel {

Q_DECLARE_LOGGING_CATEGORY(lcDxcc)

} // namespace quorvel
