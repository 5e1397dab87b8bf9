#pragma once

// The cloud progress windows: TSyncProgress (synchronisation, batches, the
// blocking login request) and the base both it and the course upload window
// share; the Qt message pump the waiting callers use; Install, which makes
// the windows and the pump the program's.

#include <QDialog>

#include <array>
#include <string>

#include "users/cloudprogress.h"
#include "users/webconnector.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace CloudProgressUi {

// Geometry of one window, in pixels.
struct tWindowLayout {
    int clientWidth, clientHeight;
    std::array<int, 4> label;    // left, top, width, height
    std::array<int, 4> bar;
    std::array<int, 4> button;
};
extern const tWindowLayout kSyncLayout;
extern const tWindowLayout kUploadLayout;

// The progress windows and the Qt pump become the program's. Main thread,
// after the application object exists.
void Install();

}   // namespace CloudProgressUi

class tCloudProgressWindow : public QDialog, public ICloudProgress {
    Q_OBJECT
public:
    tCloudProgressWindow(const CloudProgressUi::tWindowLayout& layout, QWidget* parent);

    void SetLabel(const std::string& text) override;
    std::string Label() const override;
    void SetBarStyle(CloudProgress::tBarStyle style) override;
    CloudProgress::tBarStyle BarStyle() const override { return m_style; }
    void SetMaximum(int maximum) override;
    int Maximum() const override { return m_maximum; }
    void SetPosition(int position) override;
    int Position() const override { return m_position; }
    void SetButtonEnabled(bool enabled) override;
    bool ButtonEnabled() const override;
    void SetButtonCaption(const std::string& caption) override;
    std::string ButtonCaption() const override;
    void SetRequest(tAsyncHTTPSend* request) override { m_request = request; }

    int ShowModal() override;
    void SetModalResult(int result) override;
    int ModalResult() const override { return m_result; }
    bool Visible() const override { return isVisible(); }
    int WaitForModalResult() override;

    QLabel* Label_InProgress = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Button_Cancel = nullptr;

protected:
    virtual void Button_CancelClick() = 0;
    // The close box and Escape: Cancel unless a result is set; always closes.
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

    tAsyncHTTPSend* m_request = nullptr;

private:
    void ApplyBar();

    CloudProgress::tBarStyle m_style = CloudProgress::tBarStyle::Marquee;
    int m_maximum = 100;
    int m_position = 0;
    int m_result = CloudProgress::mrNone;
    bool m_inExec = false;
};

class TSyncProgress final : public tCloudProgressWindow {
    Q_OBJECT
public:
    explicit TSyncProgress(QWidget* parent = nullptr);

protected:
    // Aborts the blocking request it was given and closes, else Cancel.
    void Button_CancelClick() override;
};

// Waits in a nested Qt event loop; the posted-message queue is drained too,
// for messages posted before the windows' poster was installed.
class tQtMessagePump final : public IMessagePump {
public:
    void RunUntil(const std::function<bool()>& done) override;
    void Wake() override;

private:
    class QEventLoop* m_loop = nullptr;
};
