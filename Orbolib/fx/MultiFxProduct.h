#pragma once

#include "Orbolib/frame/Product.h"

class MultiFXChainElement;

/**
    A product whose whole content is one effect element. Its toolbar (MultiFxToolbar and the
    toolbars derived from it) reads the frame, the element and holds the product weakly.
*/
class MultiFxProduct : public Product
{
public:
    MultiFxProduct (OrboFrame& owner, const juce::String& productName)
        : Product (owner, productName)
    {
    }

    ~MultiFxProduct() override { masterReference.clear(); }

    /** The product's one effect element; null only while the product has none yet. */
    virtual MultiFXChainElement* getMultiFxElement() = 0;

    /**
        What a caller hands to MultiFXChainElement::createToolbar as its context object: it holds
        the product weakly, so a toolbar made later finds out whether the product still lives.
    */
    class ToolbarContext
    {
    public:
        explicit ToolbarContext (MultiFxProduct& p)
            : product (&p)
        {
        }

        /** The product, or null once it is gone. */
        MultiFxProduct* getMultiFxProduct() const { return product.get(); }

    private:
        juce::WeakReference<MultiFxProduct> product;
    };

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (MultiFxProduct)
    JUCE_DECLARE_NON_COPYABLE (MultiFxProduct)
};
