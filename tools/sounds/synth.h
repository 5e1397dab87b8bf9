#pragma once

// The program's own feedback, tap and intro sounds, synthesised in code so
// that every build writes the same samples. Mono, 44100 Hz, as doubles in
// -1..1 until Finish turns them into 16-bit PCM.

#include <string>
#include <vector>

#include "audio/wavfile.h"

namespace SoundSynth {

constexpr double kRate = 44100.0;
// Peak level of every finished sound: -3 dBFS.
constexpr double kPeak = 0.7079;
// Silence kept at both ends, so that a sound starts and stops without a click.
constexpr double kEdgeSeconds = 0.0025;

struct tNamedSound {
    std::string FileName;   // as the settings and the home screen name it
    std::vector<double> Samples;
};

// Correct.wav, Wrong.wav, TapClap.wav, TapPiano.wav and Intro.wav.
std::vector<tNamedSound> AllSounds();

// Scales to kPeak, fades the ends in and out and pads them with silence.
tSoundObject Finish(std::vector<double> samples);

}  // namespace SoundSynth
