/*
 * Defines the category behind lcUi, which logging filter rules address as quorvel.ui.
 */
#include "UiLogging.h"

Q_LOGGING_CATEGORY(lcUi, "quorvel.ui")
