/*
 * Wraps a menu's content and answers searches for history and lock through the opener, which is
 * tested on each call.
 */
#include "EQMenuPartHolder.h"

EQMenuPartHolder::EQMenuPartHolder (juce::Component* c, juce::Component& o)
    : content (c)
    , opener (&o)
{
    if (content != nullptr)
    {
        addAndMakeVisible (*content);
        // The size is taken from the content once; afterwards resized passes the holder's size
        // back to it.
        setSize (content->getWidth(), content->getHeight());
    }
}

OrboHistory* EQMenuPartHolder::getHistory()
{
    if (auto* o = opener.getComponent())
        return findHistory (o);

    return nullptr;
}

juce::CriticalSection& EQMenuPartHolder::getLock()
{
    if (auto* o = opener.getComponent())
        return findLock (o);

    return getDefaultLock();
}

void EQMenuPartHolder::resized()
{
    if (content != nullptr)
        content->setBounds (getLocalBounds());
}
