#pragma once

#include "EQEditorTestHelpers.h"

#include "Orbolib/eq/EQBandGUIGraphic.h"
#include "Orbolib/eq/EQBandGraphDotPane.h"

#include <memory>

namespace eqhandles
{
using namespace eqeditor;

/** The own instance's selection pane, 600 x 400, in the editor panel on the desktop. */
struct PaneSetup : public EditorSetup
{
    PaneSetup() { makePane (own); }

    ~PaneSetup() { pane.reset(); }

    void makePane (EQScenes* editorInstance)
    {
        pane.reset();
        pane = std::make_unique<EQBandGraphDotPane> (&editorInstance->getScene(), editorInstance);
        panel.addAndMakeVisible (*pane);
        pane->setBounds (0, 0, 600, 400);
        pumpMessages (10);
    }

    /** A static band of the instance at the normalised frequency and gain. */
    EQSceneBand& bandAt (double x, double gain, EQScenes* instance = nullptr)
    {
        auto& b = band (instance != nullptr ? *instance : *own, 1000.0, gain);
        b.getFrequency().setValue (x);
        pumpMessages (10);
        return b;
    }

    EQBandGUIGraphic* handleOf (EQSceneBand& b) const
    {
        for (auto* h : pane->getHandles())
            if (h->getBand() == &b)
                return h;
        return nullptr;
    }

    /** The handle's centre in the pane. */
    juce::Point<int> centreOf (EQSceneBand& b) const { return handleOf (b)->getBounds().getCentre(); }

    juce::SelectedItemSet<ListItem*>& selection()
    {
        return own->getReferences().getBandReader().getSelection();
    }

    void select (std::initializer_list<EQSceneBand*> bands)
    {
        selection().deselectAll();
        for (auto* b : bands)
            selection().addToSelection (b);
        pumpMessages (5);
    }

    std::unique_ptr<EQBandGraphDotPane> pane;
};
} // namespace eqhandles
