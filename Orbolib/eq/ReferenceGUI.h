#pragma once

#include "Orbolib/core/AudioItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Stand-in until the EQ editor brings the reference row: it holds its reference weakly and draws nothing.

/** The row of an EQ instance reference. */
class ReferenceGUI : public juce::Component
{
public:
    explicit ReferenceGUI (AudioItem* r) : reference (r) {}
    AudioItem* getReference() const { return reference.get(); }

private:
    juce::WeakReference<AudioItem> reference;
};
