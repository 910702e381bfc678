#pragma once

#include "VeloMap.h"
#include "VeloMapClient.h"

#include "Orbolib/core/AsyncNotifier.h"
#include "Orbolib/core/ModulationSource.h"

#include <memory>

class ClassicMidiModulationSources;

/**
    A MIDI value source: an index (velocity, key, half of the wheel, a controller value) picks an
    entry of the value table, which is the source's map evaluated at every entry. It renders no
    buffer: each connection takes the entry of the index as its held value.
*/
class MidiModulationNode : public ModulationSource, public VeloMapClient
{
    ORBO_XMLABLE (MidiModulationNode)

public:
    MidiModulationNode();
    ~MidiModulationNode() override;

    /** The map becomes one of n entries and the table is filled from it. Message thread. */
    void setTableSize (int n);
    int getTableSize() const { return tableSize; }

    /** Stores the index and hands it to every connection, under the node's lock. Audio thread. */
    void setIndex (int index);
    virtual int getIndex() const { return currentIndex; }
    int getCurrentIndex() override { return currentIndex; }

    /** Table entry i (clamped to the table). */
    double getTableValue (int i) const;

    void mapChanged (VeloMap* map) override;

    ModulationConnection* createConnection (ModulationTarget* target, int targetIndex) override;
    ModulationSourceRenderer* createRenderer() override { return nullptr; }

    /** The editor of the source's value map. */
    juce::Component* createEditor() override;

    juce::String getIconName() const override { return "midi"; }
    juce::String getBaseTypeName() const override { return "midimodulationsource"; }
    juce::String getDisplayName() const override;

    /** What connections store as "sourceid" and find the source by after a restart. */
    virtual juce::String getIdentifier() const { return getDisplayName(); }
    juce::String getIdString() const override { return getIdentifier(); }
    bool matchesId (const juce::String& wantedId) const override { return wantedId == getIdentifier(); }
    bool matchesName (const juce::String& text) const { return getDisplayName() == text; }

    VeloMap& getValueMap() { return *valueMap; }
    juce::CriticalSection& getNodeLock() { return lock; }

    void writeXml (juce::XmlElement* element, int xmlFlags) override;
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

protected:
    int currentIndex = 0;

private:
    struct Notifier : public AsyncNotifier::Receiver
    {
        explicit Notifier (MidiModulationNode& n)
            : node (n)
        {
        }
        void handleNotification() override;
        MidiModulationNode& node;
    };

    void makeMap();

    int tableSize = 128;
    juce::HeapBlock<float> table;
    std::unique_ptr<VeloMap> valueMap;
    Notifier notifier{*this};

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiModulationNode)
};

/** The source of one learned MIDI controller number; absolute or encoder. */
class ControllerModulationSource : public MidiModulationNode
{
    ORBO_XMLABLE (ControllerModulationSource)

public:
    enum Mode
    {
        absoluteMode = 0,
        encoderMode = 1
    };

    ControllerModulationSource (int number, ClassicMidiModulationSources* owner);

    /** The standard controller name, else "CC:" and the number. */
    static juce::String nameForController (int number);

    int getControllerNumber() const { return controllerNumber; }
    int getMode() const { return mode; }

    /** Under the node's lock: the render reads the mode there for every controller message. */
    void setMode (int newMode);
    ClassicMidiModulationSources* getOwner() const;

    /** A controller message of this number: every connection, last first, takes the value
        (absolute) or steps its own index by one (encoder). Audio thread. */
    void applyControllerValue (int value);

    juce::String getIdentifier() const override { return "cc" + juce::String (controllerNumber); }
    juce::String getBaseTypeName() const override { return "ccmodulationsource"; }

    /** The mode editor, 100 × 100. */
    juce::Component* createEditor() override;

    /** Its connections go to the trash with it, and none of them trashes it a second time. */
    void detachClients (juce::UndoManager* undoManager) override;
    bool isBeingTrashed() const { return beingTrashed; }
    void listChanged (List* newList) override;

    void writeXml (juce::XmlElement* element, int xmlFlags) override;
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

private:
    int controllerNumber = 0;
    int mode = absoluteMode;
    juce::WeakReference<ClassicMidiModulationSources> owner;
    bool beingTrashed = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ControllerModulationSource)
};
