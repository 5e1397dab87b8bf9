#include "shell/ui/talmaincommon.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <string_view>

#include "shell/kernel.h"
#include "shell/mainforms.h"
#include "shell/programsteps.h"

namespace {

// Until a language file names them: the placeholder the class library
// shows, "x" and the component's role.
QString Placeholder(const char* objectName)
{
    QString name = QString::fromLatin1(objectName);
    const int cut = name.indexOf('_');
    return "x" + (cut >= 0 ? name.mid(cut + 1) : name);
}

// Tiles the background picture over the info panel (centred when larger).
class tInfoPaintBox final : public QWidget {
public:
    explicit tInfoPaintBox(QWidget* parent) : QWidget(parent)
    {
        setObjectName("Info_PaintBox");
        m_picture = QPixmap(64, 50);
        m_picture.fill(QColor(0x3b, 0x5c, 0x8c));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const MainForms::tTiling x = MainForms::TileAxis(width(), m_picture.width());
        const MainForms::tTiling y = MainForms::TileAxis(height(), m_picture.height());
        for (int row = 0; row < y.count; ++row)
            for (int col = 0; col < x.count; ++col)
                p.drawPixmap(x.offset + col * m_picture.width(), y.offset + row * m_picture.height(), m_picture);
    }

private:
    QPixmap m_picture;
};

}  // namespace

tTalMainCommon::tTalMainCommon(QWidget* parent) : QWidget(parent)
{
    setObjectName("TalMainCommon");
    setAttribute(Qt::WA_DontShowOnScreen);
    CreateActions();
    CreatePage();
    CreateTimers();
}

tTalMainCommon::~tTalMainCommon()
{
    Messages::Poster().Discard(this);
}

void tTalMainCommon::CreateActions()
{
    std::map<int, QActionGroup*> groups;
    for (const MainForms::tActionRow& row : MainForms::Actions()) {
        auto* action = new QAction(Placeholder(row.objectName), this);
        action->setObjectName(row.objectName);
        action->setData(row.tag);
        if (*row.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
        action->setCheckable(row.checkable);
        action->setChecked(row.checked);
        action->setEnabled(row.enabled);
        // The high-score list is not offered: the action exists for its shortcut only.
        if (std::string_view(row.objectName) == "Action_Highscore")
            action->setVisible(false);
        if (row.group >= 2) {   // clefs and play styles choose one of several
            QActionGroup*& group = groups[row.group];
            if (group == nullptr)
                group = new QActionGroup(this);
            group->addAction(action);
        }
        const std::string handler = row.handler;
        connect(action, &QAction::triggered, this, [this, handler, action] { RunHandler(handler, action); });
        m_actions[row.objectName] = action;
    }
    int noteTag = 0;
    for (const char* name : MainForms::NoteActions()) {
        auto* action = new QAction(Placeholder(name), this);
        action->setObjectName(name);
        action->setData(noteTag++);
        action->setEnabled(false);
        m_actions[name] = action;
    }
    auto* mouse = new QAction(Placeholder("Action_Note_MouseAccidentals"), this);
    mouse->setObjectName("Action_Note_MouseAccidentals");
    mouse->setCheckable(true);
    m_actions[mouse->objectName().toStdString()] = mouse;

    const char* const control[] = {"Action_ExCtrl_NewQuestion", "Action_ExCtrl_RepeatQuestion",
                                   "Action_ExCtrl_Button3", "Action_ExCtrl_Button4", "Action_ExCtrl_Stop"};
    for (int i = 0; i < 5; ++i) {
        ExCtrlActions[i] = Action(control[i]);
        // The hint of each control action is its own key.
        ExCtrlActions[i]->setToolTip(ExCtrlActions[i]->shortcut().toString());
    }
}

void tTalMainCommon::CreatePage()
{
    m_panel1 = new QWidget(this);
    m_panel1->setObjectName("Panel1");
    m_panel1->resize(693, 493);
    m_panel1->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(m_panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* info = new QWidget(m_panel1);
    info->setObjectName("Info_Panel");
    info->setFixedHeight(50);
    auto* paint = new tInfoPaintBox(info);
    paint->resize(693, 50);
    auto* label = new QLabel(info);
    label->setObjectName("Label_Info");
    layout->addWidget(info);
    auto* background = new QWidget(m_panel1);
    background->setObjectName("BackgroundControl");
    layout->addWidget(background, 1);
    auto* info2 = new QLabel(m_panel1);
    info2->setObjectName("Label_info2");
    info2->hide();
    for (const char* name : {"ButtonA", "ButtonB"}) {
        auto* button = new QPushButton(QString::fromLatin1(name).right(1), m_panel1);
        button->setObjectName(name);
        button->hide();
    }
    CreateExerciseButtons(m_panel1);
}

void tTalMainCommon::CreateExerciseButtons(QWidget* parent)
{
    // The clap pad stands in for the real one: a focusable area.
    ClapControl = new QWidget(parent);
    ClapControl->setObjectName("ClapControl");
    ClapControl->setFocusPolicy(Qt::StrongFocus);
    ClapControl->hide();
    for (int i = 0; i < 5; ++i) {
        auto* button = new QPushButton(parent);
        button->setObjectName(QString("ExCtrlButton%1").arg(i));
        button->setGeometry(20 + 176 * i, 58, 126, 26);
        button->setProperty("Tag", i);
        QAction* action = ExCtrlActions[i];
        button->setText(action->text());
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, button, [button, action] {
            button->setText(action->text());
            button->setEnabled(action->isEnabled());
        });
        button->hide();   // the kernel and the answer-area layout show them
        ExCtrlButtons[i] = button;
    }
}

void tTalMainCommon::CreateTimers()
{
    struct Row {
        const char* name;
        int interval;
        bool running;
    };
    const Row timers[] = {{"Timer_Stopwatch", 1000, true},    {"Timer_FirstRunOnComputer", 120000, false},
                          {"AutoNewQuestTimer", 1001, false}, {"QuestionTimeLimitTimer", 1000, false},
                          {"Timer_MIDIinLED", 150, false},    {"Timer_ClapAni", 100, false},
                          {"Timer_AutoRepeatQuestion", 55, false}};
    for (const Row& row : timers) {
        auto* timer = new QTimer(this);
        timer->setObjectName(row.name);
        timer->setInterval(row.interval);
        if (row.running)
            timer->start();
    }
}

QAction* tTalMainCommon::Action(const std::string& objectName) const
{
    const auto it = m_actions.find(objectName);
    return it == m_actions.end() ? nullptr : it->second;
}

void tTalMainCommon::SetHandler(const std::string& handler, std::function<void(QObject*)> run)
{
    m_handlers[handler] = std::move(run);
}

bool tTalMainCommon::RunHandler(const std::string& handler, QObject* sender)
{
    const auto it = m_handlers.find(handler);
    if (it == m_handlers.end())
        return false;
    it->second(sender);
    return true;
}

void tTalMainCommon::HandleMessage(unsigned message, std::intptr_t, std::intptr_t)
{
    switch (message) {
    case WM_SHOWSTARTPAGE:
        if (m_kernel && !m_kernel->Switching())
            m_kernel->SelectExercise(0, true, true);
        break;
    case WM_STARTCLOUDSYNC:
        ++m_cloudSyncs;   // no online service in this build
        break;
    case WM_STARTUPDATECHECK:
        ++m_updateChecks;
        std::fprintf(stderr, "Cantorix: the update check is not part of this build.\n");
        break;
    default:
        break;
    }
}
