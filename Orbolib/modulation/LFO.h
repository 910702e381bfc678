#pragma once

#include "AutomationLoopListener.h"
#include "OwnedModulationSourceList.h"
#include "VeloMap.h"

#include "Orbolib/audiodata/Loop.h"
#include "Orbolib/audiodata/Marker.h"
#include "Orbolib/core/ModulationSource.h"
#include "Orbolib/core/ParamaterRecalculator.h"
#include "Orbolib/core/ParameterTextConverter.h"
#include "Orbolib/core/SimpleParameter.h"

class LFO;

/** Renders one LFO for one voice (or for the LFO's mono connections), locked to the song position. */
class LFOPolyClient : public ModulationSourceRenderer
{
public:
    /** A voice's renderer writes the LFO's per-voice buffer and holds one audio use of the LFO, so
        the LFO outlives it; the LFO's own renderer writes the mono buffer. */
    LFOPolyClient (LFO& lfo, bool forVoice);
    ~LFOPolyClient() override;

    void start() override;
    bool isFinished() const override { return false; }

    /** Writes positions start .. start + n − 1 of the per-voice buffer; position may be null. */
    bool render (int numSamples, int startIndex, const juce::AudioPlayHead::PositionInfo* position) override;

    /** The computation itself: n values from the song position q (quarter notes) at bpm. */
    void renderInto (double* out, int numSamples, double ppq, double bpm) noexcept;

    float getValue() const { return value; }
    float getPhaseAtControlPoint() const { return phaseAtControlPoint; }
    int getSampleCounter() const { return sampleCounter; }

private:
    LFO& lfo;
    const bool forVoice;
    float phaseAtControlPoint = 0.0f;
    float increment = 0.0f;
    float value = 0.0f;
    int sampleCounter = 0;
};

/** A modulation source whose cycle follows the host's musical position; its shape is a value map. */
class LFO : public ModulationSource,
            public ParamaterRecalculator,
            public AutomationLoopListener,
            public ParameterTextConverter
{
    ORBO_XMLABLE (LFO)

public:
    static constexpr int tableSize = 512;
    static constexpr double minTempo = 0.001953125;
    static constexpr double maxTempo = 16.0;

    LFO();
    ~LFO() override;

    void prepare (int blockSize, double sampleRate) override;
    void recalculate (Parameter& parameter) override;
    juce::String valueToText (Parameter& parameter) override;

    /** Renders the mono buffer (when mono connections read it), sets the voice-constant values and
        runs the connections. Audio thread. */
    void processBlock (int numSamples, double ppq, double bpm);

    juce::Array<ModulationConnection*> getInnerConnections() override;
    ModulationConnection* createConnection (ModulationTarget* target, int targetIndex) override;
    ModulationSourceRenderer* createRenderer() override { return new LFOPolyClient (*this, true); }

    /** The full editor, 200 × 200. */
    juce::Component* createEditor() override;

    /** The row of a source list. */
    juce::Component* createComponent() override;
    juce::Component* createGUI() override { return createComponent(); }

    juce::String getIconName() const override { return "lfo"; }
    juce::String getBaseTypeName() const override { return "lfo"; }

    /** A popup click on a node of the shape's curve offers "delete". */
    void nodeClicked (AutomationNode* node, const juce::MouseEvent& event) override;

    /** Shows the node menu synchronously; tests override it. */
    virtual int runNodeMenu (juce::PopupMenu& menu) { return menu.show(); }

    void writeXml (juce::XmlElement* element, int xmlFlags) override;
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

    SimpleParameter& getFreq() { return freq; }
    SimpleParameter& getTempo() { return tempo; }
    Marker& getPhase() { return phase; }
    VeloMap& getShape() { return shape; }
    LFOPolyClient& getMonoRenderer() { return monoRenderer; }

    /** Values as the renderers read them: clamped to their ranges. */
    double getCycleQuarters() const;
    float getPhaseValue() const;
    int getControlInterval() const { return juce::jmax (1, controlInterval); }
    double getSampleRate() const { return sampleRate; }

private:
    SimpleParameter freq{"freq", -1.0, 1.0, 0.0};
    SimpleParameter tempo{"tempo", minTempo, maxTempo, 1.0};
    Loop loop;
    Marker phase;
    VeloMap shape{"lfo", tableSize, 1.0};
    LFOPolyClient monoRenderer{*this, false};
    double periodFactor = 1.0;
    int controlInterval = 0;
    double sampleRate = 0.0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LFO)
};

/** The instrument's LFOs. */
class LFOList : public OwnedModulationSourceList
{
    ORBO_XMLABLE (LFOList)

public:
    explicit LFOList (juce::ChangeBroadcaster* owner = nullptr);

    AudioItem* createNewItem (const juce::XmlElement*) override { return new LFO(); }
    ModulationSource* createSourceFromXml (const juce::XmlElement* element, juce::UndoManager* um) override;
    juce::String getMenuName() override { return "lfo"; }
    juce::String getIconName() const override { return "lfo"; }
    using OwnedModulationSourceList::getIconName;

    /** Every LFO, last first. Audio thread. */
    void processBlock (int numSamples, double ppq, double bpm);

    /** The lock audio holds while the LFOs render; every LFO's shape swaps its table under it. */
    void setProcessingLock (juce::CriticalSection* lock);

    void addItem (ListItem* item, int index) override;

private:
    juce::CriticalSection* processingLock = nullptr;
};
