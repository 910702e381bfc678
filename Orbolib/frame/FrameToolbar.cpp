/*
 * Lays out the toolbar and keeps its settings toggle in step with what the layout slot shows. The
 * constructor wires the child items and listens to the frame; frame changes, new parents and the
 * deletion of the settings panel then lead to updateSettingsToggle, which asks the slot instead of
 * remembering a state. A click on the settings button builds or reuses a property panel and hands
 * it to the slot, while the toolbar keeps only a weak pointer. The row count drives both the
 * preferred height and the layout, so both need the same width.
 */
#include "FrameToolbar.h"

#include "OrboFrame.h"
#include "Product.h"

#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/LayoutSlots.h"
#include "Orbolib/gui/PresetListGUI.h"
#include "Orbolib/gui/ToolbarSlider.h"

#include <algorithm>

namespace
{
// Null when no provider is found or the one found is not a LayoutSlots; callers treat both as
// having no slots.
LayoutSlots* findSlots (juce::Component* component)
{
    return dynamic_cast<LayoutSlots*> (LayoutSlotProvider::findProvider (component));
}
} // namespace

FrameToolbar::FrameToolbar (OrboFrame& f)
    : historyBar (f.getHistory())
{
    // Without a product or a preset list presetBar stays null, and the toolbar then keeps to one
    // row at any width.
    if (auto* product = f.getProduct())
        if (auto* list = product->getPresetList())
            presetBar = std::make_unique<PresetListGUI> (*list);

    frame = &f;

    powerSlider = std::make_unique<ToolbarSlider> (0, &f.getPower(), juce::String(), false);
    addAndMakeVisible (*powerSlider);
    helpSlider = std::make_unique<ToolbarSlider> (0, &f.getShowHelp(), juce::String(), false);
    addAndMakeVisible (*helpSlider);

    aboutButton.setTooltip (Product::translateText (Product::getFrameTextSection(), "15"));
    settingsButton.setTooltip (Product::translateText (Product::getFrameTextSection(), "16"));

    addAndMakeVisible (settingsButton);
    settingsButton.addListener (this);
    // DocTool keys its help texts by component ID, so changing this ID also detaches any entry
    // stored under it.
    settingsButton.setComponentID ("GlobalSettings");

    if (presetBar != nullptr)
        addAndMakeVisible (*presetBar);

    if (f.showsUndoButtons())
        addAndMakeVisible (historyBar);

    addAndMakeVisible (aboutButton);
    aboutButton.addListener (this);
    aboutButton.setComponentID ("AboutButton");

    // Built and handled, but no layout places it; a product toolbar may add it.
    maximizeButton.addListener (this);

    f.addChangeListener (this);
    changeListenerCallback (&f);
}

FrameToolbar::~FrameToolbar()
{
    if (auto* f = frame.get())
        f->removeChangeListener (this);

    // The panel belongs to the layout slot and may outlive the toolbar.
    if (auto* panel = settingsPanel.getComponent())
        panel->removeComponentListener (this);

    kioskParent = nullptr;
}

OrboFrame* FrameToolbar::getFrame() const
{
    return frame.get();
}

//==============================================================================
int FrameToolbar::getNumRows (int width) const
{
    if (presetBar == nullptr)
        return 1;

    if (width == 0)
        width = getParentWidth();

    if (width == 0)
        return 1;

    // The limit is two row heights per slot: with 8 slots and a row height of 24 it is 384, so a
    // width of 383 gives two rows and 384 gives one.
    const int u = BriskoLook::getInstance()->rowHeight;
    return width < getNumItemSlots() * u * 2 ? 2 : 1;
}

int FrameToolbar::getPreferredHeight (int width) const
{
    const int u = BriskoLook::getInstance()->rowHeight;
    // The cast drops the fraction: at a row height of 24, one row is 28.8 and gives 28, two rows
    // are 57.6 and give 57.
    return (int)(getNumRows (width) * u * 1.2);
}

void FrameToolbar::paint (juce::Graphics& g)
{
    g.fillAll (BriskoLook::getInstance()->baseColour);
}

void FrameToolbar::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    if (getNumRows (getParentWidth()) == 2)
    {
        // With an odd height the spare pixel goes to the preset row: 57 gives 28 above and 29
        // below.
        const int c = h / 2;
        powerSlider->setBounds (0, 0, c, c);
        settingsButton.setBounds (powerSlider->getRight(), 0, c, c);
        aboutButton.setBounds (w - c, 0, c, c);
        helpSlider->setBounds (aboutButton.getX() - c, 0, c, c);

        if (historyBar.isVisible())
            historyBar.setBounds (settingsButton.getRight(), 0,
                                  std::max (0, helpSlider->getX() - settingsButton.getRight()), c);

        if (presetBar != nullptr)
            presetBar->setBounds (0, c, w, h - c);

        return;
    }

    const int c = h;
    const int v = BriskoLook::getInstance()->unitWidth;
    powerSlider->setBounds (0, 0, c, c);
    settingsButton.setBounds (powerSlider->getRight(), 0, c, c);
    int x = settingsButton.getRight();

    // Four cells stay free on the right: at width 400 and height 28 the preset bar starts at 56
    // and gets at most 232, which leaves 112.
    if (presetBar != nullptr)
    {
        // In a narrow bar it leaves the undo and redo cells and never covers help and About.
        presetBar->setBounds (x, 0, std::max (0, std::min (14 * v, w - x - 4 * c)), c);
        x = presetBar->getRight();
    }

    if (historyBar.isVisible())
        historyBar.setBounds (x, 0, std::max (0, w - x - 2 * c), c);

    helpSlider->setBounds (w - 2 * c, 0, c, c);
    aboutButton.setBounds (w - c, 0, c, c);
}

//==============================================================================
bool FrameToolbar::isSettingsPanelOpen() const
{
    auto* f = frame.get();
    auto* slots = findSlots (const_cast<FrameToolbar*> (this));

    if (f == nullptr || slots == nullptr || f->getProduct() == nullptr)
        return false;

    auto* store = slots->getStore();
    // The slot may be showing another owner's component, so the owner must also be this frame's
    // product, which toggleSettingsPanel passes in.
    return store != nullptr && store->getModalComponent() != nullptr && slots->getSlotOwner() == f->getProduct();
}

void FrameToolbar::updateSettingsToggle()
{
    // Without slots the button's own toggle is the only state, so it is left alone.
    if (findSlots (this) != nullptr)
        settingsButton.setToggleStateAndUpdate (isSettingsPanelOpen());
}

void FrameToolbar::parentHierarchyChanged()
{
    updateSettingsToggle();
}

void FrameToolbar::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateSettingsToggle();
    repaint();
}

void FrameToolbar::componentBeingDeleted (juce::Component& component)
{
    component.removeComponentListener (this);
    updateSettingsToggle();

    // The slot names the owner of a replacing panel only after the old one is gone.
    juce::Component::SafePointer<FrameToolbar> self (this);
    // The safe pointer covers a toolbar that is deleted before the posted call runs.
    juce::MessageManager::callAsync ([self] {
        if (auto* t = self.getComponent())
            t->updateSettingsToggle();
    });
}

void FrameToolbar::buttonClicked (juce::Button* button)
{
    if (button == &settingsButton)
        toggleSettingsPanel();
    else if (button == &aboutButton)
    {
        if (auto* f = frame.get())
            f->requestAboutOverlay (true);
    }
    else if (button == &maximizeButton)
        toggleKioskMode();
}

void FrameToolbar::toggleSettingsPanel()
{
    auto* slots = findSlots (this);
    auto* f = frame.get();
    auto* product = f != nullptr ? f->getProduct() : nullptr;

    if (product == nullptr)
        return;

    if (slots == nullptr)
    {
        settingsButton.setToggleStateAndUpdate (!settingsButton.getToggleState());
        return;
    }

    // Decided by what the slot shows, not by the toggle: another panel may have replaced ours.
    if (isSettingsPanelOpen())
    {
        slots->showInNamedSlot (nullptr, this, settingsSlotName, {});
        updateSettingsToggle();
        return;
    }

    auto* panel = settingsPanel.getComponent();

    // A panel kept from a product that the frame has since replaced shows that product's rows.
    if (panel == nullptr || settingsPanelProduct != product)
    {
        // Unhooked first, or the old panel's later deletion would still call this toolbar.
        if (panel != nullptr)
            panel->removeComponentListener (this);

        panel = new juce::PropertyPanel();
        panel->setComponentID ("AdvancedSettings");
        settingsPanel = panel;
        // Held weakly: once the product is deleted this reads as null, so the next opening builds
        // a new panel.
        settingsPanelProduct = product;
        product->addPropertiesTo (*panel);
        panel->setBufferedToImage (true);
        panel->addComponentListener (this);
    }

    slots->showInNamedSlot (panel, product, settingsSlotName, juce::BorderSize<int> (10));

    // Read again through the safe pointer, in case the panel was deleted during the call.
    if (auto* shown = settingsPanel.getComponent())
    {
        shown->setOpaque (false);

        for (auto* child : shown->getChildren())
        {
            child->setOpaque (false);
            child->setColour (juce::PropertyComponent::labelTextColourId, juce::Colours::white);
        }
    }

    updateSettingsToggle();
}

void FrameToolbar::toggleKioskMode()
{
    auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>();
    auto& desktop = juce::Desktop::getInstance();

    if (desktop.getKioskModeComponent() != nullptr)
    {
        desktop.setKioskModeComponent (nullptr, true);

        if (editor != nullptr)
            if (auto* parent = kioskParent.getComponent())
            {
                editor->removeFromDesktop();
                parent->addAndMakeVisible (editor);
            }

        kioskParent = nullptr;
        return;
    }

    if (editor == nullptr)
        return;

    // Remembered before addToDesktop, which takes the editor out of its parent; afterwards there
    // would be no parent to return to.
    kioskParent = editor->getParentComponent();
    editor->addToDesktop (0);
    editor->setVisible (true);
    desktop.setKioskModeComponent (editor, true);
}
