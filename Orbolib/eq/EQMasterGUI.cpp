/*
 * Stacks a grid, the analyser graphs and the EQ curves of the chosen references over one
 * rectangle. The analysers and the editors listen to the selections they depend on; their change
 * callbacks turn these into a list of references, compare it with the one shown last and rebuild
 * the children on a difference. The constructors call the same callbacks directly to build the
 * first content. The instance is held weakly, so callbacks and destructors test it before use.
 */
#include "EQMasterGUI.h"

#include "EQBandFills.h"
#include "EQBandGraph.h"
#include "EQBandGraphDotPane.h"
#include "EQScene.h"
#include "EQScenes.h"
#include "EQScenesChildren.h"

#include "Orbolib/analyser/GritComp.h"
#include "Orbolib/gui/BriskoLook.h"

namespace
{
/** The references to draw: the selection, or the instance's own while nothing at all is selected. */
juce::Array<void*> referencesToShow (EQScenes& i, juce::SelectedItemSet<ListItem*>& selection)
{
    juce::Array<void*> entries;
    for (auto* item : selection)
        entries.add (item);

    auto& references = i.getReferences();
    // The own reference stands in only when both this selection and the main one are empty. With a
    // reference selected but none chosen for curves, the result stays empty.
    if (entries.isEmpty() && references.getSelection().getNumSelected() == 0)
        entries.add (static_cast<ListItem*> (references.getOwnReference()));
    return entries;
}

EQScenesInstanceReference* asReference (void* entry)
{
    // The void pointer was made from a ListItem pointer, so it must go back to exactly that type
    // before the dynamic cast; any other static cast could miss a base class offset.
    return dynamic_cast<EQScenesInstanceReference*> (static_cast<ListItem*> (entry));
}
} // namespace

//==============================================================================
EQGraphicEditors::EQGraphicEditors (EQScenes* i)
    : instance (i)
{
    setComponentID ("EQGraph");
    if (i != nullptr)
    {
        i->getReferences().getCurveSelection().addChangeListener (this);
        // The main selection matters here too: referencesToShow reads it to decide whether the own
        // reference is drawn.
        i->getReferences().getSelection().addChangeListener (this);
    }
    changeListenerCallback (nullptr);
}

EQGraphicEditors::~EQGraphicEditors()
{
    if (auto* i = instance.get())
    {
        i->getReferences().getCurveSelection().removeChangeListener (this);
        i->getReferences().getSelection().removeChangeListener (this);
    }
}

void EQGraphicEditors::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* i = instance.get();
    if (i == nullptr)
        return;

    auto& references = i->getReferences();
    const auto entries = referencesToShow (*i, references.getCurveSelection());
    // The pane is tested as well so that the first call builds everything, even when the list is
    // as empty as the initial one.
    if (entries == shown && selectionPane != nullptr)
        return;

    shown = entries;
    curves.clear();
    // Walked from last to first: each added child lands in front of the earlier ones, so the first
    // entry's curve ends up on top. References without a target get no curve.
    for (int n = entries.size(); --n >= 0;)
        if (auto* r = asReference (entries.getUnchecked (n)))
            if (auto* target = r->getTarget())
                addAndMakeVisible (curves.add (new EQBandGraph (&target->getScene(), i)));

    // Reset first, so the old component is destroyed before its successor is constructed; a plain
    // assignment would do it the other way round. Fills and pane are made anew after the curves
    // and therefore lie above them.
    fills.reset();
    fills = std::make_unique<EQBandFills> (&references.getBandReader(), i);
    addAndMakeVisible (*fills);

    auto* edited = references.getEditedScenes();
    selectionPane.reset();
    selectionPane =
        std::make_unique<EQBandGraphDotPane> (edited != nullptr ? &edited->getScene() : nullptr, i);
    addAndMakeVisible (*selectionPane);

    // The new children have no bounds yet and this component's own size has not changed, so the
    // layout is run by hand.
    resized();
}

void EQGraphicEditors::resized()
{
    for (auto* c : curves)
        c->setBounds (getLocalBounds());
    if (fills != nullptr)
        fills->setBounds (getLocalBounds());
    if (selectionPane != nullptr)
        selectionPane->setBounds (getLocalBounds());
}

//==============================================================================
EQAnalysers::EQAnalysers (EQScenes* i)
    : instance (i)
{
    setComponentID ("Analyser");
    if (i != nullptr)
    {
        i->getReferences().addChangeListener (this);
        i->getReferences().getSelection().addChangeListener (this);
        i->getReferences().getAnalyserSelection().addChangeListener (this);
    }
    // Nested children are included, so a release over one of the graphs also reaches mouseUp here.
    addMouseListener (this, true);
    changeListenerCallback (nullptr);
}

EQAnalysers::~EQAnalysers()
{
    removeMouseListener (this);
    if (auto* i = instance.get())
    {
        i->getReferences().removeChangeListener (this);
        i->getReferences().getSelection().removeChangeListener (this);
        i->getReferences().getAnalyserSelection().removeChangeListener (this);
    }
}

void EQAnalysers::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* i = instance.get();
    if (i == nullptr)
        return;

    const auto entries = referencesToShow (*i, i->getReferences().getAnalyserSelection());
    // While no graph exists, an unchanged list is still worked through again, so a reference that
    // gave no graph before is asked once more.
    if (entries == shown && !graphs.isEmpty())
        return;

    shown = entries;
    graphs.clear();
    // Entries that give no component are skipped; the array owns the others, and the clear above
    // deletes them.
    for (int n = entries.size(); --n >= 0;)
        if (auto* r = asReference (entries.getUnchecked (n)))
            if (auto* graph = r->createReferenceGUI())
                addAndMakeVisible (graphs.add (graph));

    resized();
}

void EQAnalysers::resized()
{
    for (auto* c : graphs)
        c->setBounds (getLocalBounds());
}

void EQAnalysers::mouseUp (const juce::MouseEvent&)
{
    if (auto* i = instance.get())
        i->getTaps().getSettings().getAnalyserSettings().requestPeakReset();
}

//==============================================================================
EQMasterGUI::ScenePane::ScenePane (EQScene* s)
    : scene (s)
{
    // The scene's changes are sent on as this pane's own change message, so a listener needs to
    // know only the pane.
    if (s != nullptr)
        s->addScaleListener (this);
}

EQMasterGUI::ScenePane::~ScenePane()
{
    if (auto* s = scene.get())
        s->removeScaleListener (this);
}

double EQMasterGUI::ScenePane::getMaxFrequency() const
{
    // With the scene gone, the maximum frequency and the gain range read 0 and the frequency ratio
    // reads 1.
    return scene != nullptr ? EQScene::maxFrequency : 0.0;
}

double EQMasterGUI::ScenePane::getGainRange() const
{
    auto* s = scene.get();
    return s != nullptr ? s->getGainRange() : 0.0;
}

double EQMasterGUI::ScenePane::getFrequencyRatio() const
{
    auto* s = scene.get();
    return s != nullptr ? s->getFrequencyRatio() : 1.0;
}

EQMasterGUI::EQMasterGUI (EQScenes* i)
    : instance (i)
    , pane (std::make_unique<ScenePane> (i != nullptr ? &i->getScene() : nullptr))
{
    grid = std::make_unique<GritComp> (pane.get());
    analysers = std::make_unique<EQAnalysers> (i);
    editors = std::make_unique<EQGraphicEditors> (i);
    // Added from back to front: the grid lies under the analysers, and the editors are on top.
    addAndMakeVisible (*grid);
    addAndMakeVisible (*analysers);
    addAndMakeVisible (*editors);

    if (i != nullptr)
    {
        i->getGridContrast().addChangeListener (this);
        i->getReferences().getSelection().addChangeListener (this);
    }
    changeListenerCallback (nullptr);
}

EQMasterGUI::~EQMasterGUI()
{
    if (auto* i = instance.get())
    {
        i->getGridContrast().removeChangeListener (this);
        i->getReferences().getSelection().removeChangeListener (this);
    }
    // Torn down from the top layer to the bottom, the grid while the pane it was given as a raw
    // pointer still exists.
    editors.reset();
    analysers.reset();
    grid.reset();
}

void EQMasterGUI::resized()
{
    for (auto* c :
         {static_cast<juce::Component*> (grid.get()), static_cast<juce::Component*> (analysers.get()),
          static_cast<juce::Component*> (editors.get())})
        c->setBounds (getLocalBounds());
}

void EQMasterGUI::paint (juce::Graphics& g)
{
    g.fillAll (BriskoLook::getInstance()->darkColour);
}

void EQMasterGUI::paintOverChildren (juce::Graphics& g)
{
    auto* i = instance.get();
    if (i == nullptr || i->getReferences().getSelection().getNumSelected() == 0)
        return;

    if (auto* edited = i->getReferences().getEditedScenes())
    {
        g.setColour (edited->getColour().withAlpha (0.2f));
        // The 20 wide line is centred on the component's edge, so about 10 of it shows inside and
        // the outer half is clipped away.
        g.drawRoundedRectangle (getLocalBounds().toFloat(), 10.0f, 20.0f);
    }
}

void EQMasterGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (auto* i = instance.get())
        grid->setContrast (i->getGridContrast().getValue());
    // A selection change needs this too, because the frame drawn in paintOverChildren depends on
    // it.
    repaint();
}
