#pragma once

#include "MiniHistoryGUI.h"

#include "Orbolib/gui/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class OrboFrame;
class PresetListGUI;
class Product;
class ToolbarSlider;

/**
    The bar at the top of every product's editor: the "power" and "showHelp" sliders, the settings
    button that opens the product's settings panel in the layout slot "product", the About button,
    the history bar and, when the product has a preset list, the preset bar. One or two rows by the
    width per item slot. Products derive their own toolbars from it and keep its items. The frame
    is held weakly: a toolbar whose frame is gone draws its base and does nothing. Message thread
    only.
*/
class FrameToolbar : public juce::Component,
                     public juce::Button::Listener,
                     public juce::ChangeListener,
                     private juce::ComponentListener
{
public:
    explicit FrameToolbar (OrboFrame& frame);
    ~FrameToolbar() override;

    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override {}

    /** The settings toggle follows the layout slot above the new parents. */
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** The number of square item cells the toolbar needs; subclasses add their own items. */
    virtual int getNumItemSlots() const { return 8; }

    /** The height the editor gives the toolbar at a width (0: the parent's width): 28 for one
        row, 57 for two. */
    virtual int getPreferredHeight (int width) const;

    /** Two rows with a preset bar when the width is below item slots x 48, else one; a width of 0
        means the parent's width (none: the monitor's), and a width still 0 gives one row. */
    int getNumRows (int width) const;

    /** Whether the layout slot above the toolbar now shows the product's settings panel. */
    bool isSettingsPanelOpen() const;

    /** Sets the settings toggle from the layout slot; nothing without a slot provider. */
    void updateSettingsToggle();

    OrboFrame* getFrame() const;

    MiniHistoryGUI& getHistoryBar() { return historyBar; }
    PresetListGUI* getPresetBar() const { return presetBar.get(); }
    juce::PropertyPanel* getSettingsPanel() const { return settingsPanel.getComponent(); }
    IconButton& getSettingsButton() { return settingsButton; }
    IconButton& getAboutButton() { return aboutButton; }
    IconButton& getMaximizeButton() { return maximizeButton; }
    ToolbarSlider& getPowerSlider() { return *powerSlider; }
    ToolbarSlider& getHelpSlider() { return *helpSlider; }

    static constexpr const char* settingsSlotName = "product";

protected:
    juce::WeakReference<OrboFrame> frame;
    MiniHistoryGUI historyBar;
    std::unique_ptr<PresetListGUI> presetBar;
    juce::Component::SafePointer<juce::PropertyPanel> settingsPanel;
    juce::WeakReference<Product> settingsPanelProduct;
    IconButton settingsButton{"gear"};
    IconButton aboutButton{"logo3"};
    std::unique_ptr<ToolbarSlider> powerSlider;
    std::unique_ptr<ToolbarSlider> helpSlider;
    IconButton maximizeButton{"maximize"};
    juce::Component::SafePointer<juce::Component> kioskParent;

private:
    void toggleSettingsPanel();
    void toggleKioskMode();
    void componentBeingDeleted (juce::Component& component) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrameToolbar)
};
