#include "FindelFileList.h"

namespace
{
juce::CriticalSection& instanceLock()
{
    static juce::CriticalSection lock;
    return lock;
}

FindelFileList* instance = nullptr;
} // namespace

FindelFileList::~FindelFileList()
{
    clear();

    const juce::ScopedLock sl (instanceLock());

    if (instance == this)
        instance = nullptr;
}

FindelFileList* FindelFileList::getInstance()
{
    const juce::ScopedLock sl (instanceLock());

    if (instance == nullptr)
        instance = new FindelFileList();

    return instance;
}

void FindelFileList::add (FindelFile* record)
{
    if (record == nullptr)
        return;

    records.add (record);
    sendChangeMessage();
}

void FindelFileList::clear()
{
    const juce::ScopedLock sl (records.getLock());

    for (int i = records.size(); --i >= 0;)
        records.remove (i, true);
}

int FindelFileList::getNumRecords() const
{
    return records.size();
}

FindelFile* FindelFileList::getRecord (int index) const
{
    return records[index];
}
