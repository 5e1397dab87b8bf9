// Writes the program's sounds into the media folder given as the argument.

#include <cstdio>
#include <string>

#include "core/streams.h"
#include "tools/sounds/synth.h"

// Finishes each synthesised sound and writes it as a WAV file. Returns 2 for a wrong argument
// count and 1 at the first file that cannot be written, leaving earlier files in place.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: cx_make_sounds <media folder>\n");
        return 2;
    }
    std::string folder = argv[1];
    // Lets the file name be appended directly: "media" becomes "media/".
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    for (SoundSynth::tNamedSound& named : SoundSynth::AllSounds()) {
        const tSoundObject sound = SoundSynth::Finish(std::move(named.Samples));
        const std::string path = folder + named.FileName;
        auto file = tFileStream::Create(path);
        if (!file || !WavFile::WriteWav(*file, sound)) {
            std::fprintf(stderr, "cx_make_sounds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
