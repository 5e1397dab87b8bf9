/*
 * Brings one plug-in library into the process and takes it out again. Loading opens the library,
 * finds its entry, calls it with HostCallback and accepts the returned record if its magic
 * matches; UnloadEffect closes the effect first and the library after it. While its code runs, the
 * effect may call HostCallback, which turns an exception into the answer 0 and sets a flag shared
 * by all loaders. A loader collects that flag after the entry call and after parameter and
 * processing calls, and shows the message then.
 */
#include "audio/pluginhost.h"

#include <cstring>
#include <new>

#include <dlfcn.h>
#include <sys/stat.h>

#include "core/dialoghelpers.h"

namespace PluginHost {

namespace {

// Set by a call-back that failed; the loader reports it once the call into
// the effect has returned, so no dialog opens inside a processing call.
std::atomic<bool> g_callbackFailed{false};

intptr_t CopyProductName(void* ptr)
{
    if (ptr == nullptr)
        return 0;
    // The buffers of both string queries hold at least 64 bytes.
    std::strncpy(static_cast<char*>(ptr), kHostProductName, kVstMaxVendorStrLen - 1);
    // strncpy writes no terminator when the name fills the whole count, so the last byte is set by
    // hand.
    static_cast<char*>(ptr)[kVstMaxVendorStrLen - 1] = '\0';
    return 1;
}

intptr_t Answer(int32_t opcode, void* ptr)
{
    switch (opcode) {
    case VstHostOpcode::Version: return kHostVersion;
    case 10: return kHostTempo;   // tempo query
    case VstHostOpcode::GetSampleRate: return kHostSampleRate;
    case VstHostOpcode::GetBlockSize: return kHostBlockSize;
    case VstHostOpcode::GetVendorString:
    case VstHostOpcode::GetProductString: return CopyProductName(ptr);
    case VstHostOpcode::GetVendorVersion: return kHostVendorVersion;
    default: return 0;
    }
}

}  // namespace

const char* LoadStatusText(int status)
{
    switch (status) {
    case kStatusAlreadyLoaded: return "Effect already loaded";
    case kStatusFileNotFound: return "File not found";
    case kStatusGeneralError: return "General load error";
    case kStatusInstantiationError: return "Effect instantiation error";
    case kStatusUnloaded: return "Effect Unloaded";
    case kStatusLoaded: return "Effect Loaded";
    default: return "Unknown Error";
    }
}

// The try block keeps C++ exceptions from travelling through the plug-in's own stack frames, which
// may not be able to unwind them.
intptr_t HostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void* ptr, float)
{
    try {
        return Answer(opcode, ptr);
    } catch (...) {
        g_callbackFailed = true;
        return 0;
    }
}

const VstHostCallback HostCallbackAddress = &HostCallback;

bool TakeCallbackFailure()
{
    // Reading and clearing in one atomic step means a failure marked by another thread at that
    // moment is not lost.
    return g_callbackFailed.exchange(false);
}

}  // namespace PluginHost

namespace {

std::string LastDlError()
{
    // dlerror gives null when no error is pending, and a std::string must not be built from null.
    const char* text = dlerror();
    return text != nullptr ? text : "";
}

bool FileExists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

TMinimalVSTEffectLoader::TMinimalVSTEffectLoader(const std::string& path, bool defer) : m_path(path)
{
    if (!path.empty() && !defer)
        (void)LoadEffect();   // the caller reads Loaded() and ErrorText()
}

TMinimalVSTEffectLoader::~TMinimalVSTEffectLoader()
{
    UnloadEffect();
}

int TMinimalVSTEffectLoader::Load(const std::string& path)
{
    if (m_loaded)
        return PluginHost::kStatusAlreadyLoaded;
    // Stays stored when loading fails, so a later LoadEffect() tries the same path again.
    m_path = path;
    return LoadEffect();
}

int TMinimalVSTEffectLoader::LoadEffect()
{
    if (m_loaded)
        return PluginHost::kStatusAlreadyLoaded;
    if (m_path.empty())
        return PluginHost::kStatusFileNotFound;
    UnloadEffect();   // a library left from an earlier attempt
    m_errorText.clear();
    // A name without a folder would make dlopen search the system's library
    // paths; the plug-in is only ever taken from the named place.
    const std::string file = m_path.find('/') == std::string::npos ? "./" + m_path : m_path;
    (void)dlerror();
    // RTLD_NOW makes an unresolved symbol fail here instead of during a later call into the
    // effect; RTLD_LOCAL keeps the plug-in's symbols from resolving those of other libraries.
    m_library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_library == nullptr) {
        m_errorText = LastDlError();
        return FileExists(file) ? PluginHost::kStatusGeneralError : PluginHost::kStatusFileNotFound;
    }
    m_entry = reinterpret_cast<VstPluginEntry>(dlsym(m_library, kVstPluginEntryName));
    if (m_entry == nullptr) {
        // Read before UnloadEffect, whose dlclose may replace the pending error text.
        m_errorText = LastDlError();
        UnloadEffect();
        return PluginHost::kStatusGeneralError;
    }
    AEffect* effect = m_entry(PluginHost::HostCallbackAddress);
    ReportCallbackFailure();
    // m_loaded is still false here, so UnloadEffect skips the close opcode and only releases the
    // library.
    if (effect == nullptr || effect->magic != kVstEffectMagic) {
        // A record without the magic is not ours to close.
        UnloadEffect();
        return PluginHost::kStatusInstantiationError;
    }
    m_effect = effect;
    m_effect->resvd1 = reinterpret_cast<intptr_t>(this);
    m_effect->resvd2 = 0;
    // Set last: the guarded calls test only this flag before they use m_effect, so it may be true
    // only while m_effect is valid.
    m_loaded = true;
    return PluginHost::kStatusLoaded;
}

// The close call must come before dlclose, because the dispatcher's code lives in the library.
// Resetting the fields makes a second call do nothing, which the destructor and the failure paths
// of LoadEffect rely on.
void TMinimalVSTEffectLoader::UnloadEffect()
{
    // The effect frees itself on close; its record is gone afterwards.
    if (m_loaded && m_effect != nullptr && m_effect->dispatcher != nullptr)
        m_effect->dispatcher(m_effect, VstEffectOpcode::Close, 0, 0, nullptr, 0.0f);
    m_effect = nullptr;
    m_loaded = false;
    if (m_library != nullptr)
        dlclose(m_library);
    m_library = nullptr;
    m_entry = nullptr;
}

void TMinimalVSTEffectLoader::SetParameter(int32_t index, float value)
{
    if (!m_loaded || m_effect->setParameter == nullptr)
        return;
    m_effect->setParameter(m_effect, index, value);
    ReportCallbackFailure();
}

float TMinimalVSTEffectLoader::GetParameter(int32_t index)
{
    if (!m_loaded || m_effect->getParameter == nullptr)
        return 0.0f;
    const float value = m_effect->getParameter(m_effect, index);
    ReportCallbackFailure();
    return value;
}

void TMinimalVSTEffectLoader::ProcessReplacing(float** inputs, float** outputs, int32_t frames)
{
    if (!m_loaded || m_effect->processReplacing == nullptr)
        return;
    m_effect->processReplacing(m_effect, inputs, outputs, frames);
    ReportCallbackFailure();
}

void TMinimalVSTEffectLoader::ReportCallbackFailure()
{
    // The flag is taken first, so it is cleared even when this loader has already shown its box;
    // otherwise another loader would report it as its own.
    if (!PluginHost::TakeCallbackFailure() || m_callbackFailureShown)
        return;
    m_callbackFailureShown = true;
    DialogHelpers::ShowInfoMessage("oops", "");
}
