/*
 * Defines the logging category used for the application's own messages.
 */
#include "AppLogging.h"

Q_LOGGING_CATEGORY(lcApp, "quorvel.app")
