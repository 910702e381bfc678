// The FFTW wisdom file in the user data folder: another program, a crash mid-write or a user can
// leave any bytes there. A transform that names the file reads it; one that does not import is
// replaced by one that does, and the transforms stay right whatever was imported.
#include "FuzzChecks.h"
#include "ffft/FFTRealFixLen.h"

#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using namespace fuzzChecks;

namespace
{
// The file is read once per path and process, so every input gets a path of its own, in a
// folder that goes with the process.
struct WisdomFolder
{
    WisdomFolder()
    {
        auto pattern = (std::filesystem::temp_directory_path() / "orbo-wisdom-fuzz-XXXXXX").string();
        require (mkdtemp (pattern.data()) != nullptr, "no temporary folder");
        path = pattern;
    }

    ~WisdomFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
    }

    std::string path;
};

std::string freshPath()
{
    static const WisdomFolder folder;
    static unsigned long counter = 0;
    return folder.path + "/fftw-wisdom-" + std::to_string (++counter);
}

// Through our check: FFTW's own importer ends the process on some inputs.
bool imports (const std::string& path)
{
    return ffft::importWisdomFile (path);
}

void requireRoundTrip (ffft::FFTRealStereo& transform)
{
    const auto size = (size_t)(2 * transform.getLength());
    std::vector<double> frames (size), spectrum (size), back (size);
    std::mt19937 random (7);
    std::uniform_real_distribution<double> value (-1.0, 1.0);
    for (auto& x : frames)
        x = value (random);

    transform.doFFT (spectrum.data(), frames.data());
    transform.doIFFT (spectrum.data(), back.data());
    transform.rescale (back.data());

    for (size_t i = 0; i < size; ++i)
        require (std::abs (back[i] - frames[i]) < 1e-9,
                 "a transform planned after reading the file is wrong");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Each input starts from no wisdom, as a new process would, so what one left cannot hide another's fault.
    fftw_forget_wisdom();

    const auto path = freshPath();
    {
        std::ofstream out (path, std::ios::binary);
        out.write (reinterpret_cast<const char*> (data), (std::streamsize)size);
        require (out.good(), "the input could not be written");
    }

    const bool importedBefore = imports (path);
    fftw_forget_wisdom();

    for (const int order : {3, 6})
    {
        ffft::FFTRealStereo transform (order, {false, path});
        requireRoundTrip (transform);
    }

    // Nothing new was measured: a file that imported is left as it was.
    if (importedBefore)
    {
        std::ifstream in (path, std::ios::binary);
        const std::string now ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
        require (now == std::string (reinterpret_cast<const char*> (data), size),
                 "a file that imported was rewritten");
    }

    require (imports (path), "the wisdom file does not import after it was read");
    require (!std::filesystem::exists (path + ".partial"), "a partial wisdom file was left");

    std::filesystem::remove (path);
    return 0;
}
