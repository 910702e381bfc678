#pragma once

#include "Orbolib/core/XmlAble.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>

/**
    A point on a round pad with the three vertices of an inscribed triangle (low pass lower left,
    band pass at the top, high pass lower right) and one gain per vertex that falls with the
    point's distance from it. y grows downwards.
*/
class Tripanner : public XmlAble
{
    ORBO_XMLABLE (Tripanner)

public:
    Tripanner();
    ~Tripanner() override;

    /** Keeps the point on the pad, recomputes the gains and sends a change message. */
    void setPosition (juce::Point<float> p);
    juce::Point<float> getPosition() const { return {x, y}; }

    /** "x" and "y" of the element itself; a missing one keeps the current coordinate. */
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;
    void writeXml (juce::XmlElement* element, int xmlFlags) override;

    // Read by the filter on the audio thread.
    float getLowPassGain() const noexcept { return wA.load (std::memory_order_relaxed); }
    float getBandPassGain() const noexcept { return wB.load (std::memory_order_relaxed); }
    float getHighPassGain() const noexcept { return wC.load (std::memory_order_relaxed); }

    static constexpr float vertexAX = 0.0669873f, vertexAY = 0.75f;
    static constexpr float vertexBX = 0.5f, vertexBY = 0.0f;
    static constexpr float vertexCX = 0.9330127f, vertexCY = 0.75f;

private:
    std::atomic<float> wA{0.0f}, wB{0.0f}, wC{0.0f};
    float x = 0.0f, y = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (Tripanner)
};
