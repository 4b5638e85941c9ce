#pragma once
// The log of the ANAF client: what it could not do and chose to go on without
// (a journal entry it could not update, an answer it could not record yet).
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcAnaf)
