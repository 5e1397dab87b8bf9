#pragma once

// The modal progress windows under which online-service work runs: what the
// synchroniser, the batches and the course upload need of them. The windows
// (users/ui) install a factory; until then a windowless one serves, which
// waits through the message pump until a modal result is set. Main thread.

#include <functional>
#include <memory>
#include <string>

class tAsyncHTTPSend;

namespace CloudProgress {

// Modal results the callers act on.
inline constexpr int mrNone = 0;
inline constexpr int mrCancel = 2;
inline constexpr int mrYes = 6;   // finished
inline constexpr int mrNo = 7;    // failed

inline constexpr int kTxtSyncCaption = 7001;
inline constexpr int kTxtSyncLabel = 7002;
inline constexpr int kTxtSkip = 7003;
inline constexpr int kTxtUploadCaption = 7009;
inline constexpr int kTxtUploadLabel = 7010;
inline constexpr int kTxtCancel = 93;

enum class tKind { Sync, TutorUpload };
enum class tBarStyle { Normal, Marquee };

}   // namespace CloudProgress

class ICloudProgress {
public:
    virtual ~ICloudProgress() = default;

    virtual void SetLabel(const std::string& text) = 0;
    virtual std::string Label() const = 0;
    virtual void SetBarStyle(CloudProgress::tBarStyle style) = 0;
    virtual CloudProgress::tBarStyle BarStyle() const = 0;
    virtual void SetMaximum(int maximum) = 0;
    virtual int Maximum() const = 0;
    virtual void SetPosition(int position) = 0;
    virtual int Position() const = 0;
    virtual void SetButtonEnabled(bool enabled) = 0;
    virtual bool ButtonEnabled() const = 0;
    virtual void SetButtonCaption(const std::string& caption) = 0;
    virtual std::string ButtonCaption() const = 0;
    // The blocking request the button aborts (nullptr: the button cancels).
    virtual void SetRequest(tAsyncHTTPSend* request) = 0;

    // Shows the window modally until a modal result is set; returns it.
    virtual int ShowModal() = 0;
    // Ends a running ShowModal (and a nested wait) with the result.
    virtual void SetModalResult(int result) = 0;
    virtual int ModalResult() const = 0;
    virtual bool Visible() const = 0;
    // While the window shows: waits through the pump until a modal result
    // is set, without showing it again; returns that result.
    virtual int WaitForModalResult() = 0;

    // Runs when the window closes (the upload frees its connector there).
    std::function<void()> OnClose;
};

// The windowless progress: the button and close rules as the windows have
// them, and a modal run that pumps messages.
class tHeadlessProgress : public ICloudProgress {
public:
    explicit tHeadlessProgress(CloudProgress::tKind kind = CloudProgress::tKind::Sync);

    void SetLabel(const std::string& text) override { m_label = text; }
    std::string Label() const override { return m_label; }
    void SetBarStyle(CloudProgress::tBarStyle style) override { m_style = style; }
    CloudProgress::tBarStyle BarStyle() const override { return m_style; }
    void SetMaximum(int maximum) override { m_maximum = maximum; }
    int Maximum() const override { return m_maximum; }
    void SetPosition(int position) override { m_position = position; }
    int Position() const override { return m_position; }
    void SetButtonEnabled(bool enabled) override { m_buttonEnabled = enabled; }
    bool ButtonEnabled() const override { return m_buttonEnabled; }
    void SetButtonCaption(const std::string& caption) override { m_caption = caption; }
    std::string ButtonCaption() const override { return m_caption; }
    void SetRequest(tAsyncHTTPSend* request) override { m_request = request; }

    int ShowModal() override;
    // A result ends the showing at once, as the window's does: a completion
    // that comes after it finds the progress hidden and leaves the result.
    void SetModalResult(int result) override
    {
        m_result = result;
        if (result != CloudProgress::mrNone)
            m_visible = false;
    }
    int ModalResult() const override { return m_result; }
    bool Visible() const override { return m_visible; }
    int WaitForModalResult() override;

    // The close box: Cancel unless a result is set already.
    void Close();

    int Shown = 0;   // how often ShowModal ran

protected:
    // Called on every round of a modal wait; tests press buttons here. The
    // windowless progress itself has nothing to show while it waits.
    virtual void OnWaiting() {}

private:
    std::string m_label;
    CloudProgress::tBarStyle m_style = CloudProgress::tBarStyle::Marquee;
    int m_maximum = 100;
    int m_position = 0;
    bool m_buttonEnabled = true;
    std::string m_caption;
    tAsyncHTTPSend* m_request = nullptr;
    int m_result = CloudProgress::mrNone;
    bool m_visible = false;
};

namespace CloudProgress {

using tFactory = std::function<std::unique_ptr<ICloudProgress>(tKind kind)>;
// A new window of the kind (hidden); the windowless one until SetFactory.
std::unique_ptr<ICloudProgress> Create(tKind kind);
void SetFactory(tFactory factory);   // empty restores the windowless one

// The button's rule: a blocking request is aborted and the window closes;
// otherwise the button ends the run with Cancel. Returns the result to set.
int ButtonResult(tAsyncHTTPSend* request);

}   // namespace CloudProgress
