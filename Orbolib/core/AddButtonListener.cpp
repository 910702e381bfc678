/*
 * A click adds an item to the weakly held list; once the list is gone, no transaction is begun
 * either.
 */
#include "AddButtonListener.h"
#include "HistorySource.h"
#include "List.h"
#include "OrboHistory.h"

AddButtonListener::AddButtonListener (List& l)
    : list (&l)
{
}

void AddButtonListener::buttonClicked (juce::Button* button)
{
    if (auto* l = list.get())
        l->addNewItem (beginTransaction ("add item", button));
}
