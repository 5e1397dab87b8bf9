#pragma once

// The stored audio buffer size reaching the sound output and the SoundFont
// synthesizer's driver, which both take it as their block size.

class tAudioOutputApi;
class tSoundFonts;

namespace Audio {

// Sizes the output's blocks and the synthesizer's periods to frames (the
// settings offer 128 to 2048). Each restarts only when its size changes:
// the output its stream, the synthesizer its running driver. Either may be
// null. Main thread.
void ApplyBufferSize(tAudioOutputApi* output, tSoundFonts* fonts, int frames);

}  // namespace Audio
