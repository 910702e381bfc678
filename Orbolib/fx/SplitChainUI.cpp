/*
 * Builds an element tile around two chain rows and keeps its height in step with theirs. The
 * constructor creates the rows before it registers as their listener. From then on a row that
 * changes size arrives in componentMovedOrResized, which calls fitHeight, and getWantedHeight
 * supplies the sum of both rows and the base tile. A non-null rowB is the sign, shared by the
 * layout methods, that both rows exist.
 */
#include "SplitChainUI.h"
#include "MultiFxChainUI.h"
#include "SplitChain.h"

#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/ContextModulationConnectionsListGUI.h"
#include "Orbolib/gui/ToolbarSlider.h"

SplitChainUI::SplitChainUI (SplitChain& s)
    : MultiFXChainElemtGUI (s)
    , split (&s)
{
    rowA = std::make_unique<MultiFxChainUI> (s.getBranchA());
    rowB = std::make_unique<MultiFxChainUI> (s.getBranchB());
    rowA->setMaxHeight (-1);
    rowB->setMaxHeight (-1);
    rowA->getTitleButton().setButtonText ("A");
    rowB->getTitleButton().setButtonText ("B");

    modeSlider = std::make_unique<ToolbarSlider> (0, &s.getType(), juce::String(), false);

    addAndMakeVisible (*modeSlider);
    addAndMakeVisible (*rowA);
    addAndMakeVisible (*rowB);

    soloA = std::make_unique<SoloButton> (static_cast<MuteSoloItem*> (&s.getBranchA()));
    soloB = std::make_unique<SoloButton> (static_cast<MuteSoloItem*> (&s.getBranchB()));
    soloA->setButtonText ("A");
    soloA->setIcon ("A");
    soloB->setButtonText ("B");
    soloB->setIcon ("B");
    for (auto* b : {soloA.get(), soloB.get()})
    {
        addAndMakeVisible (*b);
        b->addListener (this);
    }

    // The rows' events stay theirs: the tile neither selects, drags nor opens its menu for them.
    ignoreChildMouseEvents (*rowA);
    ignoreChildMouseEvents (*rowB);

    rowA->addComponentListener (this);
    rowB->addComponentListener (this);
    fitHeight();
}

SplitChainUI::~SplitChainUI()
{
    // The listeners come off first, so that deleting the buttons and rows cannot call back into a
    // tile that is being taken apart.
    rowA->removeComponentListener (this);
    rowB->removeComponentListener (this);
    soloA->removeListener (this);
    soloB->removeListener (this);

    soloB.reset();
    soloA.reset();
    modeSlider.reset();
    rowB.reset();
    rowA.reset();
}

// Null once the split has been deleted, because the reference is weak.
SplitChain* SplitChainUI::getSplit() const
{
    return split.get();
}

//==============================================================================
void SplitChainUI::resized()
{
    MultiFXChainElemtGUI::resized();
    if (rowB == nullptr)
        return; // still being built

    const int c = BriskoLook::getInstance()->rowHeight;
    const int w = getWidth();

    // With c = 20 and a width of 400, the buttons start at 300 and 320 and the slider at 340. That
    // leaves two cells free at the right edge.
    soloA->setBounds (w - 5 * c, 0, c, c);
    soloB->setBounds (w - 4 * c, 0, c, c);
    modeSlider->setBounds (w - 3 * c, 0, c, c);

    // In the same example the rows span 20 to 360; the limit stops a very narrow tile from giving
    // a negative width.
    const int rowWidth = juce::jmax (0, w - 3 * c);
    // Each row keeps the height it already has. A is placed first because B hangs from its bottom
    // edge.
    rowA->setBounds (c, getConnectionList().getBottom(), rowWidth, rowA->getHeight());
    rowB->setBounds (c, rowA->getBottom(), rowWidth, rowB->getHeight());
}

int SplitChainUI::getWantedHeight()
{
    if (rowB == nullptr)
        return MultiFXChainElemtGUI::getWantedHeight(); // still being built

    return rowA->getHeight() + rowB->getHeight() + MultiFXChainElemtGUI::getWantedHeight();
}

void SplitChainUI::componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized)
{
    if (rowB != nullptr && (&component == rowA.get() || &component == rowB.get()))
    {
        // A move alone leaves the sum of heights unchanged, so only a resize needs a new fit.
        if (wasResized)
            fitHeight();
        return;
    }

    MultiFXChainElemtGUI::componentMovedOrResized (component, wasMoved, wasResized);
}

void SplitChainUI::buttonClicked (juce::Button* button)
{
    // The solo button has already toggled its branch through its own handler.
    if (button == soloA.get() || button == soloB.get())
        resized();
    else
        MultiFXChainElemtGUI::buttonClicked (button);
}
