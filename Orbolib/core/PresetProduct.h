#pragma once

#include <juce_core/juce_core.h>

class PresetSource;
class PresetListListener;

/**
    What a product's own preset list takes from the product: its name (the list's type, and with
    "/presets" its folder), the source that makes presets of the whole product and the listener
    that applies them. The product base implements it; the list holds it weakly.
*/
class PresetProduct
{
public:
    virtual ~PresetProduct() = default;

    virtual juce::String getPresetProductName() const = 0;
    virtual PresetSource& getProductPresetSource() = 0;
    virtual PresetListListener& getProductPresetListener() = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetProduct)
};
