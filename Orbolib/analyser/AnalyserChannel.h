#pragma once

#include "Orbolib/core/AudioItem.h"
#include "Orbolib/core/ParameterListener.h"

class Analyser;

/** One analysed signal of an analyser, drawn in its own colour. */
class AnalyserChannel : public AudioItem, public ParameterListener
{
    ORBO_XMLABLE (AnalyserChannel)

public:
    AnalyserChannel (Analyser* owner, juce::Colour colour);
    ~AnalyserChannel() override;

    /** AudioItem's flags, name and id, then "colour" as lower-case hexadecimal ARGB. */
    void writeXml (juce::XmlElement* element, int xmlFlags) override;
    /** A missing "colour" gives transparent black. */
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

    /** An empty hook. */
    virtual void channelHook() {}
    /** Whether the channel is drawn: here its audible flag. */
    virtual bool isShown();
    virtual juce::Colour getColour() const { return colour; }

    void setColour (juce::Colour newColour) { colour = newColour; }
    Analyser* getAnalyser() const;

    void prepare (int, double) override {}
    void releaseResources() override {}
    void parameterChanged (Parameter&, juce::UndoManager*) override {}

private:
    juce::WeakReference<Analyser> owner;
    juce::Colour colour;

    JUCE_DECLARE_NON_COPYABLE (AnalyserChannel)
};
