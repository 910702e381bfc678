/*
 * Builds the instrument's child views and lays them out around a fixed-width pad editor. Change
 * messages from the instrument switch the grid view on or off and trigger a new layout, which
 * resized derives from the visibility of the grid and the bus row.
 */
#include "instrument/MultiSamplerEditor.h"
#include "instrument/PadGridGUI.h"
#include "instrument/SamplerInstrument.h"
#include "instrument/VornPadGrid.h"

#include "Orbolib/frame/OrboFrame.h"
#include "Orbolib/fx/BusList.h"
#include "Orbolib/gui/AudioItemListComp.h"
#include "Orbolib/gui/AudioItemListEditorComp.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/ContextEditor.h"

namespace
{
constexpr int padEditorWidth = 420;
constexpr int contextHeight = 180;
constexpr int busRowHeight = 200;
} // namespace

MultiSamplerEditor::MultiSamplerEditor (SamplerInstrument& i)
    : LayoutSlots (i.getFrame(), *this)
    , instrument (&i)
{
    busRow = std::make_unique<AudioItemListComp> (i.getBusList(), false, true, true);
    addAndMakeVisible (*busRow);

    padEditor = std::make_unique<AudioItemListEditorComp> (&i.getPadGrid(), true, true);
    addAndMakeVisible (*padEditor);

    padGridView = std::make_unique<PadGridGUI> (i.getPadGrid());
    addAndMakeVisible (*padGridView);

    // Without a manager there is no context editor, and resized leaves its area empty.
    if (auto* manager = i.getContextEditorManager())
    {
        contextEditor = std::make_unique<ContextEditor> (*manager);
        addAndMakeVisible (*contextEditor);
    }

    static_cast<juce::ChangeBroadcaster&> (i).addChangeListener (this);
    busRow->getAddButton().setButtonText ("+ bus");
    busRow->setHorizontal (true);
    busRow->toFront (false);
    padEditor->toFront (false);
    setOpaque (true);

    // Called once by hand, after all children exist, so visibility and layout match the pad mode
    // before any message arrives.
    changeListenerCallback (&i);
}

MultiSamplerEditor::~MultiSamplerEditor()
{
    if (auto* i = instrument.get())
        static_cast<juce::ChangeBroadcaster*> (i)->removeChangeListener (this);
}

void MultiSamplerEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* i = instrument.get();
    if (i == nullptr || source != static_cast<juce::ChangeBroadcaster*> (i))
        return;

    padGridView->setVisible (i->getPadMode() != 0);
    // The editor's own size has not changed, so the layout must be asked for explicitly.
    resized();
}

void MultiSamplerEditor::paint (juce::Graphics& g)
{
    g.fillAll (BriskoLook::getInstance()->baseColour.withMultipliedBrightness (0.5f));
}

void MultiSamplerEditor::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int r = BriskoLook::getInstance()->rowHeight;

    // Narrower than the pad editor, the left column gets a negative width: no area at all.
    if (contextEditor != nullptr)
        contextEditor->setBounds (0, r, w - padEditorWidth, contextHeight);

    // At height 800 the upper area ends at 600; with the bus row hidden it takes all 800 and the
    // row's bounds fall below the edge.
    const int b = busRow->isVisible() ? h - busRowHeight : h;

    int x = 0;
    if (padGridView->isVisible())
    {
        padGridView->setBounds (0, r + contextHeight, w - padEditorWidth, b - (r + contextHeight));
        // Read back from the component because JUCE raises a negative width to 0: at width 1000
        // the pad editor starts at 580, at width 400 it starts at 0.
        x = padGridView->getWidth();
    }

    padEditor->setBounds (x, 0, padEditorWidth, b);
    busRow->setBounds (0, b, w, busRowHeight);
}
