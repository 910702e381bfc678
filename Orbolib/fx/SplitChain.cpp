/*
 * Splits stereo frames into two parallel chains and joins their outputs again, as plain copies,
 * left and right, or mid and side. Branch A works in place on the incoming frames and branch B on
 * the scratch buffer, both at the processing rate. A rate change therefore prepares the branches
 * and the scratch together, before audio runs. The branches share one mute and solo set, and XML,
 * clearing, releasing and modulation calls are passed on to both.
 */
#include "SplitChain.h"
#include "SplitChainUI.h"

#include "Orbolib/core/ParameterOption.h"

#include <algorithm>
#include <cmath>

SplitChain::SplitChain()
    : MultiFXChainElement (0)
{
    // Both branches join this set below, so soloing one can silence the other.
    branchSet.setExclusiveSolo (true);

    branchB = std::make_unique<MonoPhonicMultiFXChain> (0);
    branchB->setName ("B");
    branchB->setPrefix ("b");
    branchB->setMuteSoloSet (&branchSet);

    branchA = std::make_unique<MonoPhonicMultiFXChain> (0);
    branchA->setName ("A");
    branchA->setPrefix ("a");
    branchA->setMuteSoloSet (&branchSet);

    // Allocated on the heap because the parameter list takes it over and deletes it; the
    // destructor here has nothing to free.
    type = new SimpleParameter ("type", 0.0, 2.0, 0.0);
    type->addOption (new ParameterOption ("x2", "x2", 0.0));
    type->addOption (new ParameterOption ("L/R", "lr", 1.0));
    type->addOption (new ParameterOption ("M/S", "ms", 2.0));
    parameters.addParameter (type);

    branchA->addChangeListener (&branchListener);
    branchB->addChangeListener (&branchListener);
}

SplitChain::~SplitChain()
{
    // The listener goes first, so nothing the branches broadcast during the teardown reaches it.
    branchA->removeChangeListener (&branchListener);
    branchB->removeChangeListener (&branchListener);
    masterReference.clear();
    // Unhooks the branches from branchSet, so neither still points to it while the members are
    // destroyed.
    branchA->setMuteSoloSet (nullptr);
    branchB->setMuteSoloSet (nullptr);
}

void SplitChain::setPinned (bool shouldBePinned)
{
    if (pinned == shouldBePinned)
        return;

    pinned = shouldBePinned;
    sendChangeMessage();
}

//==============================================================================
void SplitChain::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    // A missing attribute keeps the present state, as the current value is the default.
    setPinned (element->getBoolAttribute ("pinned", pinned));
    branchA->loadFromXml (element, xmlFlags, undoManager);
    branchB->loadFromXml (element, xmlFlags, undoManager);
    MultiFXChainElement::readXml (element, xmlFlags, undoManager);
}

void SplitChain::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    element->setAttribute ("pinned", pinned ? 1 : 0);
    branchA->addToXml (element, xmlFlags);
    branchB->addToXml (element, xmlFlags);
    MultiFXChainElement::writeXml (element, xmlFlags);
}

void SplitChain::detachClients (juce::UndoManager* undoManager)
{
    MultiFXChainElement::detachClients (undoManager);
    branchA->clear (undoManager);
    branchB->clear (undoManager);
}

void SplitChain::releaseResources()
{
    MultiFXChainElement::releaseResources();
    branchA->releaseResources();
    branchB->releaseResources();
}

juce::Component* SplitChain::createComponent()
{
    return new SplitChainUI (*this);
}

int SplitChain::getLatencySamples()
{
    // The branches count latency in oversampled frames, so it is divided by the factor, rounding
    // down: at factor 4, 10 and 7 frames become 2 and 1. The two run side by side, so the longer
    // one counts, not the sum.
    const int factor = std::max (1, getActiveOverSampler().getEffective().getFactor());
    const int a = branchA->getLatencySamples() / factor;
    const int b = branchB->getLatencySamples() / factor;
    return std::max (a, b) + MultiFXChainElement::getLatencySamples();
}

juce::Array<MultiFXChain*> SplitChain::getNestedChains()
{
    juce::Array<MultiFXChain*> result;

    for (auto* branch : {branchA.get(), branchB.get()})
    {
        result.add (branch);

        // Held while the branch gathers its own nested chains, so its elements cannot change
        // meanwhile. The result lists A, everything below A, then B and everything below B.
        const juce::ScopedLock sl (branch->getLock());
        result.addArray (branch->getNestedChains());
    }

    return result;
}

//==============================================================================
void SplitChain::processStereoFrames (SSE2Buffer& frames, __m128d*)
{
    // Read once: the mode of this call. A restored value is not clamped, and a mode outside the
    // three would run branch B on frames nobody wrote.
    const double v = type->getAudioValue();
    // NaN fails both comparisons and so leaves here too, with the frames unchanged.
    if (!(v >= 0.0 && v <= 2.0))
        return;

    // Truncates, so a value between two modes takes the lower one: 1.9 runs as L/R.
    const int mode = (int)v;
    const int n = frames.getSize();

    // Grows only for a call longer than the prepared block.
    scratch.setSize (n);

    const auto half = _mm_set1_pd (0.5);

    // Lane 0 of a frame carries the right channel, lane 1 the left.
    for (int i = 0; i < n; ++i)
    {
        const __m128d f = frames[i];

        if (mode == x2Mode)
        {
            scratch[i] = f;
        }
        else if (mode == leftRightMode)
        {
            // Each branch gets one channel in both lanes: A the left, B the right.
            frames[i] = _mm_unpackhi_pd (f, f);
            scratch[i] = _mm_unpacklo_pd (f, f);
        }
        else
        {
            const auto swapped = _mm_shuffle_pd (f, f, 1);
            // Mid is the half sum in both lanes. Right 0.2 and left 0.8 give mid 0.5 and side
            // -0.3; joining them gives right 0.5 - 0.3 = 0.2 and left 0.5 + 0.3 = 0.8.
            const auto m = _mm_mul_pd (_mm_add_pd (f, swapped), half);
            // (R - L) in both lanes.
            const auto d = _mm_mul_pd (_mm_sub_pd (_mm_unpacklo_pd (f, f), _mm_unpackhi_pd (f, f)), half);
            frames[i] = m;
            scratch[i] = d;
        }
    }

    // Each branch's audible flag is read once, without a lock.
    const bool audibleA = branchA->isAudible();
    const bool audibleB = branchB->isAudible();

    // An inaudible branch yields silence, not its dry input. With A muted, L/R loses the left
    // channel and M/S the mid.
    if (audibleA)
        branchA->processDoubleBlock (frames);
    else
        for (int i = 0; i < n; ++i)
            frames[i] = _mm_setzero_pd();

    if (audibleB)
        branchB->processDoubleBlock (scratch);
    else
        for (int i = 0; i < n; ++i)
            scratch[i] = _mm_setzero_pd();

    // Keeps the joining loop within both buffers.
    const int m = std::min (n, scratch.getSize());
    for (int i = 0; i < m; ++i)
    {
        // L/R takes lane 0 of each branch, M/S takes lane 1 of A and lane 0 of B. What a branch
        // puts in its other lane is dropped in these modes.
        const __m128d a = frames[i];
        const __m128d b = scratch[i];

        if (mode == x2Mode)
        {
            // A plain sum without halving: two branches that change nothing turn 0.3 into 0.6, and
            // muting one brings back 0.3.
            frames[i] = _mm_add_pd (a, b);
        }
        else if (mode == leftRightMode)
        {
            // (right, left) = (b.right, a.right)
            frames[i] = _mm_unpacklo_pd (b, a);
        }
        else
        {
            // right = a.left + b.right, left = a.left - b.right
            const auto aLeft = _mm_unpackhi_pd (a, a);
            const auto bRight = _mm_unpacklo_pd (b, b);
            const auto sum = _mm_add_pd (aLeft, bRight);
            const auto diff = _mm_sub_pd (aLeft, bRight);
            frames[i] = _mm_unpacklo_pd (sum, diff);
        }
    }
}

void SplitChain::processingRateChanged (double rate)
{
    // The branches run on the element's frames at the processing rate; both they and the scratch
    // are sized for that, so nothing grows per block.
    const int factor = std::max (1, getActiveOverSampler().getEffective().getFactor());
    // A block of 512 at factor 4 makes 2048 frames for each branch.
    const int frames = getBlockSize() * factor;

    branchA->prepare (frames, rate);
    branchB->prepare (frames, rate);

    scratch.reserve (frames);
}

//==============================================================================
void SplitChain::copyFrom (ModulationInfo& other)
{
    MultiFXChainElement::ModulationInfo::copyFrom (other);
    // The cast picks the branch's modulation context, which then follows the same source as this
    // element.
    static_cast<ModulationInfo&> (*branchA).setFrom (other);
    static_cast<ModulationInfo&> (*branchB).setFrom (other);
}

void SplitChain::detachFrom (ModulationInfo& other)
{
    MultiFXChainElement::ModulationInfo::detachFrom (other);

    // When the element detaches from itself, each branch has to detach from its own context
    // instead; for a foreign source, element and branches all let go of that same one.
    const bool self = &other == static_cast<ModulationInfo*> (this);
    for (auto* branch : {branchA.get(), branchB.get()})
    {
        auto& context = static_cast<ModulationInfo&> (*branch);
        context.detachFrom (self ? context : other);
    }
}
