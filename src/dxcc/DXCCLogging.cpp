/*
 * Defines the logging category whose name, "quorvel.dxcc", logging rules can filter on.
 */
#include "DXCCLogging.h"

namespace quorvel {

Q_LOGGING_CATEGORY(lcDxcc, "quorvel.dxcc")

} // namespace quorvel
