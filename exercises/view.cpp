/*
 * Maps exercise and control numbers to the members of tExerciseView and keeps the pointer to the
 * view in use. MainView falls back to a shared empty view, so callers get a valid reference even
 * before a view is installed.
 */
#include "exercises/view.h"

IViewAction* tExerciseView::ExerciseAction(int number) const
{
    // The position in the table is the exercise number, so the order must not change. The table is
    // filled on each call and follows members that are set later.
    IViewAction* const actions[] = {
        Action_Overview,      Action_Ex1_ChordID,    Action_Ex2_IntvID,      Action_Ex3_IntvComp,
        Action_Ex4_RhythmImit, Action_Ex5_RhythmRead, Action_Ex6_RhythmCorr,  Action_Ex7_ChordINV,
        Action_Ex8_Scales,    Action_Ex9_MelodyDict, Action_Ex10_ChordProg,  Action_Ex11_RhythmNotate,
        Action_Ex12_IntvSing, Action_Ex13_MeloRead,  Action_Ex14_MeloImit,
    };
    return number >= 0 && number < 15 ? actions[number] : nullptr;
}

IViewAction* tExerciseView::ControlAction(int index) const
{
    IViewAction* const actions[] = {Action_ExCtrl_NewQuestion, Action_ExCtrl_RepeatQuestion, Action_ExCtrl_Button3,
                                    Action_ExCtrl_Button4, Action_ExCtrl_Stop};
    return index >= 0 && index < 5 ? actions[index] : nullptr;
}

IViewSkinButton* tExerciseView::ControlButton(int index) const
{
    IViewSkinButton* const buttons[] = {SkinButton_NewQuestion, SkinButton_RepeatQuestion, SkinButton_Button3,
                                        SkinButton_Button4, SkinButton_Stop};
    return index >= 0 && index < 5 ? buttons[index] : nullptr;
}

namespace ExerciseViews {

namespace {
tExerciseView& EmptyView()
{
    static tExerciseView view;
    return view;
}
tExerciseView* g_view = nullptr;
}  // namespace

tExerciseView& MainView() { return g_view ? *g_view : EmptyView(); }

void SetMainView(tExerciseView* view) { g_view = view; }

// The old pointer is saved before the new one is set, so scopes can nest; they must end in reverse
// order.
ScopedMainView::ScopedMainView(tExerciseView& view) : m_previous(g_view) { g_view = &view; }

// Also discards a SetMainView call made inside the scope.
ScopedMainView::~ScopedMainView() { g_view = m_previous; }

}  // namespace ExerciseViews
