/*
 * Defines the log category that the live view's server writes to.
 */
#include "LiveViewLogging.h"

Q_LOGGING_CATEGORY(lcLiveView, "quorvel.liveview")
