// Lists the audio output devices and the MIDI destinations and sources, then
// plays a one-second 440 Hz tone on the chosen (or first) audio device.
// Usage: cx_devices [audio device name]

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "audio/audiooutput.h"
#include "audio/midiout.h"
#include "platform/audiodevice.h"
#include "platform/midiports.h"

int main(int argc, char** argv)
{
    auto& audio = AudioDevice::Backend();
    std::printf("Audio backend: %s\n", audio.Name().c_str());
    for (const auto& d : audio.ListDevices())
        std::printf("  %3d  %-40s out %d  in %d\n", d.id, d.name.c_str(), d.outputChannels, d.inputChannels);

    auto& midi = MidiPorts::Backend();
    std::printf("MIDI backend: %s (client status %d)\n", midi.Name().c_str(), midi.CreateClient("TalMIDI"));
    for (const auto& name : midi.DestinationNames())
        std::printf("  out  %s\n", name.c_str());
    for (const auto& name : midi.SourceNames())
        std::printf("  in   %s\n", name.c_str());

    auto output = tCXAudioOutput::Create();
    output->SelectOutputDeviceByName(argc > 1 ? argv[1] : "");
    if (!output->IsRunning()) {
        std::printf("No audio output could be started.\n");
        return 1;
    }
    auto tone = std::make_shared<tSoundObject>();
    tone->channels.assign(1, tSoundBuffer(44100));
    for (std::size_t i = 0; i < tone->channels[0].size(); ++i)
        tone->channels[0][i] = static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * 440.0 * i / 44100.0));
    tone->valid = true;
    std::printf("Playing 440 Hz on \"%s\"...\n", output->SelectedDeviceName().c_str());
    output->PlaySound(tone, true);
    // The null backend has no device thread, so the tone never ends there.
    for (int waited = 0; output->PlaylistCount() > 0 && waited < 2000; waited += 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return 0;
}
