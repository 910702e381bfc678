#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class AudioItem;

/** The row an item answers until the widget kit's item row takes over: it shows the item's name. */
class AudioItemRowStandIn : public juce::Component
{
public:
    explicit AudioItemRowStandIn (AudioItem& item);
    ~AudioItemRowStandIn() override;

    AudioItem* getItem() const;

    void paint (juce::Graphics& g) override;

private:
    juce::WeakReference<AudioItem> item;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioItemRowStandIn)
};
