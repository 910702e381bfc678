/*
 * Draws the item's current name as a list row; the item is held weakly, so the row may outlive it.
 */
#include "AudioItemRowStandIn.h"
#include "AudioItem.h"

AudioItemRowStandIn::AudioItemRowStandIn (AudioItem& i)
    : juce::Component (i.getName())
    , item (&i)
{
}

AudioItemRowStandIn::~AudioItemRowStandIn() = default;

AudioItem* AudioItemRowStandIn::getItem() const
{
    return item.get();
}

void AudioItemRowStandIn::paint (juce::Graphics& g)
{
    // A row whose item is gone draws nothing.
    if (auto* i = item.get())
    {
        g.setColour (juce::Colours::white);
        // A name too wide for the row ends in an ellipsis.
        g.drawText (i->getName(), getLocalBounds(), juce::Justification::centredLeft, true);
    }
}
