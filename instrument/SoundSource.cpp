/*
 * Default renderer: fills the slice with silence and reports the voice as ended.
 */
#include "instrument/SoundSource.h"

SoundSource::~SoundSource()
{
    masterReference.clear();
}

bool SoundSource::render (__m128d* output, int numFrames) noexcept
{
    for (int k = 0; k < numFrames; ++k)
        output[k] = _mm_setzero_pd();

    return true;
}
