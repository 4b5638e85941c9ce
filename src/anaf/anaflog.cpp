/*
 * Defines the lcAnaf logging category "vx.anaf", enabled from info messages upward.
 */
#include "anaf/anaflog.h"

Q_LOGGING_CATEGORY(lcAnaf, "vx.anaf", QtInfoMsg)
