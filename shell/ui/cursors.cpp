/*
 * Loads a cursor picture by name and registers it under a number, leaving the registry untouched
 * when loading fails.
 */
#include "shell/ui/cursors.h"

#include <QCursor>

#include "core/ui/pictures.h"
#include "instruments/ui/cursors.h"

namespace Cursors {

bool LoadCursorResource(int number, const std::string& name)
{
    QCursor cursor;
    if (!Pictures::LoadCursor(name, cursor))
        return false;
    InstrumentCursors::RegisterCursor(number, cursor);
    return true;
}

}  // namespace Cursors
