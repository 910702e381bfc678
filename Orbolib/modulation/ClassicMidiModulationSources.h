#pragma once

#include "MidiModulationNode.h"
#include "OwnedModulationSourceList.h"

#include "Orbolib/core/XmlAble.h"

/**
    The MIDI sources: "bendUp", "bendDown", "velocity", "key" and one source per learned controller,
    with the index from controller number to source that the render reads per controller message.
*/
class ClassicMidiModulationSources : public OwnedModulationSourceList
{
    ORBO_XMLABLE (ClassicMidiModulationSources)

public:
    /** Creates or removes a controller source; performing it records nothing (it answers false). */
    class UndoableControllerLearn : public juce::UndoableAction
    {
    public:
        UndoableControllerLearn (ClassicMidiModulationSources* set, int fromNumber, int toNumber);
        ~UndoableControllerLearn() override;

        bool perform() override;
        bool undo() override;

        void moveController (int a, int b);

    private:
        juce::WeakReference<ClassicMidiModulationSources> set;
        int fromNumber;
        int toNumber;
        std::unique_ptr<ControllerModulationSource> heldSource;
    };

    explicit ClassicMidiModulationSources (juce::ChangeBroadcaster* owner = nullptr);
    ~ClassicMidiModulationSources() override;

    ControllerModulationSource* findController (int number) const;
    ControllerModulationSource* getOrCreateController (int number);

    void insertItem (ListItem* item, int index) override { addItem (item, index); }
    void addItem (ListItem* item, int index) override;
    void removeItem (ListItem* item) override;

    juce::String getMenuName() override { return "controller"; }

    void writeXml (juce::XmlElement* element, int xmlFlags) override;
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

    /** The first source, last to first, whose display name is the text, or null. */
    MidiModulationNode* findSourceByName (const juce::String& text);

    MidiModulationNode* getVelocity() const { return velocity.get(); }
    MidiModulationNode* getKey() const { return key.get(); }
    MidiModulationNode* getBendUp() const { return bendUp.get(); }
    MidiModulationNode* getBendDown() const { return bendDown.get(); }

    /** The controller sources by number. */
    const juce::HashMap<int, ControllerModulationSource*>& getControllerIndex() const { return controllers; }

private:
    void createFixedSources();

    juce::WeakReference<MidiModulationNode> velocity, key, bendUp, bendDown;
    juce::HashMap<int, ControllerModulationSource*> controllers{101};

    JUCE_DECLARE_WEAK_REFERENCEABLE (ClassicMidiModulationSources)
};
