// The keys and roots dialog in key mode and in root-tone mode.

#include "core/globaltexts.h"
#include "platform/langtexts.h"
#include "setup/ui/rootkeysform.h"
#include "tools/setupshots/shots.h"

namespace {

// Assigns the language texts 1770 to 1779 first, then saves two forms prepared from one key block.
// Entries 0 and 11 are cleared for both pictures, while entry 14 is set only before the second,
// which passes 7 where the first passes 1.
bool WriteRootKeys(const std::string& dir)
{
    for (int id = 1770; id <= 1779; ++id)
        GlobalTexts::AssignLanguageText(id, LangText(id));
    bool ok = true;
    tRootKeyBlock keys = BuiltInRootKeyBlock();
    keys[0] = 0;
    keys[11] = 0;
    {
        tRootsNkeysForm form;
        form.Prepare(keys, 1, true, true, true);
        ok = SetupShots::Save(form, dir, "rootkeys_keys") && ok;
    }
    keys[14] = 1;
    {
        tRootsNkeysForm form;
        form.Prepare(keys, 7, true, true, true);
        ok = SetupShots::Save(form, dir, "rootkeys_tones") && ok;
    }
    return ok;
}

const SetupShots::Registrar registrar(&WriteRootKeys);

}  // namespace
