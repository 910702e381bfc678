#pragma once

#include <juce_events/juce_events.h>

class VeloMap;
class VeloMapClient;

/** Told when the map of a client has been recomputed. */
class VeloMapClientListener
{
public:
    virtual ~VeloMapClientListener() = default;
    virtual void mapChanged (VeloMapClient* client, VeloMap* map) = 0;
};

/** An object that reads a value map and is told whenever the map recomputes its table. */
class VeloMapClient : public juce::ChangeBroadcaster
{
public:
    VeloMapClient() = default;

    /** Leaves the map's client array when the map still exists. */
    ~VeloMapClient() override;

    /** The client's current input index into the map; −1 when it has no position. */
    virtual int getCurrentIndex() { return -1; }

    /** After every recomputation of the map (and on a new map, also null); tells the listeners. */
    virtual void mapChanged (VeloMap* map);

    /** Joins the new map's clients (leaving the old one), tells mapChanged and sends a change message. */
    void setMap (VeloMap* newMap);
    VeloMap* getMap() const;

    void addMapListener (VeloMapClientListener* l) { mapListeners.addIfNotAlreadyThere (l); }
    void removeMapListener (VeloMapClientListener* l) { mapListeners.removeAllInstancesOf (l); }

private:
    juce::WeakReference<VeloMap> map;
    juce::Array<VeloMapClientListener*> mapListeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VeloMapClient)
    JUCE_DECLARE_NON_COPYABLE (VeloMapClient)
};
