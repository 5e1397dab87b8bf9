// The exercise engine's views over the Qt forms.
#include "shell/ui/qtexerciseview.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

#include "shell/ui/cantorixmain.h"
#include "shell/ui/talmaincommon.h"

namespace {

class tQtAction final : public IViewAction {
public:
    explicit tQtAction(QAction* action) : m_action(action) {}
    bool Enabled() const override { return m_action && m_action->isEnabled(); }
    void SetEnabled(bool on) override
    {
        if (m_action)
            m_action->setEnabled(on);
    }
    bool Visible() const override { return m_action && m_action->isVisible(); }
    void SetVisible(bool on) override
    {
        if (m_action)
            m_action->setVisible(on);
    }
    bool Checked() const override { return m_action && m_action->isChecked(); }
    void SetChecked(bool on) override
    {
        if (m_action) {
            // The engine sets the state of actions that are not check actions too.
            if (on && !m_action->isCheckable())
                m_action->setCheckable(true);
            m_action->setChecked(on);
        }
    }
    std::string Caption() const override { return m_action ? m_action->text().toStdString() : std::string(); }
    void SetCaption(const std::string& text) override
    {
        if (m_action)
            m_action->setText(QString::fromStdString(text));
    }
    void Execute() override
    {
        if (m_action)
            m_action->trigger();
    }

private:
    QPointer<QAction> m_action;
};

class tQtControl final : public IViewControl {
public:
    tQtControl(tQtExerciseView& owner, QWidget* widget) : m_owner(owner), m_widget(widget) {}
    QWidget* Widget() const { return m_widget; }
    bool IsForm() const override { return m_widget && m_widget->parentWidget() == nullptr; }
    IViewControl* Parent() const override
    {
        return m_widget && m_widget->parentWidget() ? m_owner.Control(m_widget->parentWidget()) : nullptr;
    }
    void SetParent(IViewControl* parent) override
    {
        if (!m_widget)
            return;
        QWidget* target = m_owner.Widget(parent);
        tCantorixMain* main = m_owner.MainWindow();
        if (main != nullptr && target == main->PageArea()) {
            main->ShowPage(m_widget);   // the page area lays out what it shows
            return;
        }
        if (main != nullptr && m_widget->parentWidget() == main->PageArea())
            main->ShowPage(nullptr);
        const bool visible = !m_widget->isHidden();
        m_widget->setParent(target);
        if (visible && target != nullptr)
            m_widget->show();
    }
    int ChildCount() const override { return static_cast<int>(Children().size()); }
    IViewControl* Child(int index) const override
    {
        const QList<QWidget*> children = Children();
        return index >= 0 && index < children.size() ? m_owner.Control(children[index]) : nullptr;
    }

private:
    QList<QWidget*> Children() const
    {
        return m_widget ? m_widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly) : QList<QWidget*>();
    }

    tQtExerciseView& m_owner;
    QPointer<QWidget> m_widget;
};

class tQtLabel final : public IViewLabel {
public:
    explicit tQtLabel(QLabel* label) : m_label(label) {}
    std::string Caption() const override { return m_label ? m_label->text().toStdString() : std::string(); }
    void SetCaption(const std::string& text) override
    {
        if (m_label)
            m_label->setText(QString::fromStdString(text));
    }
    bool Visible() const override { return m_label && !m_label->isHidden(); }
    void SetVisible(bool on) override
    {
        if (m_label)
            m_label->setVisible(on);
    }

private:
    QPointer<QLabel> m_label;
};

class tQtSkinButton final : public IViewSkinButton {
public:
    explicit tQtSkinButton(QPushButton* button) : m_button(button) {}
    int Left() const override { return m_button ? m_button->x() : 0; }
    void SetLeft(int left) override
    {
        if (m_button) {
            m_button->move(left, m_button->y());
            m_button->show();
        }
    }
    int Width() const override { return m_button ? m_button->width() : 0; }
    // The push buttons draw their own face.
    void SetImage(int) override {}
    void SetTransparentColor(std::uint32_t) override {}
    void SetCaptionRect(int, int, int, int) override {}

private:
    QPointer<QPushButton> m_button;
};

class tQtCommonFormOps final : public IViewCommonForm {
public:
    explicit tQtCommonFormOps(tQtExerciseView& owner) : m_owner(owner) {}
    void SetInfoIcon(int) override {}
    void LayoutInfoLine(bool) override {}
    void LayoutAnswerArea() override {}
    void UpdateAnswerArea() override {}
    void ShowExerciseTime() override {}
    void ShowProgress(int) override {}
    void CycleAnswerInput(int, bool, int) override {}
    void SizeInfoLabel() override {}
    int ClientWidth() const override
    {
        tCantorixMain* main = m_owner.MainWindow();
        return main != nullptr ? main->PageArea()->width() : 0;
    }

private:
    tQtExerciseView& m_owner;
};

class tQtSelectionHost final : public IViewSelectionHost {
public:
    explicit tQtSelectionHost(tQtExerciseView& owner) : m_owner(owner) {}
    void SetMainCaption(const std::string& text) override
    {
        if (tCantorixMain* main = m_owner.MainWindow())
            main->setWindowTitle(QString::fromStdString(text));
    }

private:
    tQtExerciseView& m_owner;
};

}  // namespace

tQtExerciseView::tQtExerciseView(tTalMainCommon& common)
    : m_common(common),
      m_commonForm(std::make_unique<tQtCommonFormOps>(*this)),
      m_host(std::make_unique<tQtSelectionHost>(*this))
{
    tExerciseView& v = View;
    v.TalMainCommon = m_commonForm.get();
    v.CantorixMain = nullptr;   // the main window completes it
    IViewAction** areas[] = {&v.Action_Overview,      &v.Action_Ex1_ChordID,     &v.Action_Ex2_IntvID,
                             &v.Action_Ex3_IntvComp,   &v.Action_Ex4_RhythmImit,  &v.Action_Ex5_RhythmRead,
                             &v.Action_Ex6_RhythmCorr, &v.Action_Ex7_ChordINV,    &v.Action_Ex8_Scales,
                             &v.Action_Ex9_MelodyDict, &v.Action_Ex10_ChordProg,  &v.Action_Ex11_RhythmNotate,
                             &v.Action_Ex12_IntvSing,  &v.Action_Ex13_MeloRead,   &v.Action_Ex14_MeloImit};
    const char* areaNames[] = {"Action_Overview",      "Action_Ex1_ChordID",     "Action_Ex2_IntvID",
                               "Action_Ex3_IntvComp",   "Action_Ex4_RhythmImit",  "Action_Ex5_RhythmRead",
                               "Action_Ex6_RhythmCorr", "Action_Ex7_ChordINV",    "Action_Ex8_Scales",
                               "Action_Ex9_MelodyDict", "Action_Ex10_ChordProg",  "Action_Ex11_RhythmNotate",
                               "Action_Ex12_IntvSing",  "Action_Ex13_MeloRead",   "Action_Ex14_MeloImit"};
    for (int i = 0; i < 15; ++i)
        *areas[i] = Action(areaNames[i]);
    v.Action_ExCtrl_NewQuestion = Action(common.ExCtrlActions[0]);
    v.Action_ExCtrl_RepeatQuestion = Action(common.ExCtrlActions[1]);
    v.Action_ExCtrl_Button3 = Action(common.ExCtrlActions[2]);
    v.Action_ExCtrl_Button4 = Action(common.ExCtrlActions[3]);
    v.Action_ExCtrl_Stop = Action(common.ExCtrlActions[4]);
    v.Action_ExCtrl_Undo = Action("Action_ExCtrl_Undo");
    IViewSkinButton** buttons[] = {&v.SkinButton_NewQuestion, &v.SkinButton_RepeatQuestion, &v.SkinButton_Button3,
                                   &v.SkinButton_Button4, &v.SkinButton_Stop};
    for (int i = 0; i < 5; ++i) {
        m_buttons.push_back(std::make_unique<tQtSkinButton>(common.ExCtrlButtons[static_cast<std::size_t>(i)]));
        *buttons[i] = m_buttons.back().get();
    }
    v.Action_Playstyle_Harm = Action("Action_Playstyle_Harm");
    v.Action_Playstyle_Up = Action("Action_Playstyle_Up");
    v.Action_Playstyle_Down = Action("Action_Playstyle_Down");
    v.Action_AnswerInput_Microphone = Action("Action_AnswerInput_Microphone");
    v.Menub_PlayTonic = Action("Menub_PlayTonic");

    if (auto* info = common.findChild<QLabel*>("Label_Info")) {
        m_labels.push_back(std::make_unique<tQtLabel>(info));
        v.Label_Info = m_labels.back().get();
    }
    if (auto* info2 = common.findChild<QLabel*>("Label_info2")) {
        m_labels.push_back(std::make_unique<tQtLabel>(info2));
        v.Label_Info2 = m_labels.back().get();
    }
    TMainTimer** timers[] = {&v.AutoNewQuestTimer, &v.QuestionTimeLimitTimer, &v.Timer_AutoRepeatQuestion,
                             &v.Timer_ClapAni};
    const int intervals[] = {1001, 1000, 55, 100};
    for (int i = 0; i < 4; ++i) {
        m_timers.push_back(MainTimers::Make());
        m_timers.back()->SetEnabled(false);
        m_timers.back()->SetInterval(intervals[i]);
        *timers[i] = m_timers.back().get();
    }
    v.Panel1 = Control(common.Panel1());

    Selection.Host = m_host.get();
    Selection.CommonForm = Control(&common);
    for (QAction* action : common.findChildren<QAction*>())
        if (!action->objectName().isEmpty())
            Selection.Controls[action->objectName().toStdString()] = Action(action);

    ExerciseViews::SetMainView(&View);
    ExerciseViews::SetSelectionView(&Selection);
}

tQtExerciseView::~tQtExerciseView()
{
    if (&ExerciseViews::MainView() == &View)
        ExerciseViews::SetMainView(nullptr);
    if (&ExerciseViews::SelectionView() == &Selection)
        ExerciseViews::SetSelectionView(nullptr);
}

void tQtExerciseView::AttachMainWindow(tCantorixMain* main, QWidget* menuDialog, QWidget* homePanel)
{
    m_main = main;
    if (main != nullptr) {
        View.CantorixMain = main;
        Selection.MainClient = Control(main->PageArea());
    }
    if (menuDialog != nullptr)
        Selection.MenuDialog = Control(menuDialog);
    if (homePanel != nullptr)
        View.MenuDialog_Panel1 = Control(homePanel);
}

IViewControl* tQtExerciseView::Control(QWidget* widget)
{
    if (widget == nullptr)
        return nullptr;
    auto& slot = m_controls[widget];
    if (!slot)
        slot = std::make_unique<tQtControl>(*this, widget);
    return slot.get();
}

QWidget* tQtExerciseView::Widget(const IViewControl* control) const
{
    const auto* qt = dynamic_cast<const tQtControl*>(control);
    return qt != nullptr ? qt->Widget() : nullptr;
}

IViewAction* tQtExerciseView::Action(QAction* action)
{
    if (action == nullptr)
        return nullptr;
    auto& slot = m_actions[action];
    if (!slot)
        slot = std::make_unique<tQtAction>(action);
    return slot.get();
}

IViewAction* tQtExerciseView::Action(const char* objectName)
{
    return Action(m_common.Action(objectName));
}
