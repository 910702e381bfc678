#pragma once

/**
    Marks that a history step is being undone or redone on this thread. Listeners that derive
    further changes from a change leave replayed ones alone: the step restores those itself.
*/
class HistoryReplay
{
public:
    class Scope
    {
    public:
        Scope() noexcept { ++depth(); }
        ~Scope() { --depth(); }
        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;
    };

    static bool isActive() noexcept { return depth() > 0; }

private:
    static int& depth() noexcept
    {
        static thread_local int d = 0;
        return d;
    }
};
