// Outside FLAC files (samples, drops), opened through the checks, read to the end and loaded.
#include "FuzzAudio.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    return fuzzAudio::readInput (".flac", data, size);
}
