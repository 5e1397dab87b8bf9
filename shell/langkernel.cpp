#include "shell/langkernel.h"

#include "exercises/kernel.h"

namespace Language {

bool tKernelLanguageHost::TeacherFormsCreated() const { return m_kernel.TeacherFormsCreated; }

void tKernelLanguageHost::SetExerciseText(int exercise, tExerciseTextKind kind, int index, const std::string& text)
{
    tExerciseBaseClass* target = m_kernel.ExerciseList().GetExercise(exercise);
    if (!target)
        return;   // an exercise the list does not hold is passed over
    tExWinState& state = target->WinState();
    if (kind == tExerciseTextKind::Button && index >= 0 && index < static_cast<int>(state.Buttons.size())) {
        state.Buttons[static_cast<std::size_t>(index)].Caption = text;
        return;
    }
    // The window state keeps the second info text and the two further texts;
    // the exercise shows them from there whenever it is shown.
    if (kind == tExerciseTextKind::StateText && index == kStateText1) {
        state.InfoText2 = text;
        return;
    }
    if (kind == tExerciseTextKind::StateText && (index == kStateText2 || index == kStateText3)) {
        state.Texts[index - kStateText2] = text;
        return;
    }
    m_pending[{exercise, static_cast<int>(kind) * 10000 + index}] = text;
}

const std::string& tKernelLanguageHost::PendingText(int exercise, tExerciseTextKind kind, int index) const
{
    static const std::string kNone;
    const auto it = m_pending.find({exercise, static_cast<int>(kind) * 10000 + index});
    return it == m_pending.end() ? kNone : it->second;
}

}  // namespace Language
