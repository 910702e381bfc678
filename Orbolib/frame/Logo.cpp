/*
 * Takes the product's image once at construction, drops an invalid one so that null alone means no
 * logo, and paints it unscaled.
 */
#include "Logo.h"

#include "Product.h"

Logo::Logo (Product& product)
    : image (product.getLogoImage())
{
    if (image != nullptr && !image->isValid())
        image.reset();

    if (image != nullptr)
        setSize (image->getWidth(), image->getHeight());
}

Logo::~Logo() = default;

void Logo::paint (juce::Graphics& g)
{
    if (image == nullptr)
        return;

    g.drawImage (*image, 0, 0, image->getWidth(), image->getHeight(), 0, 0, image->getWidth(),
                 image->getHeight());
}
