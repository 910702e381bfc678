#pragma once

#include "EQAddAreaPane.h"
#include "EQBandGUIGraphic.h"

#include "Orbolib/core/ListItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class EQScene;
class EQScenes;
class ListReadInterface;

/**
    The top layer of the EQ graph: one handle per edited band over the add area, and a lasso.
    On the empty graph a drag selects bands with the lasso, a click clears the band selection and
    restarts the analyser's peak hold, and a popup click adds a band of a chosen type at the
    point. Handles are rebuilt only when the edited bands change (added, removed or moved), so a
    gesture survives every other message. Message thread only.
*/
class EQBandGraphDotPane : public juce::ChangeListener,
                           public juce::Component,
                           public juce::LassoSource<ListItem*>
{
public:
    /** A null instance means the scene's own. */
    EQBandGraphDotPane (EQScene* scene, EQScenes* instance);
    ~EQBandGraphDotPane() override;

    /** The handles in order: index 0 is the last edited band's. */
    const juce::OwnedArray<EQBandGUIGraphic>& getHandles() const { return handles; }

    EQAddAreaPane& getAddArea() { return *addArea; }

    /** The band-type menu of a popup click (ids 1 + type option index). */
    static juce::PopupMenu buildAddMenu();

    /** "add band": a band of the result's type at the point of the pane; 0 adds nothing. */
    void applyAddMenu (int result, juce::Point<int> point);

    /** Where the add menu goes instead of the screen while set (tests answer it). */
    static std::function<int (juce::PopupMenu&)> menuHook;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    void findLassoItemsInArea (juce::Array<ListItem*>& results, const juce::Rectangle<int>& area) override;
    juce::SelectedItemSet<ListItem*>& getLassoSelection() override;

private:
    ListReadInterface* getReader() const;
    bool handlesMatchReader() const;
    void rebuildHandles();

    juce::LassoComponent<ListItem*> lasso;
    std::unique_ptr<EQAddAreaPane> addArea;
    juce::OwnedArray<EQBandGUIGraphic> handles;
    juce::WeakReference<EQScene> scene;
    juce::WeakReference<EQScenes> instance;
    juce::SelectedItemSet<ListItem*> emptySelection;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQBandGraphDotPane)
};
