#include "instrument/PadVoice.h"
#include "instrument/LayerList.h"
#include "instrument/LayerVoice.h"
#include "instrument/VoiceGroup.h"

PadVoice::PadVoice (PadVoiceHost& owner)
    : pad (owner)
{
    auto* layers = pad.getPadLayers();
    const int numLayers = layers != nullptr ? layers->getTypedItems().size() : 0;
    children.reserve ((size_t)juce::jmax (minimumChildRoom, numLayers));
}

PadVoice::~PadVoice()
{
    finishChildren();
}

LayerVoice* PadVoice::getChild (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int)children.size()) ? children[(size_t)index] : nullptr;
}

void PadVoice::finishChildren() noexcept
{
    while (!children.empty())
    {
        const auto before = children.size();
        finishVoice (*children.back());

        // A child always leaves through childFinished; never loop on one that did not.
        if (children.size() == before)
            children.pop_back();
    }
}

void PadVoice::childFinished (LayerVoice& child) noexcept
{
    // The child may finish on the message thread (its layer going) while a block renders this
    // voice: the children change only under the group's lock, which the render holds.
    auto* g = getGroup();
    const juce::ScopedLock sl (g != nullptr ? g->getLock() : noGroupLock);

    for (auto i = children.size(); i-- > 0;)
        if (children[i] == &child)
        {
            children.erase (children.begin() + (std::ptrdiff_t)i);
            return;
        }
}

//==============================================================================
void PadVoice::start (const VoiceParameterSet* parameters) // audio thread, under the group's lock
{
    // A voice comes from its pool with no children; any left over would be lost to their pools.
    finishChildren();

    auto* layers = pad.getPadLayers();
    if (layers == nullptr)
        return;

    const auto& items = layers->getTypedItems();
    for (int i = items.size(); --i >= 0;)
    {
        // The room was fixed when the voice was made: a layer beyond it sits the note out.
        if (children.size() >= children.capacity())
            break;

        auto* layer = items.getUnchecked (i);
        auto* voice = layer->obtainVoice(); // an empty pool: this layer sits the note out
        if (voice == nullptr)
            continue;

        auto* child = dynamic_cast<LayerVoice*> (voice);
        if (child == nullptr)
        {
            layer->returnVoice (*voice);
            continue;
        }

        child->group = getGroup();
        child->noteSlot = getNoteSlot();
        child->voiceId = getVoiceId();
        child->parent = this;
        children.push_back (child);
        child->start (parameters);
    }
}

bool PadVoice::render (int numSamples, int startOffset, const juce::AudioPlayHead::PositionInfo& transport,
                       bool lastSlice) // audio thread, under the group's lock
{
    // By index, last first: a child that ends leaves the array, below the ones still to come.
    for (auto i = children.size(); i-- > 0;)
        if (i < children.size())
            children[i]->render (numSamples, startOffset, transport, lastSlice);

    if (!children.empty())
        return false;

    finishVoice (*this);
    return true;
}

void PadVoice::release (int delaySamples)
{
    // Each child waits its own predelay: the note was held that much of it before the release.
    for (auto i = children.size(); i-- > 0;)
        if (i < children.size())
        {
            auto* child = children[i];
            child->release (juce::jmax (0, delaySamples) + child->getElapsedDelay());
        }
}

void PadVoice::choke()
{
    for (auto i = children.size(); i-- > 0;)
        if (i < children.size())
            children[i]->choke();

    // Every child was still waiting: nothing is left to fade.
    if (children.empty() && getGroup() != nullptr)
        finishVoice (*this);
}

void PadVoice::reset()
{
    finishChildren();
}

bool PadVoice::isFading() const
{
    for (auto* child : children)
        if (!child->isFading())
            return false;

    return true;
}
