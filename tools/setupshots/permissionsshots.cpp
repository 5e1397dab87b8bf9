// The teacher permissions dialog for a chord exercise and a rhythm exercise.

#include "setup/permissions.h"
#include "setup/ui/permissionsform.h"
#include "tools/setupshots/shots.h"

namespace {

// English stand-ins for the main window's menus.
class tShotMenus : public ExSetupPermissions::IPermissionMenus {
public:
    // Derives a caption from the object name by dropping everything up to the first underscore:
    // "Menub_AnswerTimeLimit" becomes "AnswerTimeLimit". A name without an underscore is returned
    // whole.
    std::string Caption(std::string_view object) const override
    {
        std::string text(object);
        const auto underscore = text.find('_');
        return underscore == std::string::npos ? text : text.substr(underscore + 1);
    }
    std::vector<std::string> ItemCaptions(std::string_view menu) const override
    {
        // These four captions pair by position with the tags of ItemTags: "No limit" with 0, "10
        // seconds" with 10.
        if (menu == "Menub_AnswerTimeLimit")
            return {"No limit", "2 seconds", "4 seconds", "10 seconds"};
        if (menu == "Menub_MetronomeClicks")
            return {"None", "First beat", "Compound", "All beats"};
        return {"Mode 1", "Mode 2", "Mode 3"};
    }
    // Every menu gets the same four tags, whatever its captions.
    std::vector<int> ItemTags(std::string_view) const override { return {0, 2, 4, 10}; }
};

bool WritePermissions(const std::string& dir)
{
    static const tShotMenus menus;
    bool ok = true;
    // The second number is a bit mask of capabilities: 8 for exercise 1 and 2 for exercise 4.
    const std::pair<int, std::uint16_t> shots[] = {{1, 1u << 3}, {4, 1u << 1}};
    for (const auto& [exercise, capabilities] : shots) {
        tExPermissionForm form(menus);
        // A new form and a default block for each exercise keep the first picture's state out of
        // the second.
        tWindowOptionBlock block = DefaultWindowOptionBlock();
        form.Prepare(block, ExSetupPermissions::ExerciseMasks(exercise), capabilities);
        ok = SetupShots::Save(form, dir, "permissions_ex" + std::to_string(exercise)) && ok;
    }
    return ok;
}

const SetupShots::Registrar registrar(&WritePermissions);

}  // namespace
