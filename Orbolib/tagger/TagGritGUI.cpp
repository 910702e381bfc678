/*
 * Turns a change message of the grid model into a fresh set of columns. The constructor registers
 * as listener, then calls the callback itself so that the columns exist at once; resized() shares
 * the width among them.
 */
#include "TagGritGUI.h"
#include "TagGrit.h"
#include "TagListGUI.h"

#include "Orbolib/gui/BriskoLook.h"

TagGritGUI::TagGritGUI (TagGrit& model)
    : grid (&model)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    model.addChangeListener (this);
    changeListenerCallback (&model);
}

TagGritGUI::~TagGritGUI()
{
    if (auto* g = grid.get())
        g->removeChangeListener (this);
}

void TagGritGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* g = grid.get();
    if (g == nullptr)
        return;

    columns.clear();

    for (auto* list : g->getTagLists())
        addAndMakeVisible (columns.add (new TagListGUI (*list)));

    setSize (getWidth(), BriskoLook::getInstance()->rowHeight * g->getRows());
    // setSize() calls resized() only when the size changes, but new columns need bounds even at
    // the old size.
    resized();
}

void TagGritGUI::resized()
{
    if (grid == nullptr || columns.isEmpty())
        return;

    // Whole pixels: width 100 with 3 columns gives 33 each and leaves 1 at the right.
    const int columnWidth = getWidth() / columns.size();
    for (int i = 0; i < columns.size(); ++i)
        columns.getUnchecked (i)->setBounds (i * columnWidth, 0, columnWidth, getHeight());
}

void TagGritGUI::paintOverChildren (juce::Graphics& g)
{
    BriskoLook::drawBevelBox (g, BriskoLook::getInstance()->baseColour, 0.0f, 0.0f, (float)getWidth(),
                              (float)getHeight(), 10.0f);
}
