#pragma once

// A minimal host for one effect library in the plug-in form of
// platform/vstplugin.h: loads the library with dlopen, calls its entry with
// the host call-back, checks the effect record and offers guarded access to
// parameter writes, parameter reads and block processing. Nothing else is
// called on the effect except its close opcode before unloading. Main
// thread only.

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/vstplugin.h"

namespace PluginHost {

// Load status codes.
constexpr int kStatusAlreadyLoaded = 0;
constexpr int kStatusFileNotFound = 1;
constexpr int kStatusGeneralError = 2;
constexpr int kStatusInstantiationError = 3;
constexpr int kStatusUnloaded = 4;   // has a text; no operation returns it
constexpr int kStatusLoaded = 5;

// The host's answers to the effect's queries.
constexpr intptr_t kHostVersion = 2300;
constexpr intptr_t kHostTempo = 120;
constexpr intptr_t kHostSampleRate = 44100;
constexpr intptr_t kHostBlockSize = 2048;
constexpr intptr_t kHostVendorVersion = 6;
constexpr const char* kHostProductName = "Cantorix";

// The text of a load status; "Unknown Error" for any other code.
const char* LoadStatusText(int status);

// Answers the effect's host queries; every other opcode gets 0. Any thread.
intptr_t HostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

// The call-back handed to every entry; set when the module initialises.
extern const VstHostCallback HostCallbackAddress;

// True once after a call-back failed (and answered 0); clears the mark.
bool TakeCallbackFailure();

}  // namespace PluginHost

class TMinimalVSTEffectLoader {
public:
    // Stores the path; loads at once unless it is empty or defer is set.
    explicit TMinimalVSTEffectLoader(const std::string& path = {}, bool defer = true);
    virtual ~TMinimalVSTEffectLoader();
    TMinimalVSTEffectLoader(const TMinimalVSTEffectLoader&) = delete;
    TMinimalVSTEffectLoader& operator=(const TMinimalVSTEffectLoader&) = delete;

    // 0 when an effect is loaded already; else stores the path and loads it.
    [[nodiscard]] int Load(const std::string& path);
    // A status code (PluginHost::kStatus*); the reason of a failure stays in
    // ErrorText().
    [[nodiscard]] int LoadEffect();
    // Closes the effect and unloads the library; nothing when not loaded.
    void UnloadEffect();

    // Guarded effect calls: nothing happens, and reads give 0.0, unless loaded.
    void SetParameter(int32_t index, float value);
    float GetParameter(int32_t index);
    void ProcessReplacing(float** inputs, float** outputs, int32_t frames);

    bool Loaded() const { return m_loaded; }
    const std::string& Path() const { return m_path; }
    const std::string& ErrorText() const { return m_errorText; }
    AEffect* Effect() const { return m_effect; }

private:
    // Shows the box for a host call-back that failed during the last call
    // into the effect, once per loader.
    void ReportCallbackFailure();

    AEffect* m_effect = nullptr;
    void* m_library = nullptr;   // dlopen handle
    std::string m_path;
    bool m_loaded = false;
    VstPluginEntry m_entry = nullptr;
    std::string m_errorText;
    bool m_callbackFailureShown = false;
};
