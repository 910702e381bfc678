/*
 * Shows one effect of a chain as a tile and turns clicks, menu choices and drops on it into list
 * moves. The five edits share one path: check that the element is still there and sits in a list,
 * open a transaction, take the lock, then call moveToList. Change messages come back through
 * changeListenerCallback, which refreshes the mute button and the height before the base class has
 * its turn. Height is driven from below: the connection list sets its own, and
 * componentMovedOrResized hands a change to fitHeight, which resizes the tile or only lays it out
 * again.
 */
#include "MultiFXChainElemtGUI.h"
#include "MultiFXChain.h"
#include "MultiFXChainElement.h"
#include "MultiFXChainElemtentManager.h"
#include "MultiFXSubChain.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/LockSource.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/ContextModulationConnectionsListGUI.h"
#include "Orbolib/gui/SVGIcon.h"
#include "Orbolib/gui/TallmarkTreeItemDragAndDropComponent.h"

#include <algorithm>

MultiFXChainElemtGUI::MultiFXChainElemtGUI (MultiFXChainElement& e)
    : AudioItemComp (e)
    , element (&e)
{
    bottomButton.setTooltip ({});
    addAndMakeVisible (bottomButton);
    topButton.setTooltip ({});
    addAndMakeVisible (topButton);

    // A click on the name shows the element in the context editor through the kit's forwarder,
    // which the row owns and which reaches the element only while it lives; the row also takes
    // the name's clicks and drags as its own.

    getMuteButton().setIcon (e.getIconName());

    connectionList = std::make_unique<ContextModulationConnectionsListGUI> (&e);
    addAndMakeVisible (*connectionList);
    connectionList->addComponentListener (this);

    topButton.addListener (this);
    bottomButton.addListener (this);

    // Called by hand to set the first mute state and height, and last because fitHeight reads
    // connectionList. During construction the virtual getWantedHeight resolves to this class's
    // version, so a subclass's override counts only from a later fitHeight.
    changeListenerCallback (&e);
}

MultiFXChainElemtGUI::~MultiFXChainElemtGUI()
{
    topButton.removeListener (this);
    bottomButton.removeListener (this);
    // The listener goes before the list, so nothing the list does while it is torn down can reach
    // fitHeight, which reads connectionList.
    connectionList->removeComponentListener (this);
    connectionList.reset();
}

bool MultiFXChainElemtGUI::isVeiled() const
{
    auto* e = element.get();
    if (e == nullptr)
        return false;

    auto* chain = e->getChain();
    // The same test as the factory's isAvailable: flags of 0 mean an ordinary chain, which takes
    // every effect. An element outside a chain is not veiled.
    return chain != nullptr && chain->getChainFlags() != 0 && !e->isAvailableInVoiceChain();
}

//==============================================================================
void MultiFXChainElemtGUI::resized()
{
    const int c = BriskoLook::getInstance()->rowHeight;
    const int w = getWidth();
    const int h = getHeight();

    getDropBeforeZone().area = {0, 0, w, h / 2};
    getDropAfterZone().area = {0, h / 2, w, h - h / 2};

    getMuteButton().setBounds (0, 0, c, c);
    getSoloButton().setBounds ({});
    // Each bound below builds on one set before it, so the order matters. With a row height of 20
    // and a width of 200, the arrows share 160 to 180, delete takes 180 to 200, and the name and
    // the connection list both span 20 to 160. For an odd row height the lower arrow gets the
    // spare pixel.
    topButton.setBounds (w - 2 * c, 0, c, c / 2);
    bottomButton.setBounds (w - 2 * c, topButton.getHeight(), c, c - topButton.getHeight());
    getDeleteButton().setBounds (bottomButton.getRight(), 0, c, c);

    const int nameX = getMuteButton().getRight();
    getNameLabel().setBounds (nameX, 0, juce::jmax (0, bottomButton.getX() - nameX), c);

    connectionList->setBounds (c, getDeleteButton().getBottom(), juce::jmax (0, w - 3 * c),
                               connectionList->getHeight());
}

int MultiFXChainElemtGUI::getWantedHeight()
{
    return connectionList->getHeight() + BriskoLook::getInstance()->rowHeight;
}

void MultiFXChainElemtGUI::fitHeight()
{
    const int wanted = getWantedHeight();

    // setSize does not call resized when the size is unchanged, yet a new list height or width may
    // still need a layout.
    if (wanted == getHeight())
        resized();
    else
        setSize (getWidth(), wanted);
}

void MultiFXChainElemtGUI::componentMovedOrResized (juce::Component& component, bool wasMoved,
                                                    bool wasResized)
{
    if (&component == connectionList.get())
    {
        // Moves are ignored, since resized itself positions the list. The layout hands the list
        // back its own height, and setting equal bounds sends no further callback, so the round
        // trip ends.
        if (wasResized)
            fitHeight();
        return;
    }

    AudioItemComp::componentMovedOrResized (component, wasMoved, wasResized);
}

//==============================================================================
void MultiFXChainElemtGUI::paint (juce::Graphics& g)
{
    if (element.get() == nullptr)
    {
        AudioItemComp::paint (g); // hides the children
        return;
    }

    const auto& look = *BriskoLook::getInstance();
    const auto bounds = getLocalBounds().toFloat();

    // The tint goes under what the base class paints and the outline over it.
    g.fillAll (look.accentColour.withAlpha (0.5f));
    AudioItemComp::paint (g);

    // Inset by half the line, so the outline lies on the tile's edge pixels.
    g.setColour (look.accentColour);
    g.drawRoundedRectangle (bounds.reduced (0.5f), BriskoLook::getCornerRadius(), 1.0f);
}

void MultiFXChainElemtGUI::paintOverChildren (juce::Graphics& g)
{
    if (element.get() == nullptr)
        return;

    AudioItemComp::paintOverChildren (g);

    // Drawn here and not in paint, so that the veil also dims the buttons, the name and the
    // connection list.
    if (isVeiled())
        BriskoLook::fillRoundedBox (g, BriskoLook::getInstance()->shadowColour, 0.0f, 0.0f, (float)getWidth(),
                                    (float)getHeight(), BriskoLook::getCornerRadius());
}

//==============================================================================
void MultiFXChainElemtGUI::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* e = element.get();
    if (e == nullptr)
        return;

    // So that the context editor follows edits of the selected element.
    auto& selection = getSelection();
    if (selection.getNumSelected() > 0 && selection.isSelected (e))
        e->showInManagerOf (this);

    getMuteButton().setEnabled (!isVeiled());
    fitHeight();

    AudioItemComp::changeListenerCallback (source);
}

//==============================================================================
void MultiFXChainElemtGUI::buttonClicked (juce::Button* button)
{
    if (button == &bottomButton)
        moveBy (1);
    else if (button == &topButton)
        moveBy (-1);
    else
        AudioItemComp::buttonClicked (button);
}

void MultiFXChainElemtGUI::moveBy (int step)
{
    auto* e = element.get();
    auto* chain = e != nullptr ? e->getChain() : nullptr;
    if (chain == nullptr)
        return;

    const int n = chain->size();
    const int i = chain->indexOf (e);
    // Adding n keeps the sum from going negative at the top. With 4 elements, moving up from 0
    // gives (0 + 4 - 1) % 4 = 3, and moving down from 3 gives 8 % 4 = 0. A lone element gets its
    // own index back and returns before a transaction is opened.
    const int target = (i + n + step) % n;
    if (target == i)
        return;

    auto* history = beginTransaction ("move fx", this);

    const juce::ScopedLock sl (findLock (this));
    e->moveToList (chain, target, history);
}

//==============================================================================
void MultiFXChainElemtGUI::addContextMenuItems (juce::PopupMenu& menu, int)
{
    auto* e = element.get();
    if (e == nullptr)
        return;

    // The base class's ids are shifted past this tile's own 1 and 2, and contextMenuResult takes
    // the same offset off again.
    AudioItemComp::addContextMenuItems (menu, menuOffset);

    auto* icons = SVGIcon::getInstance();

    if (e->getList() != nullptr)
        menu.addItem (groupId, "group selection into subChain", true, false,
                      icons->createIconDrawable ("subChain", false));

    if (dynamic_cast<MultiFXSubChain*> (e) != nullptr)
        menu.addItem (ungroupId, "un-group subChain", true, false,
                      icons->createIconDrawable ("clear2", false));
}

void MultiFXChainElemtGUI::contextMenuResult (int id)
{
    if (element.get() == nullptr)
        return;

    // The insert entries belong to the base class's range but are caught here, ahead of the
    // general branch, so that insertNew handles them. Any other id above the offset is passed
    // down, 1007 as 7. A dismissed menu gives 0, which matches no branch.
    if (id == groupId)
        groupSelection();
    else if (id == ungroupId)
        ungroup();
    else if (id == menuOffset + insertBeforeId || id == menuOffset + insertAfterId)
        insertNew (id == menuOffset + insertAfterId);
    else if (id > menuOffset)
        AudioItemComp::contextMenuResult (id - menuOffset);
}

void MultiFXChainElemtGUI::insertNew (bool after)
{
    auto* e = element.get();
    auto* list = e != nullptr ? e->getList() : nullptr;
    auto* factory = list != nullptr ? list->getItemFactory() : nullptr;
    if (factory == nullptr)
        return;

    auto* history = beginTransaction ("insert item", this);

    // The effect menu runs first, outside the lock: the audio thread must not wait for the user.
    juce::Component::SafePointer<MultiFXChainElemtGUI> self (this);
    std::unique_ptr<ListItem> made (factory->createItem (nullptr));

    e = element.get();
    if (made == nullptr || self == nullptr || e == nullptr || e->getList() != list)
        return;

    const juce::ScopedLock sl (findLock (this));
    // Read only now, because the chain may have changed while the menu was open. For an element at
    // 2, the new item goes to 2 (before) or 3 (after).
    const int index = e->getIndex() + (after ? 1 : 0);
    // Until this point the unique_ptr deletes the new item on an early return; from here the raw
    // pointer goes to the list.
    auto* item = made.release();
    item->moveToList (list, index, history);

    if (auto* audioItem = dynamic_cast<AudioItem*> (item))
        audioItem->select (true);
}

void MultiFXChainElemtGUI::groupSelection()
{
    auto* e = element.get();
    auto* list = e != nullptr ? e->getList() : nullptr;
    if (list == nullptr)
        return;

    auto* history = beginTransaction ("group selection into subChain", this);

    auto* registry = MultiFXChainElemtentManager::getInstance();
    MultiFXSubChain::Factory* factory = nullptr;
    for (int k = registry->getNumFactories(); --k >= 0 && factory == nullptr;)
        factory = dynamic_cast<MultiFXSubChain::Factory*> (registry->getFactory (k));

    if (factory == nullptr)
        return;

    auto* product = factory->create (nullptr);
    auto* sub = dynamic_cast<MultiFXSubChain*> (product);
    if (sub == nullptr)
    {
        delete product;
        return;
    }

    // A copy, so the loop below is not disturbed if the moves alter the selection. Sorting by
    // index makes the items move in chain order, whatever order they were selected in.
    auto selected = list->getSelection().getItemArray();
    std::sort (selected.begin(), selected.end(),
               [] (ListItem* a, ListItem* b) { return a->getIndex() < b->getIndex(); });

    // The tile may go with its element; nothing of it is used below.
    const juce::ScopedLock sl (findLock (this));
    // The sub-chain takes this element's place before any selected item leaves the list, while
    // indexOf can still find the element.
    sub->moveToList (list, list->indexOf (e), history);

    for (auto* item : selected)
        item->moveToList (&sub->getNestedChain(), -1, history);
}

void MultiFXChainElemtGUI::ungroup()
{
    auto* sub = dynamic_cast<MultiFXSubChain*> (element.get());
    auto* list = sub != nullptr ? sub->getList() : nullptr;
    if (list == nullptr)
        return;

    auto* history = beginTransaction ("un-group subChain", this);

    const int index = list->indexOf (sub);
    auto& nested = sub->getNestedChain();

    const juce::ScopedLock sl (findLock (this));

    // Walking backwards while inserting at one fixed index keeps the order. With A, B, C nested
    // and the sub-chain at 2, C goes to 2, B to 2 pushing C to 3, then A to 2, leaving A, B, C and
    // the emptied sub-chain at 5.
    for (int k = nested.size(); --k >= 0;)
        if (auto* item = nested.getItem (k))
            item->moveToList (list, index, history);

    // Without a history there is no trash: the empty sub-chain stays.
    if (history != nullptr)
        sub->removeToTrash (history);
}

//==============================================================================
void MultiFXChainElemtGUI::payloadDropped (int x, int y, TallmarkTreeItemDragAndDropComponent& payload)
{
    auto* own = element.get();
    if (own == nullptr)
        return;

    auto* dragged = MultiFXChainElement::getDraggedElement (&payload);
    auto* chain = own->getChain();
    auto* list = own->getList();

    if (dragged == nullptr || dragged == own || chain == nullptr || list == nullptr ||
        !chain->isInterestedInDrag (&payload))
    {
        AudioItemComp::payloadDropped (x, y, payload);
        return;
    }

    const int a = dragged->getIndex();
    const int b = own->getIndex();
    const bool same = dragged->getList() == list;

    // Within one list, taking out an element that sits earlier shifts this tile down by one.
    // Dragging 1 onto 3 gives 2 for the upper half and 3 for the lower; dragging 3 onto 1 needs no
    // correction and gives 1 or 2.
    int target = same && a < b ? b - 1 : b;
    if (getDropAfterZone().area.contains (x, y))
        ++target;

    target = juce::jlimit (0, juce::jmax (0, list->size() - 1), target);

    // Dropping 1 on the upper half of 2 gives 1 again, so it ends here without opening a
    // transaction.
    if (same && a == target)
        return;

    beginTransaction ("move item", this);

    const juce::ScopedLock sl (findLock (this));
    dragged->moveToList (list, target, payload.getHistory());
}
