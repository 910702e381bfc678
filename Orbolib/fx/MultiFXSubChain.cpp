#include "MultiFXSubChain.h"
#include "MultiFXEditorII.h"
#include "MultiFXSubChainEditor.h"
#include "SubChainUI.h"
#include "Orbolib/core/XmlElementFunctions.h"

#include <algorithm>
#include <cmath>

MultiFXSubChain::MultiFXSubChain()
    : MultiFXChainElement (0)
    , nested (std::make_unique<MonoPhonicMultiFXChain> (0))
{
    nested->addChangeListener (&nestedListener);
}

MultiFXSubChain::~MultiFXSubChain()
{
    nested->removeChangeListener (&nestedListener);
    masterReference.clear();
    nested.reset();
}

//==============================================================================
void MultiFXSubChain::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    // Presets, copies and duplicates keep the bar as it is here.
    if (xmlFlags == XmlFlags::fullState)
    {
        const double stored = readStoredNumber (*element, "barwidth", barwidth);
        if (std::isfinite (stored))
            barwidth = stored;
    }

    nested->loadFromXml (element, xmlFlags, undoManager);
    MultiFXChainElement::readXml (element, xmlFlags, undoManager);
}

void MultiFXSubChain::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    element->setAttribute ("barwidth", barwidth);
    nested->addToXml (element, xmlFlags);
    MultiFXChainElement::writeXml (element, xmlFlags);
}

void MultiFXSubChain::detachClients (juce::UndoManager* undoManager)
{
    MultiFXChainElement::detachClients (undoManager);

    // With an undo manager the nested elements go to the trash in the same transaction, so undoing
    // the removal brings them back.
    nested->clear (undoManager);
}

void MultiFXSubChain::releaseResources()
{
    MultiFXChainElement::releaseResources();
    nested->releaseResources();
}

juce::Component* MultiFXSubChain::createEditor()
{
    // The frame without a custom editor: it shows the parameter grid.
    return new MultiFXEditorII (*this, nullptr);
}

juce::Component* MultiFXSubChain::createComponent()
{
    return new SubChainUI (*this);
}

juce::Component* MultiFXSubChain::createCustomEditor()
{
    return new MultiFXSubChainEditor (*this);
}

int MultiFXSubChain::getLatencySamples()
{
    const int factor = std::max (1, getActiveOverSampler().getEffective().getFactor());
    return nested->getLatencySamples() / factor + MultiFXChainElement::getLatencySamples();
}

juce::Array<MultiFXChain*> MultiFXSubChain::getNestedChains()
{
    juce::Array<MultiFXChain*> result;
    result.add (nested.get());

    const juce::ScopedLock sl (nested->getLock());
    result.addArray (nested->getNestedChains());
    return result;
}

void MultiFXSubChain::processStereoFrames (SSE2Buffer& frames, __m128d*)
{
    nested->processDoubleBlock (frames);
}

void MultiFXSubChain::processingRateChanged (double rate)
{
    // The nested chain runs on the element's frames at the processing rate: sized for what it
    // will see, nothing grows per block.
    const int factor = std::max (1, getActiveOverSampler().getEffective().getFactor());
    nested->prepare (getBlockSize() * factor, rate);
}

//==============================================================================
void MultiFXSubChain::copyFrom (ModulationInfo& other)
{
    MultiFXChainElement::ModulationInfo::copyFrom (other);
    static_cast<ModulationInfo&> (*nested).setFrom (other);
}

void MultiFXSubChain::detachFrom (ModulationInfo& other)
{
    MultiFXChainElement::ModulationInfo::detachFrom (other);

    auto& nestedContext = static_cast<ModulationInfo&> (*nested);
    nestedContext.detachFrom (&other == static_cast<ModulationInfo*> (this) ? nestedContext : other);
}
