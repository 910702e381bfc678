#include "SpectralTransformer.h"

#include "Orbolib/core/Translate.h"

#include <cmath>
#include <utility>

namespace
{
void fillWith (SSE2Buffer& buffer, int frames, double value)
{
    buffer.setSize (frames);
    const __m128d v = _mm_set1_pd (value);
    for (int i = 0; i < frames; ++i)
        buffer[i] = v;
}

void zero (SSE2Buffer& buffer, int frames)
{
    fillWith (buffer, frames, 0.0);
}
} // namespace

//==============================================================================
FFTRenderer::FFTRenderer (SpectralTransformer& owner)
    : juce::Thread ("fft"), engine (owner)
{
}

FFTRenderer::~FFTRenderer()
{
    stop();
}

void FFTRenderer::stop()
{
    signalThreadShouldExit();
    {
        // Taking the mutex orders the request before the worker's next look at it.
        const std::lock_guard<std::mutex> l (mutex);
        wake.notify_all();
    }
    waitForThreadToExit (-1);
}

void FFTRenderer::prepare (int order, bool start)
{
    stop();

    {
        const std::lock_guard<std::mutex> l (mutex);
        pending = false;
        busy = false;
        preparedOrder = order;

        if (order > 0)
        {
            const int n = 1 << order;
            zero (input, n);
            zero (spectrum, n);
            zero (output, n);
        }
        else
        {
            // An engine that is off holds no worker buffers.
            input = SSE2Buffer();
            spectrum = SSE2Buffer();
            output = SSE2Buffer();
        }
    }

    if (start && order > 0)
        startThread (juce::Thread::Priority::highest);
}

void FFTRenderer::handOver (const DelaySS2E& ring) noexcept
{
    const std::lock_guard<std::mutex> l (mutex);
    const int n = 1 << preparedOrder;
    if (preparedOrder <= 0 || input.getSize() < n || ring.getSize() < n)
        return;

    ring.readLatest (input.getData(), n);
    pending = true;
    busy = true;
    wake.notify_one();
}

bool FFTRenderer::waitUntilDone() noexcept
{
    std::unique_lock<std::mutex> l (mutex);
    if (pending && busy)
        done.wait (l, [this] { return ! busy || ! isThreadRunning(); });

    const bool had = pending && ! busy;
    pending = false;
    return had;
}

void FFTRenderer::run()
{
    const int order = preparedOrder;
    const int n = 1 << order;

    for (;;)
    {
        {
            std::unique_lock<std::mutex> l (mutex);
            wake.wait (l, [this] { return busy || threadShouldExit(); });
            if (threadShouldExit())
                return;
        }

        // The size prepared for, whatever the engine's order is by now.
        fft.doFFT (spectrum, input, order);

        {
            const juce::ScopedLock fl (engine.filterLock);
            const int count = juce::jmin (n, engine.leftRightSpectrum.getSize(), engine.midSideSpectrum.getSize());
            double* d = spectrum.getDoubles();
            const double* lr = engine.leftRightSpectrum.getDoubles();
            const double* ms = engine.midSideSpectrum.getDoubles();

            for (int k = 0; k < count; ++k)
            {
                const double a = d[2 * k], b = d[2 * k + 1];
                const double s = (a - b) * ms[2 * k];
                const double m = (a + b) * ms[2 * k + 1];
                d[2 * k] = (m + s) * 0.5 * lr[2 * k];
                d[2 * k + 1] = (m - s) * 0.5 * lr[2 * k + 1];
            }
        }

        fft.doIFFT (spectrum, output, order);
        fft.rescale (output, order);

        {
            // One step: a hand-off can never see busy cleared before the result is complete.
            const std::lock_guard<std::mutex> l (mutex);
            busy = false;
            done.notify_all();
        }
    }
}

//==============================================================================
SpectralTransformer::SpectralTransformer (int defaultOrder)
    : order ("order", minOrder, maxOrder, juce::jlimit (minOrder, maxOrder, defaultOrder))
{
    order.setDisplayName ("DFT size eq");
    order.setHelpText (Translate::translate ("Mirvalde", "dftFilter"));
    for (int k = minOrder; k <= maxOrder; ++k)
        order.addOption (new ParameterOption (juce::String (1 << k), juce::String(), (double)k));

    for (int i = 0; i < numRenderers; ++i)
        renderers[i] = std::make_unique<FFTRenderer> (*this);

    runningOrder.store (orderFromParameter());
    fillWith (leftRightSpectrum, getSize(), 1.0);
    fillWith (midSideSpectrum, getSize(), 1.0);
    inputRing.setConstantBlockListener (this);
    framesToBoundary = getConstantBlockSize();

    order.setRecalculator (this);
}

SpectralTransformer::~SpectralTransformer()
{
    order.setRecalculator (nullptr);

    const juce::ScopedLock pl (processLock);
    for (int i = numRenderers; --i >= 0;)
        renderers[i].reset();
}

bool SpectralTransformer::onMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm == nullptr || mm->isThisTheMessageThread();
}

int SpectralTransformer::orderFromParameter() const noexcept
{
    const double v = order.getValue();
    if (! std::isfinite (v))
        return juce::jlimit (minOrder, maxOrder, (int)order.getDefault());

    return juce::jlimit (minOrder, maxOrder, (int)std::lround (v));
}

void SpectralTransformer::setOrder (int asked)
{
    requestedOrder.store (asked);
    orderLimited.store (asked > maxOrder);
    order.setValue ((double)juce::jlimit (minOrder, maxOrder, asked));
}

void SpectralTransformer::recalculate (Parameter& parameter)
{
    if (&parameter != &order)
        return;

    // A value set on the parameter itself replaces what setOrder asked.
    const double v = order.getValue();
    const int asked = requestedOrder.load();
    if (asked == 0 || (double)juce::jlimit (minOrder, maxOrder, asked) != v)
    {
        requestedOrder.store (0);
        orderLimited.store (std::isfinite (v) && v > maxOrder + 0.5);
    }

    resizeBuffers();
}

void SpectralTransformer::setActive (bool shouldBeActive)
{
    if (! onMessageThread())
    {
        activePending.store (shouldBeActive ? 1 : 0);
        requestNotification();
        return;
    }

    activePending.store (-1);
    if (shouldBeActive != active.load())
        rebuild (shouldBeActive);
}

void SpectralTransformer::resizeBuffers()
{
    if (! onMessageThread())
    {
        rebuildPending.store (true);
        requestNotification();
        return;
    }

    rebuild (active.load());
}

void SpectralTransformer::handleNotification()
{
    const int a = activePending.exchange (-1);
    const bool on = a >= 0 ? a == 1 : active.load();

    if (rebuildPending.exchange (false) || on != active.load())
        rebuild (on);

    // After a rebuild, which may have reset the spectra to unity.
    if (auto* source = spectrumPending.exchange (nullptr))
        fillNow (*source);

    if (onDeferredChange)
        onDeferredChange();
}

void SpectralTransformer::rebuild (bool on)
{
    const int newOrder = orderFromParameter();

    // Measured planning can take long: done before any lock, so the audio thread never waits for it.
    if (on)
        for (auto& r : renderers)
            r->prepareTransform (newOrder);

    const juce::ScopedLock pl (processLock);

    // Under the process lock alone: a worker in mid-window needs the filter lock to finish.
    for (int i = numRenderers; --i >= 0;)
        renderers[i]->stop();

    {
        const juce::ScopedLock fl (filterLock);
        const int n = 1 << newOrder;

        if (newOrder != runningOrder.load() || leftRightSpectrum.getSize() != n || midSideSpectrum.getSize() != n)
        {
            runningOrder.store (newOrder);
            fillWith (leftRightSpectrum, n, 1.0);
            fillWith (midSideSpectrum, n, 1.0);
        }

        if (on)
        {
            zero (inputRing, n);
            zero (outputRing, n);
        }
        else
        {
            // An engine that is off holds no rings.
            static_cast<SSE2Buffer&> (inputRing) = SSE2Buffer();
            static_cast<SSE2Buffer&> (outputRing) = SSE2Buffer();
        }
        inputRing.setPosition (0);
        outputRing.setPosition (0);
        inputRing.setConstantBlockListener (this);

        for (int i = numRenderers; --i >= 0;)
            renderers[i]->prepare (on ? newOrder : 0, false);

        currentRenderer = 0;
        framesToBoundary = n / 2;
        active.store (on);
    }

    if (on)
        for (auto& r : renderers)
            r->startThread (juce::Thread::Priority::highest);
}

void SpectralTransformer::updateFilterSpectrum (Source& source)
{
    if (! onMessageThread())
    {
        spectrumPending.store (&source);
        requestNotification();
        return;
    }

    // This fill supersedes a deferred one of the same source.
    auto* expected = &source;
    spectrumPending.compare_exchange_strong (expected, nullptr);
    fillNow (source);
}

void SpectralTransformer::fillNow (Source& source)
{
    // Filled aside and swapped in, so the workers (and through them the audio thread) never wait
    // for a slow source. Only the message thread touches the spare arrays and changes the order.
    const int n = getSize();
    fillWith (spareLeftRight, n, 1.0);
    fillWith (spareMidSide, n, 1.0);
    source.fillSpectrum (spareLeftRight, spareMidSide);

    // A source that resized the arrays must not leave the workers reading past them.
    if (spareLeftRight.getSize() != n || spareMidSide.getSize() != n)
    {
        fillWith (spareLeftRight, n, 1.0);
        fillWith (spareMidSide, n, 1.0);
    }

    // A non-finite gain would turn every later window into NaN: it removes that element instead.
    for (auto* spectrum : {&spareLeftRight, &spareMidSide})
    {
        double* d = spectrum->getDoubles();
        for (int i = 0; i < 2 * n; ++i)
            d[i] = std::isfinite (d[i]) ? d[i] : 0.0;
    }

    const juce::ScopedLock fl (filterLock);
    std::swap (leftRightSpectrum, spareLeftRight);
    std::swap (midSideSpectrum, spareMidSide);
}

int SpectralTransformer::getNumRunningWorkers() const
{
    int count = 0;
    for (auto& r : renderers)
        count += r->isThreadRunning() ? 1 : 0;
    return count;
}

int SpectralTransformer::getBufferedFrames() const
{
    const juce::ScopedLock pl (processLock);
    int frames = inputRing.getCapacity() + outputRing.getCapacity();
    for (auto& r : renderers)
        frames += r->input.getCapacity() + r->spectrum.getCapacity() + r->output.getCapacity();
    return frames;
}

void SpectralTransformer::processBlock (__m128d* frames, int numFrames) noexcept
{
    if (frames == nullptr || numFrames <= 0 || ! active.load())
        return;

    const juce::ScopedLock pl (processLock);
    const int n = getSize();
    if (! active.load() || inputRing.getSize() != n || outputRing.getSize() != n)
        return;

    const int b = n / 2;
    __m128d* out = outputRing.getData();
    int readPosition = outputRing.getPosition();

    auto readBack = [&] (__m128d* f, int count) {
        for (int i = 0; i < count; ++i)
        {
            f[i] = out[readPosition];
            readPosition = readPosition + 1 == n ? 0 : readPosition + 1;
        }
    };

    // Each frame is read right after it is written; the hand-off comes between the two when the
    // frame completes a block, so every frame is delayed by the same 3B - 1 whatever the call size.
    int done = 0;
    while (done < numFrames)
    {
        const int plain = juce::jmin (numFrames - done, framesToBoundary - 1);
        if (plain > 0)
        {
            inputRing.write (frames + done, plain);
            readBack (frames + done, plain);
            done += plain;
            framesToBoundary -= plain;
        }

        if (done < numFrames)
        {
            outputRing.setPosition (readPosition);
            inputRing.write (frames + done, 1); // completes the block: handleConstantBlock
            readBack (frames + done, 1);
            ++done;
            framesToBoundary = b;
        }
    }

    outputRing.setPosition (readPosition);
}

void SpectralTransformer::handleConstantBlock (DelaySS2E& ring)
{
    const int n = outputRing.getSize();
    if (n <= 0 || n != ring.getSize())
        return;

    renderers[currentRenderer]->handOver (ring);
    currentRenderer = (currentRenderer + 1) % numRenderers;

    auto& r = *renderers[currentRenderer];
    r.waitUntilDone();

    if (r.output.getSize() < n)
        return;

    // The ring half at the read position holds the second half of the previous window, which covers
    // the same input as the first half of this one: blend from it to the new result.
    const int b = n / 2;
    const int p = outputRing.getPosition();
    __m128d* ring2 = outputRing.getData();
    const __m128d* o = r.output.getData();
    const double invB = 1.0 / (double)b;

    for (int i = 0; i < b; ++i)
    {
        const int k = (p + i) & (n - 1);
        const __m128d w = _mm_set1_pd ((double)(b - 1 - i) * invB);
        const __m128d oneMinusW = _mm_set1_pd (1.0 - (double)(b - 1 - i) * invB);
        ring2[k] = _mm_add_pd (_mm_mul_pd (oneMinusW, o[i]), _mm_mul_pd (w, ring2[k]));
    }

    for (int i = 0; i < b; ++i)
        ring2[(p + b + i) & (n - 1)] = o[b + i];
}
