#pragma once

#include "ListReadInterface.h"

/**
    A read-only list of the items of several readers, the last added reader's items first.
    getLock is left to the subclass that knows which lists it follows.
*/
class AggregatedListReader : public ListReadInterface
{
public:
    ~AggregatedListReader() override;

    /** Appends the reader unless present; sends a change message either way. */
    virtual void addReader (ListReadInterface* reader);

    /** Removes every occurrence and sends a change message. */
    virtual void removeReader (ListReadInterface* reader);

    virtual int getNumReaders() const { return readers.size(); }

    void removeAllReaders();

    int size() const override;

    /** The item at the index of the concatenation, or null outside it. */
    ListItem* getItem (int index) const override;

private:
    // Weak, so a reader deleted before it was removed counts as empty.
    juce::Array<juce::WeakReference<ListReadInterface>> readers;
};
