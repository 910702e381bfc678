#pragma once

#include "Orbolib/gui/AudioItemComp.h"
#include "Orbolib/gui/IconButton.h"

#include <memory>

class ContextModulationConnectionsListGUI;
class MultiFXChainElement;

/**
    The tile of one effect element in a chain's editor: its icon as the mute switch, its name,
    arrows that move it one place up or down (wrapping round), the delete button, and below them
    the element's modulation connections. Elements are reordered and moved between chains by
    dropping them onto tiles, and the menu groups the chain's selection into a new sub-chain or
    dissolves a sub-chain. Every change to the chain is one undo step, made under the processing
    lock found from the tile, around the change only. Holds the element weakly; once it is gone
    the tile draws nothing and ignores input. Message thread only.
*/
class MultiFXChainElemtGUI : public AudioItemComp
{
public:
    /** Menu ids of the tile's own entries; the kit's entries come after menuOffset. */
    enum MenuIds
    {
        groupId = 1,
        ungroupId = 2,
        menuOffset = 1000
    };

    explicit MultiFXChainElemtGUI (MultiFXChainElement& element);
    ~MultiFXChainElemtGUI() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** The kit's entries (always at menuOffset), then grouping and, for a sub-chain, un-grouping. */
    void addContextMenuItems (juce::PopupMenu& menu, int idBase) override;
    void contextMenuResult (int id) override;

    /** Moves a dragged element of a chain that takes it before or after this one. */
    void payloadDropped (int x, int y, TallmarkTreeItemDragAndDropComponent& payload) override;

    /** Follows the height of the connection list. */
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    MultiFXChainElement* getElement() const { return element.get(); }
    IconButton& getTopButton() { return topButton; }
    IconButton& getBottomButton() { return bottomButton; }
    ContextModulationConnectionsListGUI& getConnectionList() { return *connectionList; }

    /** Whether the element may not run in the voice chain it sits in (veiled, mute disabled). */
    bool isVeiled() const;

protected:
    /** The height the tile's content needs: the header and the connection list. */
    virtual int getWantedHeight();

    /** Takes the wanted height, or lays out again when it has it already. */
    void fitHeight();

private:
    void moveBy (int step);
    void insertNew (bool after);
    void groupSelection();
    void ungroup();

    IconButton bottomButton{"bottom"};
    IconButton topButton{"top"};
    juce::WeakReference<MultiFXChainElement> element;
    std::unique_ptr<ContextModulationConnectionsListGUI> connectionList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiFXChainElemtGUI)
};
