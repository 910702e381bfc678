#include "ChainTestTypes.h"
#include "frame/EditorHost.h"
#include "gui/PaintHelpers.h"

#include "Orbolib/fx/MultiFxProduct.h"
#include "Orbolib/fx/MultiFxToolbar.h"
#include "Orbolib/gui/ParameterSlider.h"
#include "Orbolib/gui/PresetListGUI.h"
#include "Orbolib/gui/ToolbarSlider.h"
#include "Orbolib/gui/WidgetKit.h"

#include <gtest/gtest.h>

namespace
{
// An effect with a chosen number of toolbar parameters and, when asked, a toolbar component.
class ToolbarElement : public CurveElement
{
public:
    ToolbarElement (int toolbarParameters, bool withComponent)
        : optional (withComponent)
    {
        for (int i = 0; i < toolbarParameters; ++i)
        {
            auto* p = new SimpleParameter ("t" + juce::String (i), 0.0, 1.0, 0.5);
            parameters.addParameter (p, p->getName());
            toolbar.add (p);
        }
    }

    juce::Array<Parameter*> getToolbarParameters() override { return toolbar; }

    void* getOptionalObject() override
    {
        if (!optional)
            return nullptr;
        auto* c = new juce::Component ("optional");
        return static_cast<juce::Component*> (c);
    }

    juce::Array<Parameter*> toolbar;
    bool optional;
};

// A product made of one effect element, with or without a preset list.
class OneFxProduct : public MultiFxProduct
{
public:
    OneFxProduct (OrboFrame& f, int toolbarParameters, bool withComponent, bool withPresets)
        : MultiFxProduct (f, "Onefx")
        , element (toolbarParameters, withComponent)
    {
        if (withPresets)
            presetList = std::make_unique<PresetList<Preset>> (static_cast<PresetProduct&> (*this));
    }

    ~OneFxProduct() override { presetList.reset(); }

    MultiFXChainElement* getMultiFxElement() override { return &element; }
    PresetListBase* getPresetList() override { return presetList.get(); }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    ToolbarElement element;
    std::unique_ptr<PresetList<Preset>> presetList;
};

struct FxFrame
{
    FxFrame (int toolbarParameters, bool withComponent = false, bool withPresets = false)
    {
        BriskoLook::getInstance(); // the look installs the kit when it is first made
        WidgetKit::install();
        frame = std::make_unique<OrboFrame>();
        product = new OneFxProduct (*frame, toolbarParameters, withComponent, withPresets);
    }

    MultiFxToolbar* makeToolbar()
    {
        MultiFxProduct::ToolbarContext context (*product);
        auto* found = static_cast<MultiFxProduct::ToolbarContext*> (&context)->getMultiFxProduct();
        return found != nullptr ? new MultiFxToolbar (*found, &context) : nullptr;
    }

    TestDataFolders folders;
    std::unique_ptr<OrboFrame> frame;
    OneFxProduct* product = nullptr;
};

/** The item cells the effect adds, in order. */
juce::Array<juce::Component*> effectCells (MultiFxToolbar& t)
{
    juce::Array<juce::Component*> cells{t.getDrySlider(), t.getWetSlider()};
    for (int i = 0; i < t.getNumToolbarSliders(); ++i)
        cells.add (t.getToolbarSlider (i));
    if (auto* c = t.getOptionalComponent())
        cells.add (c);
    return cells;
}
} // namespace

TEST (MultiFxToolbarTest, theEffectsSlidersFollowItsToolbarParametersAndAddTheirSlots)
{
    struct Case
    {
        int toolbarParameters;
        bool component;
        int slots;
    };

    for (auto c : {Case{0, false, 8}, Case{2, false, 10}, Case{2, true, 10}})
    {
        SCOPED_TRACE (juce::String (c.toolbarParameters) + (c.component ? " with component" : ""));
        FxFrame f (c.toolbarParameters, c.component);
        std::unique_ptr<MultiFxToolbar> toolbar (f.makeToolbar());
        auto& element = f.product->element;

        EXPECT_EQ (toolbar->getNumItemSlots(), c.slots);
        ASSERT_NE (toolbar->getDrySlider(), nullptr);
        ASSERT_NE (toolbar->getWetSlider(), nullptr);
        EXPECT_EQ (toolbar->getDrySlider()->getMainParameter(), &element.getDry());
        EXPECT_EQ (toolbar->getWetSlider()->getMainParameter(), &element.getWet());
        ASSERT_EQ (toolbar->getNumToolbarSliders(), c.toolbarParameters);
        for (int i = 0; i < c.toolbarParameters; ++i)
            EXPECT_EQ (toolbar->getToolbarSlider (i)->getMainParameter(), element.toolbar[i]) << "in order";
        EXPECT_EQ (toolbar->getOptionalComponent() != nullptr, c.component);
        EXPECT_EQ (toolbar->getProduct(), f.product);
    }
}

TEST (MultiFxToolbarTest, theCellsAreSquareInsideTheBarAndApartInOneRowAndInTwo)
{
    struct Case
    {
        int width;
        bool presets;
        int rows;
    };

    for (auto c : {Case{900, true, 1}, Case{480, true, 1}, Case{479, true, 2}, Case{300, true, 2},
                   Case{400, false, 1}})
    {
        SCOPED_TRACE (juce::String (c.width) + (c.presets ? " with presets" : ""));
        FxFrame f (2, true, c.presets);
        EditorHost host (*f.frame, c.width);
        auto& toolbar = static_cast<MultiFxToolbar&> (host.adopt (f.makeToolbar()));
        ASSERT_EQ (toolbar.getNumRows (c.width), c.rows);

        const int side = c.rows == 1 ? toolbar.getHeight() : toolbar.getHeight() / 2;
        const auto cells = effectCells (toolbar);
        const int firstX = c.rows == 1 && c.presets ? toolbar.getPresetBar()->getRight()
                                                    : toolbar.getSettingsButton().getRight();
        for (int i = 0; i < cells.size(); ++i)
            EXPECT_EQ (cells[i]->getBounds(), juce::Rectangle<int> (firstX + i * side, 0, side, side)) << i;

        EXPECT_TRUE (childrenOutsideParent (toolbar).isEmpty())
            << childrenOutsideParent (toolbar).joinIntoString (", ");
        EXPECT_TRUE (overlappingChildren (toolbar).isEmpty())
            << overlappingChildren (toolbar).joinIntoString (", ");
        EXPECT_EQ (toolbar.getHistoryBar().getX(), cells.getLast()->getRight())
            << "the history takes what remains";
    }
}

TEST (MultiFxToolbarTest, aDryOrWetComponentThatIsNoSliderIsFreed)
{
    struct Restore
    {
        ~Restore() { WidgetKit::install(); }
    } restore;

    FxFrame f (0);
    // A plain function is all the factory takes: the parameter to answer oddly goes through a static.
    static Parameter* oddOne = nullptr;
    oddOne = &f.product->element.getDry();
    Parameter::setComponentFactory ([] (Parameter& p) -> juce::Component* {
        if (&p == oddOne)
            return new juce::Label ("not a slider");
        return new ParameterSlider (0, &p, {}, false);
    });

    std::unique_ptr<MultiFxToolbar> toolbar (f.makeToolbar());
    EXPECT_EQ (toolbar->getDrySlider(), nullptr) << "dropped (and freed, which LSan checks)";
    EXPECT_NE (toolbar->getWetSlider(), nullptr);
    for (auto* child : toolbar->getChildren())
        EXPECT_EQ (dynamic_cast<juce::Label*> (child) != nullptr && child->getName() == "not a slider",
                   false);
}

TEST (MultiFxToolbarTest, theProductGoneLeavesTheToolbarHarmless)
{
    FxFrame f (2, true, true);
    MultiFxProduct::ToolbarContext context (*f.product);
    EditorHost host (*f.frame, 600);
    auto& toolbar = static_cast<MultiFxToolbar&> (host.adopt (new MultiFxToolbar (*f.product, &context)));

    paintAndClickAfter (toolbar, [&] { f.frame->setProduct (nullptr); });
    EXPECT_EQ (toolbar.getProduct(), nullptr);
    EXPECT_EQ (context.getMultiFxProduct(), nullptr) << "the context holds the product weakly";
    for (auto* cell : effectCells (toolbar))
        paintAndClickAfter (*cell, [] {});
}
