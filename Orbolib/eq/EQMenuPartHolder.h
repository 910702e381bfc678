#pragma once

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/LockSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    Holds a custom entry's content so that the history and the lock are found through the
    component that opened the menu: a menu shown without a parent sits on the desktop, where the
    search finds no history and only the default lock. Edit lockers set on the content still come
    first. Held weakly: a gone opener leads to no history and the default lock.
*/
class EQMenuPartHolder : public juce::Component, public HistorySource, public LockSource
{
public:
    /** Takes the content over and takes its size. */
    EQMenuPartHolder (juce::Component* content, juce::Component& opener);

    juce::Component* getContent() const { return content.get(); }

    OrboHistory* getHistory() override;
    juce::CriticalSection& getLock() override;
    void resized() override;

private:
    std::unique_ptr<juce::Component> content;
    juce::Component::SafePointer<juce::Component> opener;
};
