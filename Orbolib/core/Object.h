#pragma once

/** The empty root interface of list items and copyable time-line objects. */
class Object
{
public:
    virtual ~Object() = default;
};
