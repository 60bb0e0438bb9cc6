/*
 * Declares the matching log category for the sources that log to it.
 */
#pragma once

#include <QLoggingCategory>

namespace quorvel {

Q_DECLARE_LOGGING_CATEGORY(lcMatching)

} // namespace quorvel
