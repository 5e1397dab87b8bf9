/*
 * Runs a progress without a window by pumping messages until a modal result is set, and makes
 * progress objects through the installed factory or, without one, this class.
 */
#include "users/cloudprogress.h"

#include "platform/langtexts.h"
#include "users/asynchttp.h"
#include "users/webconnector.h"

namespace {

CloudProgress::tFactory g_factory;

}   // namespace

tHeadlessProgress::tHeadlessProgress(CloudProgress::tKind kind)
{
    const bool sync = kind == CloudProgress::tKind::Sync;
    m_label = LangText(sync ? CloudProgress::kTxtSyncLabel : CloudProgress::kTxtUploadLabel);
    m_caption = LangText(sync ? CloudProgress::kTxtSkip : CloudProgress::kTxtCancel);
    if (!sync)
        m_position = 1;
}

int tHeadlessProgress::ShowModal()
{
    ++Shown;
    // Clears the result of an earlier showing, which would end the wait at once.
    m_result = CloudProgress::mrNone;
    m_visible = true;
    Webconnect::Pump().RunUntil([this] {
        OnWaiting();
        return m_result != CloudProgress::mrNone;
    });
    // A pump that gave up counts as the user's Cancel.
    if (m_result == CloudProgress::mrNone)
        m_result = CloudProgress::mrCancel;
    m_visible = false;
    if (OnClose)
        OnClose();
    return m_result;
}

// For a wait nested in a running ShowModal: it neither resets the result nor calls OnClose, which
// stay with the outer call.
int tHeadlessProgress::WaitForModalResult()
{
    if (!m_visible)
        return ShowModal();
    Webconnect::Pump().RunUntil([this] {
        OnWaiting();
        return m_result != CloudProgress::mrNone;
    });
    return m_result;
}

void tHeadlessProgress::Close()
{
    if (m_result == CloudProgress::mrNone)
        SetModalResult(CloudProgress::mrCancel);
}

namespace CloudProgress {

std::unique_ptr<ICloudProgress> Create(tKind kind)
{
    if (g_factory)
        return g_factory(kind);
    return std::make_unique<tHeadlessProgress>(kind);
}

void SetFactory(tFactory factory) { g_factory = std::move(factory); }

int ButtonResult(tAsyncHTTPSend* request)
{
    if (!request)
        return mrCancel;
    // With a request to abort no result is set here, so one that arrived first survives the
    // closing.
    request->Abort();
    return mrNone;   // closing sets Cancel unless a result came first
}

}   // namespace CloudProgress
