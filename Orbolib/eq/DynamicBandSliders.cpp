/*
 * Runs the popup menus of the band editor's threshold and ratio sliders. A popup release goes to
 * runOwnMenu, which has the slider build its menu, shows it and hands the chosen id to applyMenu;
 * other releases stay with ToolbarSlider. Modulation results are applied through the locker found
 * for the main parameter, while the detector switch goes through performBandEdit.
 */
#include "DynamicBandSliders.h"

#include "EQBandEditLock.h"
#include "EQSceneBand.h"

namespace
{
/** Shows the slider's own menu through the slider's hook and acts on it while the slider lives. */
template <class Slider> void runOwnMenu (Slider& slider)
{
    juce::PopupMenu menu;
    slider.buildMenu (menu);

    // The slider can be deleted while its menu is open, so applyMenu is called only if this
    // pointer still holds it.
    juce::Component::SafePointer<juce::Component> self (&slider);
    const int result = slider.runPopupMenu (menu);
    if (self != nullptr)
        slider.applyMenu (result);
}
} // namespace

//==============================================================================
DynamicBandThresholdSlider::DynamicBandThresholdSlider (EQSceneBand& b)
    : ToolbarSlider (0, &b.getDetector().getThreshold(), juce::String(), false)
    , band (&b)
{
}

DynamicBandThresholdSlider::~DynamicBandThresholdSlider()
{
    band = nullptr;
}

void DynamicBandThresholdSlider::buildMenu (juce::PopupMenu& menu)
{
    // Without a main parameter the modulation items are left out, but the detector item is still
    // added below.
    if (auto* main = getMainParameter())
        main->addModulationMenuItems (menu, -1);

    menu.addSeparator();
    auto* b = band.get();
    menu.addItem (bandPassDetectorId, "bandpass detector", true, b != nullptr && b->hasBandPassDetector());
}

void DynamicBandThresholdSlider::applyMenu (int result)
{
    if (result == bandPassDetectorId)
    {
        // The band is looked up again because it may have gone since the menu was built. The edit
        // flips the state found when it runs, not the tick the menu showed.
        if (auto* b = band.get())
            performBandEdit (b, this, [b] { b->setBandPassDetector (!b->hasBandPassDetector()); });
        return;
    }

    // Another instance's band connects under that instance's locks, as its values change.
    if (auto* main = getMainParameter())
        main->handleModulationMenuResult (result, this, -1, getEditLockerFor (*main));
}

void DynamicBandThresholdSlider::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        runOwnMenu (*this);
    else
        ToolbarSlider::mouseUp (e);
}

//==============================================================================
DynamicBandRatioSlider::DynamicBandRatioSlider (EQSceneBand& b)
    : ToolbarSlider (0, &b.getRatio(), juce::String(), false)
    , band (&b)
{
}

DynamicBandRatioSlider::~DynamicBandRatioSlider()
{
    band = nullptr;
}

void DynamicBandRatioSlider::buildMenu (juce::PopupMenu& menu)
{
    // With no main parameter the menu stays empty.
    if (auto* main = getMainParameter())
        main->addModulationMenuItems (menu, -1);
}

void DynamicBandRatioSlider::applyMenu (int result)
{
    if (auto* main = getMainParameter())
        main->handleModulationMenuResult (result, this, 0, getEditLockerFor (*main));
}

void DynamicBandRatioSlider::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        runOwnMenu (*this);
    else
        ToolbarSlider::mouseUp (e);
}
