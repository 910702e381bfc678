/*
 * Builds the main view as three columns and keeps the browser and the busses in step with the
 * product's visibility flags. The constructor creates the panels, adds them as rows and reads the
 * flags once; change messages and parentHierarchyChanged() read them again later. The panels are
 * remembered through SafePointers and the product through a weak reference, so a deleted one reads
 * as null.
 */
#include "product/Vorn3ColLayout.h"
#include "product/VornStandalone.h"

#include "instrument/PadGridGUI.h"
#include "instrument/VornPadGrid.h"

#include "Orbolib/frame/OrboFrame.h"
#include "Orbolib/fx/BusList.h"
#include "Orbolib/gui/AudioItemListEditorComp.h"
#include "Orbolib/gui/ContextEditor.h"
#include "Orbolib/gui/ListAndEditor.h"
#include "Orbolib/gui/ListCompViewPort.h"
#include "Orbolib/tagger/SortelleGUI.h"

namespace
{
// Negative sizes are shares of the parent, positive ones absolute: these limits let a row take
// from 20% to 80%.
constexpr double proportionMin = -0.2;
constexpr double proportionMax = -0.8;
} // namespace

Vorn3ColLayout::Vorn3ColLayout (VornStandalone& p)
    // Fills what the editor gives it: sized to its rows it would leave the rest of the editor
    // empty, also the width of a hidden browser.
    : SimpleStrecher (false, false)
{
    setComponentID ("MainLayout");
    product = &p;
    p.addChangeListener (this);

    // Must exist before the first resized(), which dereferences it unchecked.
    border = std::make_unique<juce::ResizableBorderComponent> (this, nullptr);
    addChildComponent (*border);
    border->setAlwaysOnTop (true);

    auto& instrument = p.getInstrument();
    auto* frame = p.getFrame();

    // A preview product has no browser: its column stays empty.
    juce::Component* browserPanel = nullptr;
    if (auto* model = p.getSortelle())
    {
        auto* panel = new SortelleGUI (*model);
        panel->getResizeBorder().setVisible (false);
        browserWidth = panel->getMinimumWidth();
        browserPanel = panel;
    }
    else
        browserPanel = new juce::Component();
    browser = browserPanel;

    auto* grid = new PadGridGUI (instrument.getPadGrid());
    padGridView = grid;

    auto* bussesView = new ListAndEditor (*instrument.getBusList(), false);
    bussesView->setLayoutId ("Busses");
    busses = bussesView;

    // Without a frame an empty component takes the row, so the middle column has two rows either
    // way.
    juce::Component* context = frame != nullptr ? static_cast<juce::Component*> (new ContextEditor (frame->getContextEditorManager()))
                                                : new juce::Component();
    contextEditor = context;

    auto* editor = new AudioItemListEditorComp (&instrument.getPadGrid(), false, false);
    padEditor = editor;

    auto* middleColumn = new SimpleStrecher (true, false);
    middleColumn->setComponentID ("MiddleBar");
    middleColumn->addRow (context, false, true, proportionMin, proportionMax, -0.2);
    middleColumn->addRow (grid, false, true, proportionMin, proportionMax, -0.8);
    middle = middleColumn;

    auto* rightColumn = new SimpleStrecher (true, false);
    rightColumn->setComponentID ("RightBar");
    rightColumn->addRow (editor, false, true, proportionMin, proportionMax, -0.66);
    rightColumn->addRow (bussesView, false, true, proportionMin, proportionMax, -0.33);
    right = rightColumn;

    // Equal minimum, maximum and preferred sizes fix the browser column. A minimum width of 300
    // asks for 300, 600 and 450; without a browser all three are 0.
    const auto w = (double)browserWidth;
    addRow (browserPanel, false, true, w, w, w);
    addRow (middleColumn, false, true, proportionMin, proportionMax, 2.0 * w);
    addRow (rightColumn, false, true, proportionMin, proportionMax, 1.5 * w);

    // Flags set before this listener was added would otherwise go unseen until the next change
    // message. Browser and busses must be assigned by now.
    changeListenerCallback (&p);
}

Vorn3ColLayout::~Vorn3ColLayout()
{
    // A living product must drop this listener before the pointer dangles; a destroyed one reads
    // as null here.
    if (auto* p = product.get())
        p->removeChangeListener (this);

    border.reset();
    product = nullptr;
}

// Defined here because the SafePointer's cast needs the complete type, which the header only
// forward declares.
ListAndEditor* Vorn3ColLayout::getBusses() const
{
    return busses.getComponent();
}

VornStandalone* Vorn3ColLayout::getProduct() const
{
    return product.get();
}

void Vorn3ColLayout::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* p = product.get();
    if (p == nullptr)
        return;

    if (auto* b = browser.getComponent())
        b->setVisible (p->isBrowserVisible());

    if (auto* b = busses.getComponent())
        b->setVisible (p->isMixerVisible());
}

void Vorn3ColLayout::parentHierarchyChanged()
{
    SimpleStrecher::parentHierarchyChanged();

    // A preset's layout may have been saved with other columns shown. The right column would
    // restore its rows after this one: it does so now (only once), so that the flags win there too.
    if (auto* column = right.getComponent())
        column->parentHierarchyChanged();

    // The source is never read, so null will do.
    changeListenerCallback (nullptr);
}

void Vorn3ColLayout::resized()
{
    SimpleStrecher::resized();
    border->setBounds (getLocalBounds());
}
