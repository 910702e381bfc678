#pragma once

class Resource;

/** Makes a resource on request. */
class ResourceFactory
{
public:
    virtual ~ResourceFactory() = default;

    /** A new resource, owned by the caller, or null. */
    virtual Resource* createResource() = 0;
};
