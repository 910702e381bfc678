#pragma once

#include "OrboCommandTarget.h"
#include "ScrollButton.h"
#include "ShownItems.h"
#include "TallmarkDragAndDropTarget.h"

#include <functional>

class ListItem;
class ListReadInterface;

/**
    The item rows of a list in a column or a row, with "+ add", scroll buttons, arrow keys, the
    commands "remove" and "select all", and drops that move, copy or load items into the list.
    Vertically it can follow its content's height. Model changes take the processing lock found
    above the component, around the change only; menus come first, outside the lock.
*/
class AudioItemListComp : public juce::Component,
                          public juce::Button::Listener,
                          public juce::ChangeListener,
                          public TallmarkDragAndDropTarget,
                          public OrboCommandTarget
{
public:
    AudioItemListComp (ListReadInterface* list, bool showLabel, bool showAddButton, bool horizontal);
    ~AudioItemListComp() override;

    /** Binds another list (the same one does nothing); null keeps the rows as they are. */
    void setList (ListReadInterface* newList);
    ListReadInterface* getList() const;

    void setHorizontal (bool shouldBeHorizontal);
    bool isHorizontal() const { return horizontal; }
    void setAutoHeight (bool shouldFollowContent);
    bool isAutoHeight() const { return autoHeight; }

    /** The "+ add" button; callers may move it into a toolbar of their own. */
    juce::TextButton& getAddButton() { return addButton; }
    juce::Label& getLabel() { return label; }
    ScrollButton& getForwardButton() { return forwardButton; }
    ScrollButton& getBackButton() { return backButton; }

    /** The rows, in list order. */
    const juce::OwnedArray<juce::Component>& getItemComponents() const { return itemComponents; }

    /** The height (vertical) or width (horizontal) of label, rows and add button. */
    int getContentSize() const;
    int getScrollOffset() const { return scrollOffset; }

    /** Where the drop's "move"/"copy" menu goes instead of the screen while set (tests answer it). */
    static std::function<int (juce::PopupMenu&)> menuHook;

    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    bool canAcceptPayload (TallmarkTreeItemDragAndDropComponent& payload) override;
    void payloadDropped (int x, int y, TallmarkTreeItemDragAndDropComponent& payload) override;

    /** Drops the payload into a list shown by the view: an item of the list's kind is moved or
        copied (a popup-click drag asks through menuHook first, with the lock free), preset files
        are read first; the change is made under the processing lock found from the view. */
    static void dropIntoList (juce::Component& view, VirtualDragAndDropTarget& target, int x, int y,
                              TallmarkTreeItemDragAndDropComponent& payload);
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& result) override;
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    bool perform (const juce::ApplicationCommandTarget::InvocationInfo& info) override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent&) override {}
    bool keyPressed (const juce::KeyPress& key) override;

    /** Command 3: moves the removable selected items into the trash in "remove items", never
        taking an item list below its minimum count. */
    void removeSelectedItems (const juce::Component* origin);

    /** Command 4: selects every item, the first one last. */
    void selectAllItems();

private:
    void rebuild();
    void checkSize();
    void layoutVertical();
    void layoutHorizontal();

    juce::OwnedArray<juce::Component> itemComponents;
    ShownItems shownItems;
    juce::WeakReference<ListReadInterface> list;
    ScrollButton forwardButton;
    ScrollButton backButton;
    juce::TextButton addButton{"+ add"};
    juce::Label label;
    bool showLabel;
    bool showAddButton;
    bool autoHeight = true;
    bool horizontal;
    int scrollOffset = 0;
    int minimumItemSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioItemListComp)
};
