#pragma once

// A language text as a QString, as the language load left it. Main thread.

#include <QString>

#include "platform/langtexts.h"

inline QString LangQText(int id) { return QString::fromStdString(LangText(id)); }
