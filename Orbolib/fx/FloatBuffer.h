#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

/**
    A run of entries with the scale a table lookup multiplies a 0..1 position by (the entry count
    minus 1). The storage only grows, so a smaller resize after a larger one allocates nothing.
    StorageType is the type the entries are held in, EntryType the one they are read as; both are
    double for the tables and lines that use it.
*/
template <typename EntryType, typename StorageType> class FloatBuffer
{
public:
    FloatBuffer() = default;
    explicit FloatBuffer (int numEntries) { setSize (numEntries); }
    virtual ~FloatBuffer() = default;

    /** Sets the entry count, growing the storage when needed, and zeroes the entries. */
    void setSize (int numEntries)
    {
        numEntries = std::max (0, numEntries);

        if (numEntries > capacity)
        {
            storage.reset (new StorageType[(size_t)numEntries]);
            capacity = numEntries;
        }

        count = numEntries;
        entries = storage.get();
        scale = (float)(count - 1);
        clear();
    }

    /** Sets every entry to 0. */
    void clear() noexcept { std::fill (entries, entries + count, StorageType()); }

    int getCount() const noexcept { return count; }
    int getCapacity() const noexcept { return capacity; }

    /** The entry count minus 1, the factor a 0..1 position is scaled by. */
    float getScale() const noexcept { return scale; }

    StorageType* getEntries() noexcept { return entries; }
    const StorageType* getEntries() const noexcept { return entries; }

    EntryType operator[] (int index) const noexcept { return (EntryType)entries[index]; }
    StorageType& operator[] (int index) noexcept { return entries[index]; }

private:
    float scale = -1.0f;
    int32_t count = 0;
    StorageType* entries = nullptr;
    int32_t capacity = 0;
    std::unique_ptr<StorageType[]> storage;

    FloatBuffer (const FloatBuffer&) = delete;
    FloatBuffer& operator= (const FloatBuffer&) = delete;
};
