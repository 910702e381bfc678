#pragma once

#include "AutomationLoopListener.h"
#include "VeloMap.h"
#include "VeloMapClient.h"

#include "Orbolib/core/AsyncNotifier.h"
#include "Orbolib/core/ModulationConnection.h"

#include <memory>

class MidiModulationNode;

/**
    The connection of a MIDI value source. It turns each delivered index into its held value,
    through the source's table or, once its own map "map" is switched on, through that map.
*/
class MidiModulationConnection : public VeloMapClient,
                                 public ModulationConnection,
                                 public AutomationLoopListener
{
public:
    MidiModulationConnection (MidiModulationNode* source, ModulationTarget* target, int entryCount);
    ~MidiModulationConnection() override;

    /** A new index: the held value follows it. Audio thread, under the source's lock. */
    void setIndex (int index);
    int getCurrentIndex() override { return currentIndex; }
    int getEntryCount() const { return entryCount; }

    void mapChanged (VeloMap* map) override;

    using ModulationConnection::createXml;
    std::unique_ptr<juce::XmlElement> createXml (int xmlFlags) override;
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

    /** A deleted connection that was its controller source's last takes the source to the trash. */
    void detachClients (juce::UndoManager* undoManager) override;

    void loopChanged() override {}

    /** The row with "map" in place of "P". */
    juce::Component* createGUI() override;

    /** A popup click on a node of the own map's curve offers "delete". */
    void nodeClicked (AutomationNode* node, const juce::MouseEvent& event) override;

    /** Shows the node menu synchronously; tests override it. */
    virtual int runNodeMenu (juce::PopupMenu& menu) { return menu.show(); }

    VeloMap& getOwnMap() { return *map; }

    using ModulationConnection::sendChangeMessage;

private:
    struct Notifier : public AsyncNotifier::Receiver
    {
        explicit Notifier (MidiModulationConnection& c)
            : connection (c)
        {
        }
        void handleNotification() override { connection.map->getPositionBroadcaster().sendChangeMessage(); }
        MidiModulationConnection& connection;
    };

    float valueFor (int index) const;

    std::unique_ptr<VeloMap> map;
    int currentIndex = 0;
    int entryCount;
    juce::HeapBlock<float> mappedValues;
    // The own map's switch as last copied; the map's mode changes outside the source's lock.
    bool ownMapOn = false;
    juce::CriticalSection noNodeLock;
    Notifier notifier{*this};
};
