#include "FFTRealFixLen.h"

#include <fftw3.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <emmintrin.h>
#include <fstream>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>

namespace ffft
{

namespace
{
// FFTW's planner is not thread-safe; executing a plan is.
std::mutex& getPlannerLock()
{
    static std::mutex lock;
    return lock;
}

// Per wisdom file named so far: whether it must be (re)written, because it was missing, did not
// import or its last write failed. Guarded by the planner lock.
std::map<std::string, bool>& getWisdomFiles()
{
    static std::map<std::string, bool> files;
    return files;
}

// FFTW's importer ends the process on some numbers it reads (flags wider than the fields that
// keep them), so only text in the form FFTW writes, every field in range, is handed to it:
//   (fftw-<version> fftw_wisdom #x<hex> #x<hex> #x<hex> #x<hex>
//     (<solver> <index> #x<l> #x<u> #x<time limit> #x<hex> #x<hex> #x<hex> #x<hex>)
//   )
class WisdomForm
{
public:
    explicit WisdomForm (const std::string& t)
        : text (t)
    {
    }

    bool holds()
    {
        if (! word ("(fftw-") || ! versionAndKind())
            return false;

        for (int i = 0; i < 4; ++i)
            if (! space() || ! hex (nullptr))
                return false;

        for (;;)
        {
            skipSpace();

            if (at < text.size() && text[at] == ')')
            {
                ++at;
                skipSpace();
                return at == text.size();
            }

            if (! entry())
                return false;
        }
    }

private:
    // FFTW keeps these fields in 20, 20 and 9 bits.
    bool entry()
    {
        unsigned l = 0, u = 0, timeLimit = 0;

        if (! word ("(") || ! name() || ! space() || ! digits() || ! space() || ! hex (&l) || ! space()
            || ! hex (&u) || ! space() || ! hex (&timeLimit))
            return false;

        for (int i = 0; i < 4; ++i)
            if (! space() || ! hex (nullptr))
                return false;

        return word (")") && l < (1u << 20) && u < (1u << 20) && timeLimit < (1u << 9);
    }

    bool versionAndKind()
    {
        const auto start = at;
        while (at < text.size() && (std::isalnum ((unsigned char) text[at]) || text[at] == '.' || text[at] == '-'))
            ++at;

        return at > start && at - start <= 32 && space() && word ("fftw_wisdom");
    }

    bool name()
    {
        const auto start = at;
        while (at < text.size() && (std::isalnum ((unsigned char) text[at]) || text[at] == '_'))
            ++at;

        return at > start && at - start <= 64;
    }

    bool digits()
    {
        const auto start = at;
        while (at < text.size() && std::isdigit ((unsigned char) text[at]))
            ++at;

        return at > start && at - start <= 9;
    }

    bool hex (unsigned* value)
    {
        if (! word ("#x"))
            return false;

        const auto start = at;
        unsigned v = 0;
        while (at < text.size() && std::isxdigit ((unsigned char) text[at]))
        {
            const char c = (char) std::tolower ((unsigned char) text[at++]);
            v = v * 16 + (unsigned) (c <= '9' ? c - '0' : c - 'a' + 10);
        }

        if (value != nullptr)
            *value = v;

        return at > start && at - start <= 8;
    }

    bool word (const char* w)
    {
        const auto n = std::strlen (w);
        if (text.compare (at, n, w) != 0)
            return false;

        at += n;
        return true;
    }

    bool space()
    {
        const auto start = at;
        skipSpace();
        return at > start;
    }

    void skipSpace()
    {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t'))
            ++at;
    }

    const std::string& text;
    size_t at = 0;
};

// A wisdom file is small (some kilobytes); a larger one is not ours.
constexpr std::streamoff maxWisdomBytes = 1 << 20;

bool importWisdomLocked (const std::string& file)
{
    std::ifstream in (file, std::ios::binary);
    if (! in)
        return false;

    std::string text;
    char chunk[4096];
    while (in.read (chunk, sizeof (chunk)) || in.gcount() > 0)
    {
        text.append (chunk, (size_t) in.gcount());
        if ((std::streamoff) text.size() > maxWisdomBytes)
            return false;
    }

    return WisdomForm (text).holds() && fftw_import_wisdom_from_string (text.c_str()) != 0;
}

void readWisdomOnce (const std::string& file)
{
    auto& files = getWisdomFiles();

    if (file.empty() || files.count (file) != 0)
        return;

    // The import answers whether it read the file; one that is refused is replaced.
    files[file] = ! importWisdomLocked (file);
}

void writeWisdom (const std::string& file)
{
    // Written beside and renamed, so that a reader never sees half a file.
    const auto partial = file + ".partial";
    const bool written = fftw_export_wisdom_to_filename (partial.c_str()) != 0
                         && std::rename (partial.c_str(), file.c_str()) == 0;

    if (! written)
        std::remove (partial.c_str());

    getWisdomFiles()[file] = ! written;
}

fftw_plan makePlan (int length, double* in, double* out, int sign, bool measure, bool& measuredNewPlan)
{
    auto* from = reinterpret_cast<fftw_complex*> (in);
    auto* to = reinterpret_cast<fftw_complex*> (out);

    // A length measured before (in this process or from the file) costs no measuring now.
    if (auto* known = fftw_plan_dft_1d (length, from, to, sign, FFTW_MEASURE | FFTW_WISDOM_ONLY))
        return known;

    if (! measure)
        return fftw_plan_dft_1d (length, from, to, sign, FFTW_ESTIMATE);

    measuredNewPlan = true;
    return fftw_plan_dft_1d (length, from, to, sign, FFTW_MEASURE);
}

int lengthOfOrder (int order)
{
    if (order < 1 || order > 18)
        throw std::invalid_argument ("ffft: transform order must be 1 to 18");

    return 1 << order;
}

inline __m128d swapLanes (__m128d v) noexcept
{
    return _mm_shuffle_pd (v, v, 1);
}
} // namespace

// The two lanes of a pair are the real and imaginary parts of one complex value, so one complex
// transform of length N does both real transforms; each spectrum is then split off by the
// symmetry of real transforms. Plans are out of place: FFTW's in-place and strided real plans
// pick, for some lengths, solvers that allocate while they run. The caller's blocks are complex
// arrays already, so the plans run on them directly when their alignment matches the plans';
// the forward plan writes into the spectrum, which is split where it lies.
bool importWisdomFile (const std::string& file)
{
    std::lock_guard<std::mutex> lock (getPlannerLock());
    return importWisdomLocked (file);
}

FFTRealStereo::FFTRealStereo (int order, const Planning& planning)
    : length (lengthOfOrder (order))
{
    const auto bytes = sizeof (fftw_complex) * (size_t) length;

    std::lock_guard<std::mutex> lock (getPlannerLock());

    work = static_cast<double*> (fftw_malloc (bytes));
    spare = static_cast<double*> (fftw_malloc (bytes));
    bool measuredNewPlan = false;

    if (work != nullptr && spare != nullptr)
    {
        planAlignment = fftw_alignment_of (work);
        readWisdomOnce (planning.wisdomFile);
        forwardPlan = makePlan (length, spare, work, FFTW_FORWARD, planning.measure, measuredNewPlan);
        inversePlan = makePlan (length, work, spare, FFTW_BACKWARD, planning.measure, measuredNewPlan);
    }

    if (forwardPlan == nullptr || inversePlan == nullptr)
    {
        if (forwardPlan != nullptr)
            fftw_destroy_plan (forwardPlan);
        if (inversePlan != nullptr)
            fftw_destroy_plan (inversePlan);
        fftw_free (work);
        fftw_free (spare);
        throw std::bad_alloc();
    }

    if (! planning.wisdomFile.empty() && (measuredNewPlan || getWisdomFiles()[planning.wisdomFile]))
        writeWisdom (planning.wisdomFile);
}

bool FFTRealStereo::planFits (const double* block) const noexcept
{
    return fftw_alignment_of (const_cast<double*> (block)) == planAlignment;
}

FFTRealStereo::~FFTRealStereo()
{
    std::lock_guard<std::mutex> lock (getPlannerLock());
    fftw_destroy_plan (forwardPlan);
    fftw_destroy_plan (inversePlan);
    fftw_free (work);
    fftw_free (spare);
}

void FFTRealStereo::doFFT (double* f, const double* x) noexcept
{
    const auto bytes = sizeof (fftw_complex) * (size_t) length;
    auto* from = const_cast<double*> (x);

    // An out-of-place complex plan leaves its input as it is.
    if (! planFits (x) || x == f)
    {
        std::memcpy (spare, x, bytes);
        from = spare;
    }

    auto* to = planFits (f) ? f : work;
    fftw_execute_dft (forwardPlan, reinterpret_cast<fftw_complex*> (from), reinterpret_cast<fftw_complex*> (to));

    // Z[k] = R[k] + i L[k]: R[k] = (Z[k] + conj Z[N - k]) / 2, L[k] = (Z[k] - conj Z[N - k]) / 2i.
    // The values of k and N/2 - k come from and go to the same four places (Z[0] and Z[N/2] are
    // R and L themselves), so the split runs in place.
    auto* z = reinterpret_cast<__m128d*> (to);
    const int half = length / 2;
    const __m128d oneHalf = _mm_set1_pd (0.5);
    const __m128d negateFirst = _mm_set_pd (0.0, -0.0);

    const auto realPart = [&] (__m128d a, __m128d c) { return _mm_mul_pd (oneHalf, _mm_add_pd (a, c)); };
    const auto negatedImaginary = [&] (__m128d a, __m128d c)
    { return _mm_mul_pd (oneHalf, _mm_xor_pd (swapLanes (_mm_sub_pd (a, c)), negateFirst)); };

    for (int k = 1, j = half - 1; k < j; ++k, --j)
    {
        const __m128d ak = z[k], ck = z[length - k];
        const __m128d aj = z[j], cj = z[length - j];
        z[k] = realPart (ak, ck);
        z[half + k] = negatedImaginary (ak, ck);
        z[j] = realPart (aj, cj);
        z[half + j] = negatedImaginary (aj, cj);
    }

    if (half >= 2)
    {
        const int k = half / 2;
        const __m128d a = z[k], c = z[length - k];
        z[k] = realPart (a, c);
        z[half + k] = negatedImaginary (a, c);
    }

    if (to != f)
        std::memcpy (f, to, bytes);
}

void FFTRealStereo::doIFFT (const double* f, double* x) noexcept
{
    // Rebuild Z[k] = R[k] + i L[k] for all k from the half spectra of both lanes.
    auto* z = reinterpret_cast<__m128d*> (work);
    const int half = length / 2;
    const __m128d negateSecond = _mm_set_pd (-0.0, 0.0);

    z[0] = _mm_loadu_pd (f);
    z[half] = _mm_loadu_pd (f + 2 * half);

    for (int k = 1; k < half; ++k)
    {
        const __m128d re = _mm_loadu_pd (f + 2 * k);
        const __m128d negIm = _mm_loadu_pd (f + 2 * (half + k));
        const __m128d t = _mm_xor_pd (swapLanes (negIm), negateSecond);
        z[k] = _mm_add_pd (re, t);
        z[length - k] = _mm_sub_pd (re, t);
    }

    auto* to = planFits (x) ? x : spare;
    fftw_execute_dft (inversePlan, reinterpret_cast<fftw_complex*> (work), reinterpret_cast<fftw_complex*> (to));

    if (to != x)
        std::memcpy (x, to, sizeof (fftw_complex) * (size_t) length);
}

void FFTRealStereo::rescale (double* x) const noexcept
{
    const __m128d scale = _mm_set1_pd (1.0 / length);

    for (int i = 0; i < length; ++i)
        _mm_storeu_pd (x + 2 * i, _mm_mul_pd (scale, _mm_loadu_pd (x + 2 * i)));
}

} // namespace ffft
