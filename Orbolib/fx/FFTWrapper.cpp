#include "FFTWrapper.h"

#include "Orbolib/core/DataFolders.h"
#include "ffft/FFTRealFixLen.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <utility>

namespace
{
template <int order> class FixedLengthTransform final : public FFTRealFixLenInterface
{
public:
    explicit FixedLengthTransform (const ffft::Planning& planning)
        : transform (planning)
    {
    }

    void doFFT (__m128d* spectrum, const __m128d* frames) noexcept override
    {
        transform.doFFT (reinterpret_cast<double*> (spectrum), reinterpret_cast<const double*> (frames));
    }

    void doIFFT (const __m128d* spectrum, __m128d* frames) noexcept override
    {
        transform.doIFFT (reinterpret_cast<const double*> (spectrum), reinterpret_cast<double*> (frames));
    }

    void rescale (__m128d* frames) noexcept override
    {
        transform.rescale (reinterpret_cast<double*> (frames));
    }

private:
    ffft::FFTRealFixLen<order> transform;
};

template <int... indices>
FFTRealFixLenInterface* makeTransform (int order, const ffft::Planning& planning,
                                       std::integer_sequence<int, indices...>)
{
    FFTRealFixLenInterface* made = nullptr;
    ((order == indices + 1 ? (void) (made = new FixedLengthTransform<indices + 1> (planning)) : (void) 0), ...);
    return made;
}

// Measuring is paid once per machine: the wisdom is kept in the user folder. Tests plan by
// estimate to stay fast, and keep wisdom only in a user folder they set themselves, never the real one.
ffft::Planning preparedPlanning()
{
    const bool testing = std::getenv ("ORBO_TEST") != nullptr;
    ffft::Planning planning;
    planning.measure = ! testing;

    if (! testing || juce::SystemStats::getEnvironmentVariable ("ORBO_USER_DATA_DIR", {}).isNotEmpty())
    {
        const auto folder = getUserDataFolder();

        if (folder.createDirectory())
            planning.wisdomFile = folder.getChildFile ("fftw-wisdom").getFullPathName().toStdString();
    }

    return planning;
}

// A transform made on first use may be on the audio thread: no measuring and no file, only the
// plans this process has measured already.
ffft::Planning firstUsePlanning()
{
    ffft::Planning planning;
    planning.measure = false;
    return planning;
}

// Only the shared wrapper is released at shutdown: wrappers owned by other objects (each FFT worker
// has one) are deleted by their owners, so shutdown must not delete them a second time.
class SharedFFTWrapper final : public FFTWrapper, private juce::DeletedAtShutdown
{
public:
    ~SharedFFTWrapper() override { clearSingletonInstance(); }

    JUCE_DECLARE_SINGLETON (SharedFFTWrapper, false)
};
} // namespace

JUCE_IMPLEMENT_SINGLETON (SharedFFTWrapper)

FFTWrapper::FFTWrapper() = default;

FFTWrapper::~FFTWrapper()
{
    for (int i = maxOrder; --i >= 0;)
        delete transforms[(size_t) i].exchange (nullptr);
}

FFTWrapper* FFTWrapper::getInstance()
{
    return SharedFFTWrapper::getInstance();
}

void FFTWrapper::prepare (int order)
{
    getTransform (order, true);
}

void FFTWrapper::doFFT (SSE2Buffer& spectrum, const SSE2Buffer& frames, int order)
{
    if (! isUsable (order, spectrum.getSize()) || ! isUsable (order, frames.getSize()))
        return;

    if (auto* transform = getTransform (order))
        transform->doFFT (spectrum.getData(), frames.getData());
}

void FFTWrapper::doIFFT (const SSE2Buffer& spectrum, SSE2Buffer& frames, int order)
{
    if (! isUsable (order, spectrum.getSize()) || ! isUsable (order, frames.getSize()))
        return;

    if (auto* transform = getTransform (order))
        transform->doIFFT (spectrum.getData(), frames.getData());
}

void FFTWrapper::rescale (SSE2Buffer& values, int order) noexcept
{
    // Needs no transform, so it never makes one.
    if (! isUsable (order, values.getSize()))
        return;

    const int length = 1 << order;
    const __m128d scale = _mm_set1_pd (1.0 / length);
    auto* data = values.getData();

    for (int i = 0; i < length; ++i)
        data[i] = _mm_mul_pd (data[i], scale);
}

FFTRealFixLenInterface* FFTWrapper::getTransform (int order, bool prepared)
{
    if (order < minOrder || order > maxOrder)
        return nullptr;

    auto& slot = transforms[(size_t) order - 1];

    if (auto* made = slot.load (std::memory_order_acquire))
        return made;

    // prepare() may run on another thread than the transforms, so making one is guarded.
    std::lock_guard<std::mutex> lock (creationLock);

    auto* made = slot.load (std::memory_order_relaxed);

    if (made == nullptr)
    {
        made = makeTransform (order, prepared ? preparedPlanning() : firstUsePlanning(),
                              std::make_integer_sequence<int, maxOrder>());
        slot.store (made, std::memory_order_release);
    }

    return made;
}

bool FFTWrapper::isUsable (int order, int size) noexcept
{
    // A wrong order or a short buffer would overrun memory; the call then does nothing.
    const bool usable = order >= minOrder && order <= maxOrder && size >= (1 << order);
    jassert (usable);
    return usable;
}
