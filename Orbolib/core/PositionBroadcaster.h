#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

/** A rectangle that announces its changes: setting it from text sends a change message. */
class PositionBroadcaster : public juce::Rectangle<int>, public juce::ChangeBroadcaster
{
public:
    PositionBroadcaster() = default;
    ~PositionBroadcaster() override;

    /** Reads x, y, width and height from text (tokens cut at ",; \t\r\n", missing ones 0), then sends a
        change message, also when nothing changed. */
    void setFromString (const juce::String& text);

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (PositionBroadcaster)
    JUCE_DECLARE_NON_COPYABLE (PositionBroadcaster)
};
