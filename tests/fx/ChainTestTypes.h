#pragma once

#include "AllocationCounter.h"
#include "TestHelpers.h"

#include "Orbolib/core/DragPayload.h"
#include "Orbolib/core/ModulationConnection.h"
#include "Orbolib/core/ModulationList.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/fx/MonoPhonicMultiFXChain.h"
#include "Orbolib/fx/MultiFXChain.h"
#include "Orbolib/fx/MultiFXChainElementFactory.h"
#include "Orbolib/fx/MultiFXChainElemtentManager.h"
#include "Orbolib/fx/VoiceChainState.h"
#include "Orbolib/gui/TallmarkTreeItemDragAndDropComponent.h"
#include "Orbolib/modulation/OwnedModulationSourceList.h"

#include <atomic>
#include <functional>
#include <random>
#include <thread>
#include <vector>

// An effect that multiplies every frame by its "gain" curve, keeps what it saw, and can pose
// as one that delays its processed signal.
class CurveElement : public MultiFXChainElement
{
public:
    explicit CurveElement (int stateSize = 0, bool modulated = true)
        : MultiFXChainElement (stateSize)
    {
        gain = new SimpleParameter ("gain", 0.0, 4.0, 1.0);
        parameters.addParameter (gain, "gain");
        if (modulated)
            modulatedParameters.add (gain);
        else
            curveParameters.add (gain); // it reads the curve per frame either way

        // So that keeping what it saw allocates nothing while audio runs.
        curveSeen.reserve (4096);
    }

    void processStereoFrames (SSE2Buffer& frames, __m128d* state) override
    {
        ++calls;
        framesSeen = frames.getSize();
        const auto& curve = gain->buffer;
        curveSeen.assign (curve.data, curve.data + std::max (0, curve.size));

        const int n = std::min (frames.getSize(), curve.size);
        for (int k = 0; k < n; ++k)
            frames[k] = _mm_mul_pd (frames[k], _mm_set1_pd (curve.data[k]));

        lastState = state;
    }

    void initState (__m128d* state) override
    {
        for (int i = 0; i < getStateSize(); ++i)
            state[i] = _mm_set1_pd (marker);
    }

    int getExtraLatency() override { return extraLatency; }

    SimpleParameter* gain = nullptr;
    int calls = 0;
    int framesSeen = 0;
    std::vector<double> curveSeen;
    __m128d* lastState = nullptr;
    int extraLatency = 0;
    double marker = 0.0;
};

// One factory of CurveElements per name; the voice-capable flag is the factory's.
class CurveFactory : public MultiFXChainElementFactory
{
public:
    CurveFactory (const juce::String& name, bool voice, int stateSize = 0)
        : MultiFXChainElementFactory (name)
        , voiceCapable (voice)
        , size (stateSize)
    {
    }

    XmlAbleFactoryProduct* createInstance (const juce::XmlElement*) override
    {
        ++made;
        return new CurveElement (size);
    }

    bool isAvailableInVoiceChain() const override { return voiceCapable; }
    juce::String getDisplayName() const override { return getName(); }

    bool voiceCapable;
    int size;
    int made = 0;
};

// The process registry gets its test effects once: "TestCurve" (voice-capable), "TestPlain".
inline void ensureTestEffects()
{
    auto* registry = MultiFXChainElemtentManager::getInstance();
    for (int i = 0; i < registry->getNumFactories(); ++i)
        if (registry->getFactory (i)->getName() == "TestCurve")
            return;

    registry->registerFactory (new CurveFactory ("TestCurve", true), "util");
    registry->registerFactory (new CurveFactory ("TestPlain", false), "util");
}

inline CurveElement* makeElement (const juce::String& typeName)
{
    ensureTestEffects();
    juce::XmlElement e ("multifxchainelement");
    e.setAttribute ("typename", typeName);
    return dynamic_cast<CurveElement*> (
        MultiFXChainElemtentManager::getInstance()->createElementFromXml (&e));
}

// An internal drag of one item: each query loads the editor's payload with the item and asks
// it, so a test may keep two drags and use them in turn.
class TestPayload : public DragPayload
{
public:
    explicit TestPayload (AudioItem* dragged, OrboHistory* h = nullptr)
        : item (dragged)
        , history (h)
    {
    }

    OrboHistory* getHistory() const override { return fill().getHistory(); }
    AudioItem* getFirstAudioItem() const override { return fill().getFirstAudioItem(); }
    juce::Array<TaggedItemBase*> getTaggedItems() const override { return fill().getTaggedItems(); }
    juce::ModifierKeys getDragModifiers() const override { return fill().getDragModifiers(); }

    AudioItem* item;
    OrboHistory* history;

private:
    TallmarkTreeItemDragAndDropComponent& fill() const
    {
        auto* payload = TallmarkTreeItemDragAndDropComponent::beginNewDrag();
        payload->setHistory (history);
        payload->setDragModifiers ({});
        payload->addDraggable (item);
        return *payload;
    }
};

// A per-sample source whose buffer the test writes.
class BufferSource : public ModulationSource
{
public:
    BufferSource() { setName ("lfo"); }
    ModulationConnection* createConnection (ModulationTarget* target, int targetIndex) override
    {
        return new ModulationConnection (this, target, targetIndex);
    }
    ModulationSourceRenderer* createRenderer() override { return nullptr; }
};

class BufferSourceList : public OwnedModulationSourceList
{
public:
    BufferSourceList() { setName ("lfos"); }

    AudioItem* createNewItem (const juce::XmlElement* element) override
    {
        if (element != nullptr && !element->hasTagName ("modulationsource"))
            return nullptr;
        return new BufferSource();
    }

    BufferSource* addSource()
    {
        auto* s = dynamic_cast<BufferSource*> (createNewItem (nullptr));
        s->moveToList (this, -1, nullptr);
        return s;
    }
};

// A modulation context with a live list and one source list.
struct ModulationRig
{
    ModulationRig()
    {
        context.setModulationList (&list);
        context.addSourceList (&sources);
    }

    ~ModulationRig() { context.detachFrom (context); }

    // A connection with the given depth whose source offers the values.
    ModulationConnection* connect (ModulationTarget& target, const std::vector<double>& values, double depth,
                                   BufferSource** sourceOut = nullptr)
    {
        auto* source = sources.addSource();
        source->buffer.ensure ((int)values.size());
        std::copy (values.begin(), values.end(), source->buffer.data);

        auto* c = target.createConnection (source, 0, nullptr);
        if (c != nullptr)
        {
            c->getDepth().setValue (depth);
            c->reevaluate();
        }

        if (sourceOut != nullptr)
            *sourceOut = source;

        return c;
    }

    ModulationList list;
    BufferSourceList sources;
    ModulationInfo context;
};

// The voices' owner: it only records that a chain grew.
struct TestVoiceOwner : public MultiFXChain::VoiceOwner
{
    void voiceChainGrew (MultiFXChain&) override { grew.store (true); }
    std::atomic<bool> grew{false};
};

inline SSE2Buffer makeBlock (int n, double first, double second)
{
    SSE2Buffer b (n);
    for (int k = 0; k < n; ++k)
        b[k] = _mm_set_pd (second, first);
    return b;
}

/** Uniform noise in -1..1, the two lanes drawn apart; the same for the same seed. */
inline SSE2Buffer noiseBlock (int n, unsigned seed = 7)
{
    std::mt19937 gen (seed);
    std::uniform_real_distribution<double> d (-1.0, 1.0);
    SSE2Buffer b (n);
    for (int k = 0; k < n; ++k)
    {
        const double a = d (gen);
        b[k] = _mm_set_pd (d (gen), a);
    }
    return b;
}

/** A routing block of constant channels: the main pair in 0 and 1, the side chain in 2 and 3. */
inline juce::AudioBuffer<float> routingBlock (int channels, int frames, float main, float side)
{
    juce::AudioBuffer<float> b (channels, frames);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), c < 2 ? main : side, frames);
    return b;
}

/** Runs `blocks` blocks of a constant pair through the element's double path; the last block. */
inline SSE2Buffer settle (MultiFXChainElement& element, int frames, double first, double second, int blocks)
{
    SSE2Buffer block;
    for (int i = 0; i < blocks; ++i)
    {
        block = makeBlock (frames, first, second);
        element.processDoubleBlock (block);
    }
    return block;
}

/** Runs `blocks` routing blocks (see routingBlock) through the element; the last block. */
inline juce::AudioBuffer<float> settleRouting (MultiFXChainElement& element, int channels, int frames,
                                               float main, float side, int blocks)
{
    juce::AudioBuffer<float> b;
    for (int i = 0; i < blocks; ++i)
    {
        b = routingBlock (channels, frames, main, side);
        element.processRoutingBlock (b);
    }
    return b;
}

/** The allocations of an element's second block alone in a chain at an oversampling ratio (the
    first block may still reserve). */
inline int allocationsOfASecondBlock (MultiFXChainElement* element, int ratio, SSE2Buffer block)
{
    MultiFXChain chain (0);
    chain.prepare (block.getSize(), 44100.0);
    element->moveToList (&chain, -1, nullptr);
    element->getRealtimeOverSampler().getRatio().setValue ((double)ratio);
    chain.processDoubleBlock (block);

    AllocationCounter counter;
    chain.processDoubleBlock (block);
    return counter.getCount();
}

inline double lane (const SSE2Buffer& b, int frame, int which)
{
    return b.getDoubles()[2 * frame + which];
}

/** The names of the parameters, joined with commas. */
inline juce::String parameterNames (const juce::Array<Parameter*>& parameters)
{
    juce::StringArray names;
    for (auto* p : parameters)
        names.add (p->getName());
    return names.joinIntoString (",");
}

/** An element of the stored element's type made by the shared registry and read from it in
    full (prepared first when a block size is given); null when the registry makes no T of it. */
template <class T>
std::unique_ptr<T> restoredThroughRegistry (const juce::XmlElement* stored, int blockSize = 0,
                                            double rate = 44100.0)
{
    std::unique_ptr<MultiFXChainElement> made (
        MultiFXChainElemtentManager::getInstance()->createElementFromXml (stored));
    auto* typed = dynamic_cast<T*> (made.get());
    if (typed == nullptr)
        return nullptr;

    made.release();
    if (blockSize > 0)
        typed->prepare (blockSize, rate);
    typed->readXml (stored, XmlFlags::fullState, nullptr);
    return std::unique_ptr<T> (typed);
}

/** Whether the shared registry's add menu lists the entry in the group's submenu (a registry of
    one group lists its factories flat, so callers register a second group first). */
inline bool isFiledUnder (const juce::String& group, const juce::String& name)
{
    juce::PopupMenu menu;
    MultiFXChainElemtentManager::getInstance()->addToMenu (menu, 1, 0);
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == group && it.getItem().subMenu != nullptr)
            for (juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu); sub.next();)
                if (sub.getItem().text == name)
                    return true;
    return false;
}

/** An audio thread for stress tests: renders the chain block after block under the lock (with a
    check of the caller's inside it) until it is stopped. */
class ChainRenderThread
{
public:
    ChainRenderThread (MultiFXChain& chain, juce::CriticalSection& lock,
                       std::function<void()> insideLock = {})
        : thread (
              [&chain, &lock, insideLock, this]
              {
                  auto block = makeBlock (256, 0.5, -0.5);
                  while (!stopped.load())
                  {
                      {
                          const juce::ScopedLock sl (lock);
                          chain.processDoubleBlock (block);
                          if (insideLock)
                              insideLock();
                      }
                      blocks.fetch_add (1);
                      std::this_thread::yield();
                  }
              })
    {
    }

    ~ChainRenderThread() { stop(); }

    void stop()
    {
        stopped.store (true);
        if (thread.joinable())
            thread.join();
    }

    int getBlocks() const { return blocks.load(); }

private:
    std::atomic<bool> stopped{false};
    std::atomic<int> blocks{0};
    std::thread thread;
};
