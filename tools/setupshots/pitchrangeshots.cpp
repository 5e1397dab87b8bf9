// The pitch range editor on the piano, the guitar neck and the grand staff.

#include <QLabel>

#include "setup/ui/pitchrangeform.h"
#include "tools/setupshots/shots.h"

namespace {

// Saves the range editor for each row of a table, with a new form per row so that no state carries
// over. The rows cover the three display kinds, and the staff a second time with two notes close
// together.
bool WritePitchRange(const std::string& dir)
{
    struct Shot {
        const char* name;
        int low, high, kind;
    };
    const Shot shots[] = {
        {"pitchrange_piano", 48, 72, PitchRangeEdit::kPiano},
        {"pitchrange_guitar", 45, 69, PitchRangeEdit::kGuitar},
        {"pitchrange_staff", 43, 81, PitchRangeEdit::kStaff},
        {"pitchrange_staff_close", 61, 63, PitchRangeEdit::kStaff},
    };
    bool ok = true;
    for (const Shot& s : shots) {
        TPitchRangeForm form;
        form.Prepare(s.low, s.high, "Voice range", s.kind, 0);
        // Only the close staff row starts at 61. Its two notes are replaced with values of -1 and
        // 1 in the second field, and the staff must be laid out again afterwards because Prepare
        // ran with the plain range.
        if (s.low == 61) {
            form.State().Notes[0] = {61, -1, 0, 0};
            form.State().Notes[1] = {63, 1, 0, 0};
            form.State().LayoutStaff();
        }
        ok = SetupShots::Save(form, dir, s.name) && ok;
    }
    return ok;
}

const SetupShots::Registrar registrar(&WritePitchRange);

}  // namespace
