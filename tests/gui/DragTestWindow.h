#pragma once

#include "GestureHelpers.h"
#include "PaintHelpers.h"
#include "TestHelpers.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/core/VirtualDragAndDropTarget.h"
#include "Orbolib/gui/AudioDragAndDropContainer.h"
#include "Orbolib/gui/TallmarkDragAndDropTarget.h"
#include "Orbolib/gui/TallmarkTreeItemDragAndDropComponent.h"

#include <functional>

/** A panel that leads its children to a history of its own. */
class HistoryPanel : public juce::Component, public HistorySource
{
public:
    OrboHistory* getHistory() override { return &history; }
    OrboHistory history;
};

/** A row that starts an internal drag as an item row does: on every drag event it refills the
    payload and asks it to start. */
class DragSourceRow : public juce::Component
{
public:
    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (e.getDistanceFromDragStart() == 0)
            return;

        auto* payload = TallmarkTreeItemDragAndDropComponent::beginNewDrag();
        payload->setHistory (findHistory (this));
        if (fill)
            fill (*payload);
        payload->setDragModifiers (e.mods);
        if (starter ? starter (*payload) : payload->startDrag (this))
            ++dragsStarted;
    }

    std::function<void (TallmarkTreeItemDragAndDropComponent&)> fill;

    /** Starts the drag instead of the row (a drag whose source is another component). */
    std::function<bool (TallmarkTreeItemDragAndDropComponent&)> starter;
    int dragsStarted = 0;
};

/** A drop target that forwards interest and drops to a model object, as item rows and lists do,
    and records what reached it; it paints nothing but its zones. */
class ForwardingDropTarget : public juce::Component, public TallmarkDragAndDropTarget
{
public:
    explicit ForwardingDropTarget (VirtualDragAndDropTarget* forwardTo = nullptr)
        : TallmarkDragAndDropTarget (static_cast<juce::Component&> (*this))
        , model (forwardTo)
    {
    }

    bool canAcceptPayload (TallmarkTreeItemDragAndDropComponent& payload) override
    {
        ++interestTests;
        return model != nullptr ? model->isInterestedInDrag (&payload) : accepts;
    }

    void payloadDropped (int x, int y, TallmarkTreeItemDragAndDropComponent& payload) override
    {
        ++drops;
        dropPosition = {x, y};
        droppedFiles = payload.getFiles();
        droppedHistory = payload.getHistory();
        droppedModifiers = payload.getDragModifiers();
        if (model != nullptr)
            model->itemDropped (x, y, &payload);
        TallmarkDragAndDropTarget::payloadDropped (x, y, payload);
    }

    void paintOverChildren (juce::Graphics& g) override { paintDropZones (g); }

    VirtualDragAndDropTarget* model;
    bool accepts = true;
    int interestTests = 0;
    int drops = 0;
    juce::Point<int> dropPosition;
    juce::StringArray droppedFiles;
    OrboHistory* droppedHistory = nullptr;
    juce::ModifierKeys droppedModifiers;
};

/** The editor's drag container as a window of its own on the Xvfb desktop. */
class DragTestWindow : public juce::Component, public AudioDragAndDropContainer
{
public:
    DragTestWindow()
    {
        setBounds (60, 60, 400, 300);
        addToDesktop (0);
        setVisible (true);
    }

    ~DragTestWindow() override
    {
        // A drag left running would outlive the window in JUCE's list of drags.
        removeFromDesktop();
    }

    /** Ends what JUCE still runs of a drag (the image's fade-out, the running check). */
    void finishDrags()
    {
        pumpUntil ([this] { return !isDragAndDropActive(); }, 3000);
    }
};
