#include "SSE2Buffer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

SSE2Buffer::SSE2Buffer (int n)
{
    if (n > 0)
        allocate (n);

    size = n;
}

SSE2Buffer::SSE2Buffer (const SSE2Buffer& other)
{
    if (other.size > 0)
    {
        allocate (other.size);
        std::memcpy (data, other.data, sizeof (__m128d) * (size_t) other.size);
    }

    size = other.size;
}

SSE2Buffer& SSE2Buffer::operator= (const SSE2Buffer& other)
{
    if (this != &other)
    {
        SSE2Buffer copy (other);
        *this = std::move (copy);
    }

    return *this;
}

SSE2Buffer::SSE2Buffer (SSE2Buffer&& other) noexcept
    : size (std::exchange (other.size, 0))
    , capacity (std::exchange (other.capacity, 0))
    , data (std::exchange (other.data, nullptr))
{
}

SSE2Buffer& SSE2Buffer::operator= (SSE2Buffer&& other) noexcept
{
    if (this != &other)
    {
        release();
        size = std::exchange (other.size, 0);
        capacity = std::exchange (other.capacity, 0);
        data = std::exchange (other.data, nullptr);
    }

    return *this;
}

SSE2Buffer::~SSE2Buffer()
{
    release();
}

void SSE2Buffer::setSize (int n)
{
    if (n > capacity)
    {
        release();
        allocate (n);
    }

    size = n;
}

void SSE2Buffer::reserve (int n)
{
    if (n <= capacity)
        return;

    const int inUse = size;
    setSize (n);
    size = inUse < n ? inUse : n;
}

void SSE2Buffer::allocate (int frames)
{
    // malloc gives 16-byte alignment on x86-64, which the SSE2 loads need.
    data = static_cast<__m128d*> (std::malloc (sizeof (__m128d) * (size_t) frames));
    if (data == nullptr)
        throw std::bad_alloc();

    capacity = frames;
}

void SSE2Buffer::release() noexcept
{
    std::free (data);
    data = nullptr;
    capacity = 0;
}
