#pragma once

// Small effect libraries compiled by the tests themselves, and the path of
// the real pitch plug-in built beside the test program.

#include <string>
#include <vector>

#include <dlfcn.h>
#include <sys/stat.h>

#include "core/streams.h"
#include "platform/paths.h"
#include "platform/shellcmd.h"
#include "platform/tempdir.h"

namespace PluginFixtures {

// An effect whose parameters the test sets through FixtureSetParameter; it
// records the host's answers and counts close calls. -DFIXTURE_BAD_MAGIC,
// -DFIXTURE_NULL_EFFECT and -DFIXTURE_NO_ENTRY give the broken variants.
inline const char* kEffectSource = R"(
#ifdef FIXTURE_NO_ENTRY
#define VSTPluginMain SomeOtherMain
#endif
#include "platform/vstplugin.h"
#include <cstring>

static AEffect g_effect;
static float g_params[64];
static int g_closed = 0;
static intptr_t g_answers[4];
static char g_product[64];

static intptr_t Dispatch(AEffect*, int32_t op, int32_t, intptr_t, void*, float)
{
    if (op == VstEffectOpcode::Close)
        ++g_closed;
    return 0;
}
static float GetP(AEffect*, int32_t i) { return i >= 0 && i < 64 ? g_params[i] : 0.0f; }
static void SetP(AEffect*, int32_t i, float v) { if (i >= 0 && i < 64) g_params[i] = v; }
static void Proc(AEffect*, float** in, float** out, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        out[0][i] = in[0][i] * 0.5f;
}

extern "C" AEffect* VSTPluginMain(VstHostCallback host)
{
    g_answers[0] = host(nullptr, VstHostOpcode::Version, 0, 0, nullptr, 0.0f);
    g_answers[1] = host(nullptr, VstHostOpcode::GetSampleRate, 0, 0, nullptr, 0.0f);
    g_answers[2] = host(nullptr, VstHostOpcode::GetBlockSize, 0, 0, nullptr, 0.0f);
    g_answers[3] = host(nullptr, VstHostOpcode::GetProductString, 0, 0, g_product, 0.0f);
#ifdef FIXTURE_NULL_EFFECT
    return nullptr;
#endif
    std::memset(&g_effect, 0, sizeof g_effect);
#ifdef FIXTURE_BAD_MAGIC
    g_effect.magic = VstFourCC('N', 'o', 'p', 'e');
#else
    g_effect.magic = kVstEffectMagic;
#endif
    g_effect.dispatcher = Dispatch;
    g_effect.getParameter = GetP;
    g_effect.setParameter = SetP;
    g_effect.processReplacing = Proc;
    g_effect.resvd1 = 77;
    g_effect.resvd2 = 78;
    return &g_effect;
}

extern "C" __attribute__((visibility("default"))) void FixtureSetParameter(int i, float v) { SetP(nullptr, i, v); }
extern "C" __attribute__((visibility("default"))) int FixtureClosed() { return g_closed; }
extern "C" __attribute__((visibility("default"))) intptr_t FixtureAnswer(int which) { return g_answers[which]; }
extern "C" __attribute__((visibility("default"))) const char* FixtureProduct() { return g_product; }
)";

inline std::string SourceRoot()
{
    // The data folder need not exist, so its path is cut rather than resolved.
    const std::string data = CX_TEST_DATA_DIR;
    return data.substr(0, data.rfind("/audio/tests/data")) + "/";
}

// Compiles kEffectSource with the defines into folder/name; empty when the
// compiler is missing or fails.
inline std::string BuildEffect(const std::string& folder, const std::string& name,
                               const std::vector<std::string>& defines = {})
{
    const std::string source = Paths::PrivateTempDir() + "fixture_effect.cpp";
    {
        auto file = tFileStream::Create(source);
        if (!file)
            return {};
        const std::string text = kEffectSource;
        if (file->Write(text.data(), text.size()) != text.size())
            return {};
    }
    ::mkdir(folder.c_str(), 0700);
    const std::string library = folder + name;
    std::vector<std::string> argv = {"c++", "-std=c++20", "-shared", "-fPIC", "-I" + SourceRoot()};
    for (const std::string& d : defines)
        argv.push_back("-D" + d);
    argv.insert(argv.end(), {"-o", library, source});
    const ShellCmd::RunResult result = ShellCmd::Runner().Run(argv);
    return result.started && result.exitStatus == 0 ? library : std::string{};
}

// The real plug-in beside the test program; empty when it was not built.
inline std::string RealPluginPath()
{
    const std::string path = Paths::ExeDir() + "CantorixPitch.so";
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? path : std::string{};
}

// A function of a library the loader has open (a second handle keeps it in
// memory after the loader closes its own).
template <typename F>
F FixtureFunction(void* handle, const char* name)
{
    return handle != nullptr ? reinterpret_cast<F>(dlsym(handle, name)) : nullptr;
}

}  // namespace PluginFixtures
