/*
 * Joins several readers into one index range without copying items; sizes are asked for on every
 * call, so changes in a reader show at once.
 */
#include "AggregatedListReader.h"

AggregatedListReader::~AggregatedListReader() = default;

void AggregatedListReader::addReader (ListReadInterface* reader)
{
    if (reader != nullptr && !readers.contains (reader))
        readers.add (reader);

    sendChangeMessage();
}

void AggregatedListReader::removeReader (ListReadInterface* reader)
{
    readers.removeAllInstancesOf (reader);
    sendChangeMessage();
}

void AggregatedListReader::removeAllReaders()
{
    // A deleted reader reads as null here, and removing null clears all such entries at once;
    // later indices past the end also give null, harmlessly.
    for (int i = readers.size(); --i >= 0;)
        removeReader (readers[i].get());
}

int AggregatedListReader::size() const
{
    int total = 0;

    for (auto& reader : readers)
        if (auto* r = reader.get())
            total += r->size();

    return total;
}

ListItem* AggregatedListReader::getItem (int index) const
{
    if (index < 0)
        return nullptr;

    // If A with 3 items was added before B with 2, index 1 is B's item 1, and index 3 becomes 3 -
    // 2 = 1 in A.
    for (int i = readers.size(); --i >= 0;)
    {
        auto* r = readers.getReference (i).get();
        if (r == nullptr)
            continue;

        const int n = r->size();
        if (index < n)
            return r->getItem (index);

        index -= n;
    }

    return nullptr;
}
