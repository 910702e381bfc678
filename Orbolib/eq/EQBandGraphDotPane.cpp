/*
 * Keeps one handle per band of the instance's band reader and turns mouse gestures on the empty
 * graph into lasso selection, deselection or a new band. A change message first compares the
 * handles with the reader: a match refreshes them in place, a mismatch rebuilds them all. Mouse
 * events arrive through the add area, which fills the pane, and are converted to pane coordinates
 * before use. The lasso and a plain click both work on the reader's selection.
 */
#include "EQBandGraphDotPane.h"

#include "EQInstanceEdit.h"
#include "EQScene.h"
#include "EQScenes.h"
#include "EQScenesChildren.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/fx/BiquadPeakEQCoeffs.h"

std::function<int (juce::PopupMenu&)> EQBandGraphDotPane::menuHook;

EQBandGraphDotPane::EQBandGraphDotPane (EQScene* s, EQScenes* i)
    : scene (s)
    , instance (i != nullptr ? i : (s != nullptr ? s->getOwner() : nullptr))
{
    setBufferedToImage (true);

    addArea = std::make_unique<EQAddAreaPane> (s, i);
    addAndMakeVisible (*addArea);
    // The add area covers the pane and would take its clicks, so the pane listens to it and its
    // children.
    addArea->addMouseListener (this, true);

    lasso.setInterceptsMouseClicks (false, false);
    addChildComponent (lasso);

    if (s != nullptr)
        s->addChangeListener (this);
    if (auto* reader = getReader())
        reader->addChangeListener (this);

    // Builds the first handles, since an empty handle list doesn't match a reader that has bands.
    changeListenerCallback (nullptr);
}

EQBandGraphDotPane::~EQBandGraphDotPane()
{
    if (auto* s = scene.get())
        s->removeChangeListener (this);
    if (auto* reader = getReader())
        reader->removeChangeListener (this);

    addArea.reset();
    // Removes from the back, so no remaining handle changes its index.
    for (int i = handles.size(); --i >= 0;)
        handles.remove (i);
}

ListReadInterface* EQBandGraphDotPane::getReader() const
{
    if (auto* i = instance.get())
        return &i->getReferences().getBandReader();
    return nullptr;
}

juce::PopupMenu EQBandGraphDotPane::buildAddMenu()
{
    return BiquadPeakEQCoeffs::buildBandTypeMenu();
}

//==============================================================================
bool EQBandGraphDotPane::handlesMatchReader() const
{
    auto* reader = getReader();
    const int n = reader != nullptr ? reader->size() : 0;
    if (handles.size() != n)
        return false;

    // Handles run opposite to the reader: with three bands, handle 0 belongs to item 2 and handle
    // 2 to item 0. A pure reordering therefore also counts as a mismatch.
    for (int k = 0; k < n; ++k)
    {
        if (handles[k]->getBand() != dynamic_cast<EQSceneBand*> (reader->getItem (n - 1 - k)))
            return false;
    }
    return true;
}

void EQBandGraphDotPane::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Other messages (the legacy audition changes the scene gain mid-drag) keep the handles, and
    // with them the running gesture.
    if (handlesMatchReader())
    {
        for (auto* h : handles)
            h->changeListenerCallback (nullptr);
        return;
    }

    rebuildHandles();
}

void EQBandGraphDotPane::rebuildHandles()
{
    for (int i = handles.size(); --i >= 0;)
        handles.remove (i);

    if (auto* reader = getReader())
    {
        // Walking backwards while bringing each handle to the front leaves the first band's handle
        // on top.
        for (int i = reader->size(); --i >= 0;)
        {
            auto* band = dynamic_cast<EQSceneBand*> (reader->getItem (i));
            auto* handle = new EQBandGUIGraphic (band, this, instance.get());
            addAndMakeVisible (handle);
            handle->toFront (false);
            handle->changeListenerCallback (nullptr);
            handles.add (handle);
        }
    }

    // The new handles were put in front, so the lasso has to be raised above them again.
    lasso.toFront (false);
    repaint();
}

void EQBandGraphDotPane::resized()
{
    addArea->setBounds (getLocalBounds());
}

//==============================================================================
void EQBandGraphDotPane::mouseDown (const juce::MouseEvent& e)
{
    lasso.beginLasso (e.getEventRelativeTo (this), this);
}

void EQBandGraphDotPane::mouseDrag (const juce::MouseEvent& e)
{
    lasso.dragLasso (e.getEventRelativeTo (this));
}

void EQBandGraphDotPane::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo (this);
    // True only when the pointer is released exactly where it was pressed.
    const bool click = p.getDistanceFromDragStart() == 0;

    if (click && e.mods.isPopupMenu())
    {
        // The lasso begun in mouseDown() ends before the menu opens, because the pane may be gone
        // afterwards. This branch returns early, so a popup click leaves the band selection as it
        // is.
        lasso.endLasso();
        auto menu = buildAddMenu();
        const juce::Component::SafePointer<EQBandGraphDotPane> alive (this);
        const int result = menuHook ? menuHook (menu) : menu.show();
        // The graph replaces its pane when the curve selection changes, also during the menu.
        if (alive != nullptr)
            applyAddMenu (result, p.getPosition());
        return;
    }

    if (click)
    {
        auto& selection = getLassoSelection();
        if (selection.getNumSelected() > 0)
            selection.deselectAll();
        if (auto* i = instance.get())
            i->getTaps().getSettings().getAnalyserSettings().requestPeakReset();
    }

    lasso.endLasso();
}

void EQBandGraphDotPane::applyAddMenu (int result, juce::Point<int> point)
{
    const int type = BiquadPeakEQCoeffs::bandTypeFromMenuResult (result);
    auto* own = instance.get();
    auto* edited = own != nullptr ? own->getReferences().getEditedScenes() : nullptr;
    // Both sizes must be positive because they divide the point below.
    if (type < 0 || edited == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;

    auto& target = edited->getScene();
    // The point becomes a fraction of the pane: x = 150 in a width of 600 gives 0.25.
    const float gx = (float)point.x / (float)getWidth();
    const float gy = (float)point.y / (float)getHeight();
    const double gain = target.positionToFrequencyAndGain (gx, gy).second;
    const double frequency = target.positionToFrequency ((double)point.x / getWidth());

    // The transaction begins before the edit, so that the history records the added band under
    // this name.
    auto* history = beginTransaction ("add band", this);
    // The type is chosen: addBand opens no menu of its own inside the lock.
    performInstanceEdit (edited, own, this, [&] { target.addBand (history, type, frequency, gain, false); });
}

//==============================================================================
void EQBandGraphDotPane::findLassoItemsInArea (juce::Array<ListItem*>& results,
                                               const juce::Rectangle<int>& area)
{
    for (int i = handles.size(); --i >= 0;)
    {
        auto* h = handles[i];
        auto* band = h->getBand();
        if (band == nullptr)
            continue;

        // A handle counts once the 4 px square at its middle lies wholly inside the lasso. For a
        // handle at x = 100 and 30 px wide, the square spans 113 to 117, so touching its rim
        // selects nothing.
        const int cx = h->getX() + (h->getWidth() - 4) / 2;
        const int cy = h->getY() + (h->getHeight() - 4) / 2;
        if (cx >= area.getX() && cy >= area.getY() && cx + 4 <= area.getRight() && cy + 4 <= area.getBottom())
            results.add (band);
    }
}

juce::SelectedItemSet<ListItem*>& EQBandGraphDotPane::getLassoSelection()
{
    if (auto* reader = getReader())
        return reader->getSelection();
    // The lasso needs a reference even when the instance is gone; this member gives it a selection
    // tied to no reader.
    return emptySelection;
}
