/*
 * A click begins the transaction and passes its result to clear; once the list is gone, neither
 * happens.
 */
#include "ClearButtonListener.h"
#include "HistorySource.h"
#include "List.h"
#include "OrboHistory.h"

ClearButtonListener::ClearButtonListener (List& l)
    : list (&l)
{
}

void ClearButtonListener::buttonClicked (juce::Button* button)
{
    if (auto* l = list.get())
        l->clear (beginTransaction ("clear list", button));
}
