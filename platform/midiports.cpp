/*
 * Picks the MIDI backend that callers get and trims number suffixes from port names. An installed
 * backend wins; otherwise a default is built once, on the first request that needs it, and kept.
 */
#include "platform/midiports.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace MidiPorts {

std::string StripPortNumbers(std::string_view name)
{
    // Trailing " <digits>:<digits>".
    std::size_t end = name.size();
    std::size_t i = end;
    while (i > 0 && std::isdigit(static_cast<unsigned char>(name[i - 1])))
        --i;
    // "Port 3" has no colon before its digits and comes back whole.
    if (i == end || i == 0 || name[i - 1] != ':')
        return std::string(name);
    std::size_t colon = i - 1;
    std::size_t j = colon;
    while (j > 0 && std::isdigit(static_cast<unsigned char>(name[j - 1])))
        --j;
    if (j == colon || j == 0 || name[j - 1] != ' ')
        return std::string(name);
    // For "Synth 14:0" j is 6, the index of the 1, so cutting at 5 drops the space too.
    return std::string(name.substr(0, j - 1));
}

namespace {

IMidiBackend* g_installed = nullptr;

IMidiBackend& DefaultBackend()
{
    // JACK MIDI rides on the program's own JACK client; RtMidi's would add
    // a client per port and per listing.
    static std::unique_ptr<IMidiBackend> backend = [] () -> std::unique_ptr<IMidiBackend> {
        // Read only while the static is initialised, so a later change of the variable does not
        // alter this choice.
        const char* api = std::getenv("CANTORIX_MIDI_API");
        if (api && std::strcmp(api, "jack") == 0)
            return std::make_unique<JackMidiBackend>();
        return std::make_unique<RtMidiBackend>();
    }();
    return *backend;
}

}  // namespace

IMidiBackend& Backend()
{
    return g_installed ? *g_installed : DefaultBackend();
}

ScopedMidiBackend::ScopedMidiBackend(IMidiBackend& backend) : m_previous(g_installed)
{
    g_installed = &backend;
}

ScopedMidiBackend::~ScopedMidiBackend()
{
    g_installed = m_previous;
}

}  // namespace MidiPorts
