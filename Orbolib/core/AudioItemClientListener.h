#pragma once

class AudioItem;
class AudioItemClient;

/** Told after a reference changed its item. */
class AudioItemClientListener
{
public:
    virtual ~AudioItemClientListener() = default;
    virtual void audioItemClientChanged (AudioItemClient* client, AudioItem* newItem) = 0;
};
