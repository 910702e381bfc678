#pragma once

#include "Orbolib/gui/IconButton.h"
#include "Orbolib/gui/TallmarkDragAndDropTarget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ListCompViewPort;
class ModulationSourceListGUI;
class MultiFXChain;
class PresetListGUI;

/**
    The editor row of one effect chain: a header with the title button, the chain's power switch,
    the add button, the chain's preset bar and the clear button; below it the modulation sources
    of the chain's effects and the scrolling list of element tiles. Add, clear, power and drops
    change the chain under the processing lock found from the row, around the change only; the
    effect menu runs before, outside it. Holds the chain weakly: once it is gone the row draws
    nothing and ignores input. Message thread only.
*/
class MultiFxChainUI : public juce::Component,
                       public juce::Button::Listener,
                       public juce::ChangeListener,
                       public TallmarkDragAndDropTarget
{
public:
    /** The height of the header line and of one source row. */
    static constexpr int rowHeight = 24;

    explicit MultiFxChainUI (MultiFXChain& chain);
    ~MultiFxChainUI() override;

    /**
        0: the tile list fills the row. Otherwise the row fits its height to its content; above 0
        the tile list is limited to n pixels with a bottom edge to drag, −1 means no limit.
    */
    void setMaxHeight (int n);
    int getMaxHeight() const { return maxHeight; }

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    /** Follows the tile list and the source list (and the drag target's own handling). */
    void componentMovedOrResized (juce::Component& changed, bool wasMoved, bool wasResized) override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Drops onto the free area of the row go to the chain, unchanged. */
    bool canAcceptPayload (TallmarkTreeItemDragAndDropComponent& payload) override;
    void payloadDropped (int x, int y, TallmarkTreeItemDragAndDropComponent& payload) override;

    /** The chain's own clear (transaction "clear list") under the processing lock of the view. */
    static void clearUnderLock (juce::Component& view, MultiFXChain& chain, juce::Button& button);

    MultiFXChain* getChain() const;
    juce::TextButton& getTitleButton() { return titleButton; }
    IconButton& getPowerButton() { return powerButton; }
    IconButton& getAddButton() { return addButton; }
    IconButton& getClearButton() { return clearButton; }
    PresetListGUI& getPresetBar() { return *presetBar; }
    ListCompViewPort& getTileList() { return *tileList; }
    ModulationSourceListGUI& getSourceList() { return *sourceList; }

private:
    void togglePower();
    int getTileListHeight() const;
    bool isSourceListShown() const;

    std::unique_ptr<PresetListGUI> presetBar;
    juce::TextButton titleButton;
    IconButton powerButton{"power"};
    IconButton addButton{"add"};
    IconButton clearButton{"clear"};
    std::unique_ptr<ListCompViewPort> tileList;
    std::unique_ptr<ModulationSourceListGUI> sourceList;
    juce::WeakReference<MultiFXChain> chain;
    int maxHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiFxChainUI)
};
