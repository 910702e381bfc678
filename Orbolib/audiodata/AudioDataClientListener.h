#pragma once

class AudioDataPart;

/** Told by an AudioDataClient when the data it holds changes. */
class AudioDataClientListener
{
public:
    /** The new data, or null when the client holds none any more. */
    virtual void audioDataChanged (AudioDataPart* data) = 0;

    /** Called before the client switches its data. */
    virtual void audioDataWillChange() {}

    virtual ~AudioDataClientListener() = default;
};
