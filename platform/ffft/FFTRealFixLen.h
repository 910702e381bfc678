#pragma once

#include <string>

struct fftw_plan_s;

namespace ffft
{

/** How a transform is planned when it is made. */
struct Planning
{
    /** Measured plans (FFTW_MEASURE) run faster; estimated ones (FFTW_ESTIMATE) are made at once. */
    bool measure = true;

    /** The file that keeps FFTW's wisdom between processes, empty for none; its folder must exist.
        It is read the first time a transform names it, and written after new measured plans; a
        missing file, or one that does not import, is ignored and replaced. */
    std::string wisdomFile;
};

/** Imports the wisdom in the file, as a transform naming it does, and answers whether it did. A
    file that is not in the form FFTW writes, or holds a value FFTW cannot keep, is refused
    without being handed to FFTW (whose importer would end the process on some of them). */
bool importWisdomFile (const std::string& file);

/**
    Real FFTs of both lanes of interleaved stereo pairs at once, for one power-of-two length.

    A block is N pairs of doubles (2 N doubles, lane 0 first in every pair); the two lanes never
    mix. Spectrum layout per lane, with X[k] = sum x[n] e^(-2 pi i k n / N): index k for
    k = 0..N/2 is Re X[k], index N/2 + k for k = 1..N/2 - 1 is -Im X[k]. The forward transform is
    unscaled, the inverse one returns the frames multiplied by N.

    Construction and destruction plan with FFTW under one process-wide lock; running a transform
    allocates nothing and takes no lock. One object must not transform on two threads at once.
    Blocks that share the 16-byte alignment of FFTW's own arrays are read and written directly;
    others go through the object's work buffers.
*/
class FFTRealStereo
{
public:
    /** Makes the transform of length 2^order, order 1 to 18. */
    explicit FFTRealStereo (int order, const Planning& planning = {});
    ~FFTRealStereo();

    FFTRealStereo (const FFTRealStereo&) = delete;
    FFTRealStereo& operator= (const FFTRealStereo&) = delete;

    int getLength() const noexcept { return length; }

    /** Forward transform of the N pairs x into the spectrum f. */
    void doFFT (double* f, const double* x) noexcept;

    /** Inverse transform of the spectrum f into the N pairs x (times N); f is left unchanged. */
    void doIFFT (const double* f, double* x) noexcept;

    /** Multiplies the N pairs x by 1 / N. */
    void rescale (double* x) const noexcept;

private:
    bool planFits (const double* block) const noexcept;

    int length;
    int planAlignment = 0;
    double* work = nullptr;  // the inverse's input, and the forward's output for an unaligned spectrum
    double* spare = nullptr; // the copy of an unaligned block
    fftw_plan_s* forwardPlan = nullptr;
    fftw_plan_s* inversePlan = nullptr;
};

/** The transform of the fixed length 2^ORDER (ORDER 1 to 18) on interleaved stereo pairs. */
template <int ORDER> class FFTRealFixLen
{
public:
    static_assert (ORDER >= 1 && ORDER <= 18, "FFTRealFixLen supports orders 1 to 18");

    static constexpr int order = ORDER;
    static constexpr int length = 1 << ORDER;

    explicit FFTRealFixLen (const Planning& planning = {})
        : transform (ORDER, planning)
    {
    }

    static constexpr int getLength() noexcept { return length; }

    /** Forward transform of the N pairs x into the spectrum f (layout above), unscaled. */
    void doFFT (double* f, const double* x) noexcept { transform.doFFT (f, x); }

    /** Inverse transform of the spectrum f into the N pairs x, multiplied by N; f is left unchanged. */
    void doIFFT (const double* f, double* x) noexcept { transform.doIFFT (f, x); }

    /** Multiplies the N pairs x by 1 / N. */
    void rescale (double* x) const noexcept { transform.rescale (x); }

private:
    FFTRealStereo transform;
};

} // namespace ffft
