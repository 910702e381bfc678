#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <memory>

/** A hand-drawn step table (values 0..1 by convention, not clamped by readers). */
class DrawableMap : public juce::ChangeBroadcaster
{
public:
    DrawableMap() = default;
    ~DrawableMap() override = default;

    /** A new "drawablemap" element: "numsteps" and the steps as base-64 little-endian doubles. */
    std::unique_ptr<juce::XmlElement> createXml() const;

    /**
        Replaces the steps from a "drawablemap" element. The text is not trusted: at most as many
        steps as its bytes hold are taken, and a negative count leaves the steps as they are.
    */
    void readXml (const juce::XmlElement* element);

    juce::CriticalSection lock;
    juce::Array<double> steps;

    /** Switches the steps between two copies; does nothing once the map is gone. */
    class UndoableChange : public juce::UndoableAction
    {
    public:
        UndoableChange (DrawableMap& map, const juce::Array<double>& before,
                        const juce::Array<double>& after);

        bool perform() override { return apply (after); }
        bool undo() override { return apply (before); }

    private:
        bool apply (const juce::Array<double>& state);

        juce::WeakReference<DrawableMap> map;
        juce::Array<double> before;
        juce::Array<double> after;
    };

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (DrawableMap)
};
