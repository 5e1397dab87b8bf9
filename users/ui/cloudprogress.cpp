/*
 * Implements the cloud progress windows on Qt and the message pump that lets a caller wait while
 * events still run. Install registers the pump and a factory that picks the window class by kind.
 * Setters store style, maximum and position, and ApplyBar turns them into the bar's range and
 * value. Each way of ending a window leaves a code in m_result, which ShowModal and
 * WaitForModalResult return. A wait ends when that code is set or the window is hidden.
 */
#include "users/ui/cloudprogress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "platform/langtexts.h"
#include "platform/messages.h"
#include "users/asynchttp.h"
#include "users/ui/tutoruploadprogress.h"

namespace CloudProgressUi {

const tWindowLayout kSyncLayout = {436, 120, {8, 8, 414, 26}, {8, 40, 416, 17}, {312, 80, 110, 22}};
const tWindowLayout kUploadLayout = {356, 120, {10, 8, 342, 26}, {10, 40, 338, 17}, {236, 80, 110, 22}};

namespace {

// Has static storage because Install passes on its address, which must stay valid for later waits.
tQtMessagePump g_pump;

void Place(QWidget* widget, const std::array<int, 4>& box) { widget->setGeometry(box[0], box[1], box[2], box[3]); }

}   // namespace

void Install()
{
    Webconnect::SetPump(&g_pump);
    CloudProgress::SetFactory([](CloudProgress::tKind kind) -> std::unique_ptr<ICloudProgress> {
        // Looked up each time a window is created, not once at Install, so the owner is whichever
        // window is active then; it may be null.
        QWidget* owner = QApplication::activeWindow();
        if (kind == CloudProgress::tKind::TutorUpload)
            return std::make_unique<TTutorUploadProgress>(owner);
        return std::make_unique<TSyncProgress>(owner);
    });
}

}   // namespace CloudProgressUi

tCloudProgressWindow::tCloudProgressWindow(const CloudProgressUi::tWindowLayout& layout, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    // Tahoma at -11 in the form: 11 pixels of character height.
    QFont font("DejaVu Sans");
    // Pixels rather than points, because the boxes are laid out in pixels and the text must keep
    // fitting them at other screen resolutions.
    font.setPixelSize(11);
    setFont(font);
    setModal(true);
    setFixedSize(layout.clientWidth, layout.clientHeight);
    Label_InProgress = new QLabel(this);
    Label_InProgress->setObjectName("Label_InProgress");
    Label_InProgress->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Label_InProgress->setWordWrap(true);
    CloudProgressUi::Place(Label_InProgress, layout.label);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setTextVisible(false);
    CloudProgressUi::Place(ProgressBar1, layout.bar);
    Button_Cancel = new QPushButton(this);
    Button_Cancel->setObjectName("Button_Cancel");
    CloudProgressUi::Place(Button_Cancel, layout.button);
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { Button_CancelClick(); });
    ApplyBar();
}

void tCloudProgressWindow::SetLabel(const std::string& text) { Label_InProgress->setText(QString::fromStdString(text)); }

std::string tCloudProgressWindow::Label() const { return Label_InProgress->text().toStdString(); }

void tCloudProgressWindow::SetBarStyle(CloudProgress::tBarStyle style)
{
    m_style = style;
    ApplyBar();
}

void tCloudProgressWindow::SetMaximum(int maximum)
{
    m_maximum = maximum;
    ApplyBar();
}

void tCloudProgressWindow::SetPosition(int position)
{
    m_position = position;
    ApplyBar();
}

// A marquee is a bar with the range 0..0.
void tCloudProgressWindow::ApplyBar()
{
    // Maximum and position stay stored during a marquee and take effect once the style changes.
    if (m_style == CloudProgress::tBarStyle::Marquee) {
        ProgressBar1->setRange(0, 0);
        return;
    }
    // At least 1, since a maximum of 0 would give 0..0 and turn the bar into a marquee. The value
    // is clamped because QProgressBar ignores one outside its range: maximum 100 with position 150
    // shows 100, and maximum 0 with position 5 shows 1 of 1.
    ProgressBar1->setRange(0, std::max(m_maximum, 1));
    ProgressBar1->setValue(std::clamp(m_position, 0, std::max(m_maximum, 1)));
}

void tCloudProgressWindow::SetButtonEnabled(bool enabled) { Button_Cancel->setEnabled(enabled); }

bool tCloudProgressWindow::ButtonEnabled() const { return Button_Cancel->isEnabled(); }

void tCloudProgressWindow::SetButtonCaption(const std::string& caption)
{
    Button_Cancel->setText(QString::fromStdString(caption));
}

std::string tCloudProgressWindow::ButtonCaption() const { return Button_Cancel->text().toStdString(); }

int tCloudProgressWindow::ShowModal()
{
    // Clears the code of an earlier showing; a result set before this call is dropped too.
    m_result = CloudProgress::mrNone;
    // Centred on its owner, or on the window in front when it has none.
    const QWidget* owner = parentWidget() ? parentWidget() : QApplication::activeWindow();
    // For an owner centred at (500, 400) and a 436 by 120 window, whose own centre is (217, 59),
    // the window moves to (283, 341).
    if (owner && owner != this)
        move(owner->geometry().center() - rect().center());
    if (m_inExec) {
        // A completion that ended the last showing starts the next one while
        // that showing's exec is still unwinding: a second exec would return
        // at once and read as Cancel, so this showing waits in a pump instead.
        setWindowModality(Qt::ApplicationModal);
        show();
        Webconnect::Pump().RunUntil([this] { return m_result != CloudProgress::mrNone || !isVisible(); });
    } else {
        m_inExec = true;
        exec();
        m_inExec = false;
    }
    if (m_result == CloudProgress::mrNone)
        m_result = CloudProgress::mrCancel;
    // Runs once the result is final. The owner may drop its connector here, so the result is not
    // touched afterwards.
    if (OnClose)
        OnClose();
    return m_result;
}

// A hidden window just stores the code. On a visible one, mrNone clears the result without
// closing, and other codes end the showing.
void tCloudProgressWindow::SetModalResult(int result)
{
    m_result = result;
    if (result != CloudProgress::mrNone && isVisible())
        done(result);
}

// A window already on screen is only waited for: its result is not reset and OnClose is not called
// from here.
int tCloudProgressWindow::WaitForModalResult()
{
    if (!isVisible())
        return ShowModal();
    Webconnect::Pump().RunUntil([this] { return m_result != CloudProgress::mrNone || !isVisible(); });
    return m_result;
}

void tCloudProgressWindow::closeEvent(QCloseEvent* event)
{
    if (m_result == CloudProgress::mrNone)
        m_result = CloudProgress::mrCancel;
    event->accept();
    done(m_result);
}

// Escape comes here and not through closeEvent. The base version would end the dialog without
// setting m_result.
void tCloudProgressWindow::reject()
{
    if (m_result == CloudProgress::mrNone)
        m_result = CloudProgress::mrCancel;
    done(m_result);
}

TSyncProgress::TSyncProgress(QWidget* parent) : tCloudProgressWindow(CloudProgressUi::kSyncLayout, parent)
{
    setObjectName("SyncProgress");
    setWindowTitle(QString::fromStdString(LangText(CloudProgress::kTxtSyncCaption)));
    SetLabel(LangText(CloudProgress::kTxtSyncLabel));
    SetButtonCaption(LangText(CloudProgress::kTxtSkip));
}

void TSyncProgress::Button_CancelClick()
{
    const int result = CloudProgress::ButtonResult(m_request);
    // SetModalResult does not close on mrNone, so close() is used instead, and closeEvent records
    // Cancel if no result is set yet.
    if (result == CloudProgress::mrNone)
        close();
    else
        SetModalResult(result);
}

void tQtMessagePump::RunUntil(const std::function<bool()>& done)
{
    // The condition is tested first, so a wait that is already over runs no events. The timer ends
    // each inner loop after about 20 ms, so the condition is tested again even if nobody calls
    // Wake.
    while (!done()) {
        QEventLoop loop;
        // An event handler may start another wait inside this one. Restoring the outer loop
        // afterwards keeps m_loop from pointing at a local that is gone.
        QEventLoop* outer = m_loop;
        m_loop = &loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
        m_loop = outer;
        Messages::DefaultQueue().Deliver();
    }
}

// Ends only the innermost wait's loop; outer waits test their condition again once control returns
// to them. With no wait running it does nothing.
void tQtMessagePump::Wake()
{
    // Completions call this on the main thread, inside the loop they end.
    if (m_loop)
        m_loop->quit();
}
