#include "audio/buffersize.h"

#include "audio/audiooutput.h"
#include "audio/soundfont.h"

namespace Audio {

void ApplyBufferSize(tAudioOutputApi* output, tSoundFonts* fonts, int frames)
{
    if (frames <= 0)
        return;
    if (output != nullptr && output->BufferSize() != frames)
        output->SetBufferSize(frames);
    if (fonts == nullptr || !fonts->IsLoaded() || fonts->GetPeriodSize() == frames)
        return;
    fonts->SetPeriodSize(frames);
    // A driver reads its period size when it opens.
    if (fonts->HasAudioDriver())
        (void)fonts->CreateAudioDriver();
}

}  // namespace Audio
