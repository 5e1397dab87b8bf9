// The library's one entry, looked up by name by the host.

#include "platform/vstplugin.h"
#include "pitchplugin/vopitchaggregate.h"

extern "C" AEffect* VSTPluginMain(VstHostCallback hostCallback)
{
    if (hostCallback == nullptr)
        return nullptr;
    // A host that does not answer the version query gets no effect.
    if (hostCallback(nullptr, VstHostOpcode::Version, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    VoPitchAggregate* effect = VoPitchAggregate::CreateEffect(hostCallback);
    return effect != nullptr ? effect->getAeffect() : nullptr;
}
