#pragma once

#include "Orbolib/gui/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ContextModulationConnectionsListGUI;
class ListCompViewPort;
class MultiFXSubChain;

/**
    The narrow bar of a sub-chain's editor: the nested chain's modulation connections, its tiles
    and a bottom line with "add", "+FX" and "clear". Adding and clearing change the nested chain
    under the processing lock found from the bar; the effect menu runs before, outside it. Holds
    the sub-chain weakly. Message thread only.
*/
class MultiFXBar : public juce::Component,
                   public juce::ChangeListener,
                   private juce::Button::Listener,
                   private juce::ComponentListener
{
public:
    static constexpr int rowHeight = 24;

    explicit MultiFXBar (MultiFXSubChain& subChain);
    ~MultiFXBar() override;

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    MultiFXSubChain* getSubChain() const;
    ContextModulationConnectionsListGUI& getConnectionList() { return *connectionList; }
    ListCompViewPort& getTileList() { return *tileList; }
    juce::TextButton& getFxButton() { return fxButton; }
    IconButton& getAddButton() { return addButton; }
    IconButton& getClearButton() { return clearButton; }

private:
    void buttonClicked (juce::Button* button) override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    juce::WeakReference<MultiFXSubChain> subChain;
    std::unique_ptr<ContextModulationConnectionsListGUI> connectionList;
    std::unique_ptr<ListCompViewPort> tileList;
    juce::TextButton fxButton{"+FX"};
    IconButton addButton{"add"};
    IconButton clearButton{"clear"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiFXBar)
};
