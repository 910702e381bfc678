#include "instrument/InstrumentResources.h"

InstrumentResources::~InstrumentResources()
{
    masterReference.clear();
}

ScopedInstrumentLock::ScopedInstrumentLock (InstrumentResources* resources)
{
    if (resources == nullptr)
        return;

    // The callback lock first: the audio thread takes it before the render lock, and list changes
    // made under the render lock take it again.
    callback = &resources->getCallbackLock();
    render = &resources->getRenderLock();
    callback->enter();
    render->enter();
}

ScopedInstrumentLock::~ScopedInstrumentLock()
{
    if (render != nullptr)
        render->exit();
    if (callback != nullptr)
        callback->exit();
}
