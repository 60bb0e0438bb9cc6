/*
 * Defines the logging category through which the matching code's messages are filtered.
 */
#include "MatchingLogging.h"

namespace quorvel {

Q_LOGGING_CATEGORY(lcMatching, "quorvel.matching")

} // namespace quorvel
