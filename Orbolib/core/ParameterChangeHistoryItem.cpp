/*
 * Replays one recorded change by writing normalised values back through the parameter with a null
 * undo manager. Once the weakly held parameter is gone, both directions return false, which makes
 * the UndoManager drop its history.
 */
#include "ParameterChangeHistoryItem.h"
#include "HistoryReplay.h"
#include "Parameter.h"

ParameterChangeHistoryItem::ParameterChangeHistoryItem (Parameter& p, double oldValue, double newValue)
    : parameter (&p)
    , oldNormalised (oldValue)
    , newNormalised (newValue)
{
}

bool ParameterChangeHistoryItem::perform()
{
    auto* p = parameter.get();
    if (p == nullptr)
        return false;

    if (firstPerform)
    {
        firstPerform = false;
    }
    else
    {
        // The scope has to span the set, since radio groups ignore changes while a replay is
        // active.
        const HistoryReplay::Scope replay;
        p->setNormalisedValue (nullptr, newNormalised);
    }

    return true;
}

bool ParameterChangeHistoryItem::undo()
{
    auto* p = parameter.get();
    if (p == nullptr)
        return false;

    const HistoryReplay::Scope replay;
    p->setNormalisedValue (nullptr, oldNormalised);
    return true;
}
