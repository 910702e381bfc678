#pragma once

#include "Orbolib/core/PresetList.h"
#include "Orbolib/frame/Product.h"

#include <memory>

/** A product that owns its list of whole-product presets of type T. */
template <class T> class SimpleProduct : public Product
{
public:
    SimpleProduct (OrboFrame& owningFrame, const juce::String& productName)
        : Product (owningFrame, productName)
        , presetList (std::make_unique<PresetList<T>> (static_cast<PresetProduct&> (*this)))
    {
    }

    ~SimpleProduct() override { presetList.reset(); }

    PresetListBase* getPresetList() override { return presetList.get(); }
    PresetList<T>& getPresets() { return *presetList; }

    /** The bare snapshot: "preset" with the product's type and version; the product adds its content. */
    std::unique_ptr<Preset> createPreset (PresetListBase*, int) override
    {
        return std::make_unique<Preset> (getProductName(), getVersion());
    }

private:
    std::unique_ptr<PresetList<T>> presetList;
};
