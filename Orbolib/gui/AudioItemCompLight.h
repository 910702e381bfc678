#pragma once

#include "IconButton.h"
#include "Orbolib/core/NamableObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

class List;
class ListItem;
class ListReadInterface;

/**
    The plain row of one list item: its name and a delete button, with selection by mouse
    (Shift adds a range, Ctrl toggles at mouse-up) and by the arrow keys. It holds the model only
    weakly: once the item is gone it draws nothing and ignores clicks and keys.
*/
class AudioItemCompLight : public juce::Component, public juce::ChangeListener, public juce::Button::Listener
{
public:
    explicit AudioItemCompLight (ListItem& item);
    ~AudioItemCompLight() override;

    ListItem* getListItem() const { return item.get(); }

    /** The list the item was in when the row was made, or null. */
    List* getListAtConstruction() const;

    /** The reader of the ListComp or item editor the row sits in, or null. */
    ListReadInterface* getReader() const;

    /** Makes the reader the row's explicit reader and follows its selection. */
    void setReader (ListReadInterface* reader);

    /** The explicit reader's selection, else that of the item's list now, else that of the list
        at construction, else a shared empty set. */
    juce::SelectedItemSet<ListItem*>& getSelection() const;

    /** Makes the item the last selected one: deselects it when selected, then adds it by the
        modifiers (Shift adds, Ctrl toggles, otherwise only it). */
    virtual void selectItem (ListItem* itemToSelect, juce::ModifierKeys modifiers);

    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void parentHierarchyChanged() override;

    NamableObjectLabel& getNameLabel() { return nameLabel; }
    IconButton& getDeleteButton() { return deleteButton; }

protected:
    /** Moves the item into the trash under the processing lock, when it may be removed. */
    virtual void deleteClicked();

    /** Once the item is gone the row shows nothing, its children included; true then. */
    bool hideChildrenIfItemGone();

    /** Whether the mouse went down on a ParameterSlider inside the row. */
    bool startedOnSlider (const juce::MouseEvent& e) const;

    /** Whether the event comes from a child whose clicks the row also handles (the label, a
        slider); buttons and the children left to themselves keep their clicks. */
    bool isForwardedChildEvent (const juce::MouseEvent& e) const;

    /** Leaves every mouse event inside the child (a nested row with rows of its own) to the child. */
    virtual void ignoreChildMouseEvents (juce::Component& child) { ignoredChildren.add (&child); }

    bool deferredSelect = false;

private:
    class ChildMouseWatcher;

    // A selection set listened to, with the reader that owns it, so a gone reader is never asked
    // to remove a listener.
    struct FollowedSelection
    {
        juce::WeakReference<ListReadInterface> owner;
        juce::SelectedItemSet<ListItem*>* set = nullptr;
    };

    void follow (FollowedSelection& followed, ListReadInterface* owner);
    void stopFollowing (FollowedSelection& followed);

    juce::WeakReference<ListItem> item;
    juce::WeakReference<ListReadInterface> listAtConstruction;
    juce::WeakReference<ListReadInterface> reader;
    NamableObjectLabel nameLabel;
    IconButton deleteButton{"delete"};
    FollowedSelection listSelection;
    FollowedSelection readerSelection;
    std::unique_ptr<ChildMouseWatcher> childWatcher;
    juce::Array<juce::Component::SafePointer<juce::Component>> ignoredChildren;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioItemCompLight)
};
