#pragma once

#include "Orbolib/frame/FrameToolbar.h"

#include <memory>

class MultiFxProduct;
class MultiFXChainElement;
class ParameterSlider;
class ToolbarSlider;

/**
    The toolbar of a product built around one effect: the frame toolbar's items, then the
    element's "dry" and "wet" sliders, a slider per toolbar parameter and the element's optional
    toolbar component. The controls are built once; the product is held weakly. Message thread only.
*/
class MultiFxToolbar : public FrameToolbar
{
public:
    /** The context object is the one handed to MultiFXChainElement::createToolbar; kept nowhere. */
    MultiFxToolbar (MultiFxProduct& product, void* contextObject);
    ~MultiFxToolbar() override;

    /**
        The frame toolbar's layout, then square cells of the row height for dry, wet, the toolbar
        sliders and the optional component: after the preset bar in one row, after the settings
        button in the first row of two; the history bar keeps what remains.
    */
    void resized() override;

    /** The frame toolbar's slots plus one per toolbar slider. */
    int getNumItemSlots() const override;

    /** Null when the parameter's own component is not a ParameterSlider. */
    ParameterSlider* getDrySlider() const { return drySlider.get(); }
    ParameterSlider* getWetSlider() const { return wetSlider.get(); }
    int getNumToolbarSliders() const { return toolbarSliders.size(); }
    ToolbarSlider* getToolbarSlider (int index) const { return toolbarSliders[index]; }
    juce::Component* getOptionalComponent() const { return optionalComponent.get(); }

    /** The product, or null once it is gone. */
    MultiFxProduct* getProduct() const;

private:
    std::unique_ptr<ParameterSlider> drySlider;
    std::unique_ptr<ParameterSlider> wetSlider;
    juce::OwnedArray<ToolbarSlider> toolbarSliders;
    std::unique_ptr<juce::Component> optionalComponent;
    juce::WeakReference<MultiFxProduct> product;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiFxToolbar)
};
