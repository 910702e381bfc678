#pragma once

#include <algorithm>
#include <vector>

class ModulationConnection;

/**
    The registered connections of one node, in the order readers walk them (last first). Its
    storage only grows: a removal keeps the room it had (juce::Array frees it on removal), so
    registering and unregistering again allocate nothing once the room is there. Edited on the
    message thread under the processing lock; read by the audio thread under the same lock.
*/
class ModulationConnectionArray
{
public:
    int size() const noexcept { return static_cast<int> (items.size()); }
    bool isEmpty() const noexcept { return items.empty(); }
    int getCapacity() const noexcept { return static_cast<int> (items.capacity()); }

    ModulationConnection* getUnchecked (int index) const noexcept { return items[static_cast<size_t> (index)]; }

    /** Null for an index out of range. */
    ModulationConnection* operator[] (int index) const noexcept
    {
        return index >= 0 && index < size() ? getUnchecked (index) : nullptr;
    }

    bool contains (const ModulationConnection* connection) const noexcept
    {
        return std::find (items.begin(), items.end(), connection) != items.end();
    }

    ModulationConnection* const* begin() const noexcept { return items.data(); }
    ModulationConnection* const* end() const noexcept { return items.data() + items.size(); }

    /** Room for n connections without adding any. */
    void reserve (int numConnections) { items.reserve (static_cast<size_t> (std::max (0, numConnections))); }

    /** Appends the connection unless it is there already. */
    void addIfNotAlreadyThere (ModulationConnection* connection)
    {
        if (connection != nullptr && !contains (connection))
            items.push_back (connection);
    }

    /** Removes every occurrence; the others keep their order and the storage stays. */
    void removeAllInstancesOf (const ModulationConnection* connection) noexcept
    {
        items.erase (std::remove (items.begin(), items.end(), connection), items.end());
    }

private:
    std::vector<ModulationConnection*> items;
};
