#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Product;

/** The product's logo image at its own size; 0 x 0 and nothing drawn without one. */
class Logo : public juce::Component
{
public:
    explicit Logo (Product& product);
    ~Logo() override;

    void paint (juce::Graphics& g) override;

    bool hasImage() const { return image != nullptr; }

private:
    std::unique_ptr<juce::Image> image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Logo)
};
