/*
 * Moves a parameter between its value at construction and a new one.
 */
#include "UndoableParameterChange.h"
#include "HistoryReplay.h"
#include "Parameter.h"

UndoableParameterChange::UndoableParameterChange (Parameter& p, double v)
    : parameter (&p)
    , oldValue (p.getValue())
    , newValue (v)
{
}

bool UndoableParameterChange::perform()
{
    return apply (newValue);
}

bool UndoableParameterChange::undo()
{
    // The scope object lives until the function returns, so it covers the setValue call inside
    // apply.
    const HistoryReplay::Scope replay;
    return apply (oldValue);
}

bool UndoableParameterChange::apply (double v)
{
    auto* p = parameter.get();
    if (p == nullptr)
        return false;

    p->setValue (v);
    return true;
}
