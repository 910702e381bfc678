/*
 * Creates the pads, mixes their layers down to the master and evens out the latency of the paths
 * between. On the audio thread beginPadBusses() starts the busses' blocks and renderPads()
 * processes them. Elsewhere a latency watch listens to the grid, the bus list, and the pads' layer
 * lists and busses; a message from them first renews the watched set and then the compensation.
 * The grid's own selection listener makes the sound selection follow the selected pad and layer.
 */
#include "instrument/VornPadGrid.h"

#include "instrument/SamplerSoundSourceProvider.h"

#include "Orbolib/fx/BusList.h"

#include <unordered_set>

VornPadGrid::VornPadGrid (PadInstrumentHost& host, int numColumns, int numRows)
    : PadGrid (host.getMidiSender(), host.getResources().getCallbackLock())
    , instrument (&host)
{
    if (auto* busList = host.getResources().getBusList())
    {
        watchedBusList = busList;
        busList->addChangeListener (&latencyWatch);
    }

    addChangeListener (&latencyWatch);

    // The user's map goes before the factory's, which is tried only when the user has no such
    // file. A user map that exists but fails to load leads to the plain grid, not to the factory
    // map.
    auto file = getPadMaps().getUserFolder().getChildFile ("default.xml");
    if (!file.existsAsFile())
        file = getPadMaps().getFactoryFolder().getChildFile ("default.xml");

    // A default map that does not parse, is refused or holds no map leaves the grid as without one.
    if (!file.existsAsFile() || !applyPadMapFile (file) || size() == 0)
        setGridSize (numColumns, numRows);

    getSelection().addChangeListener (this);
}

VornPadGrid::~VornPadGrid()
{
    getSelection().removeChangeListener (this);
    removeChangeListener (&latencyWatch);
    // The bus list may be gone before the grid, so it is reached through the weak reference.
    // Broadcasters that live on must lose the watch here, or they would later call a deleted
    // listener.
    if (auto* busList = watchedBusList.get())
        busList->removeChangeListener (&latencyWatch);

    unwatchAll();
}

Pad* VornPadGrid::createPad()
{
    auto* host = instrument.get();
    // Null once the host is gone, since a pad cannot be built without one.
    return host != nullptr ? new VornPad (*host) : nullptr;
}

//==============================================================================
void VornPadGrid::renderPads (int numFrames, SSE2TransportBuffer* masterInput) // audio thread
{
    const auto& pads = getActiveItems();

    for (int i = pads.size(); --i >= 0;)
    {
        auto* pad = dynamic_cast<VornPad*> (pads.getUnchecked (i));
        if (pad == nullptr)
            continue;

        auto& padBus = pad->getBus();
        // The layers go into the pad bus first and the pad bus into the master afterwards; the
        // other way round, the bus would run without this block's layers.
        const auto& layers = pad->getLayers().getActiveItems();
        for (int j = layers.size(); --j >= 0;)
            layers.getUnchecked (j)->getLayerFX().process (numFrames, &padBus, nullptr);

        padBus.process (numFrames, masterInput, nullptr);
    }
}

void VornPadGrid::beginPadBusses (int numFrames) // audio thread
{
    // Goes through the pads and layers whether active or not, so busses that renderPads() passes
    // over also start their block.
    for (auto* item : getTypedItems())
        if (auto* pad = dynamic_cast<VornPad*> (item))
        {
            pad->getBus().beginBlock (numFrames);
            for (auto* layer : pad->getLayers().getTypedItems())
                layer->getLayerFX().beginBlock (numFrames);
        }
}

void VornPadGrid::updateLatencyCompensation()
{
    const auto pads = getVornPads();

    // The sums over all pads, not the longest single path: every layer-to-master path totals A + B.
    int a = 0, b = 0;
    for (int i = pads.size(); --i >= 0;)
    {
        auto* pad = pads.getUnchecked (i);
        // Two pads with bus latencies 10 and 30 and slowest layers of 5 and 20 give a = 40 and b =
        // 25, a total of 65. The first pad's layers get 65 - 10 = 55, the second's 65 - 30 = 35,
        // and each bus adds its own share back to 65. As a contains p, the value is at least b,
        // and so not below the pad's slowest layer.
        a += pad->getBus().getLatencySamples();
        b += pad->getLayers().getMaxLayerLatency();
    }

    for (int i = pads.size(); --i >= 0;)
    {
        auto* pad = pads.getUnchecked (i);
        const auto p = pad->getBus().getLatencySamples();
        pad->getLayers().setLayerCompensation (a + b - p, p);
    }

    const auto total = a + b;
    // exchange() hands back the old total, so a message goes out only when the number differs and
    // listeners are not called for nothing. Relaxed order is enough for a single number that
    // guards no other data.
    if (alignmentLatency.exchange (total, std::memory_order_relaxed) != total)
        alignmentBroadcaster.sendChangeMessage();
}

void VornPadGrid::gridRebuilt()
{
    // The same two steps as for a watch message, but done at once. The order matters, as new pads
    // must be watched before their latencies are counted.
    rewatch();
    updateLatencyCompensation();
}

//==============================================================================
void VornPadGrid::LatencyWatch::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Layers and pads come and go with these messages: the watched set follows first.
    grid.rewatch();
    grid.updateLatencyCompensation();
}

void VornPadGrid::rewatch()
{
    // Sets, not array searches: a 64 x 64 grid holds thousands of busses.
    std::unordered_set<Bus*> busses;
    std::unordered_set<SoundSetups*> layerLists;

    for (auto* pad : getVornPads())
    {
        busses.insert (&pad->getBus());
        layerLists.insert (&pad->getLayers());
        for (auto* layer : pad->getLayers().getTypedItems())
            busses.insert (&layer->getLayerFX());
    }

    std::unordered_set<Bus*> watched;
    // Backwards, because remove() shifts the entries behind it. Busses still in the grid stay
    // registered, living ones that left it are unwatched, and deleted ones only lose their entry.
    for (int i = watchedBusses.size(); --i >= 0;)
    {
        // The weak reference tells a deleted bus from a new one at the same address: the old entry
        // reads null and is dropped, and the new bus is registered below.
        auto* bus = watchedBusses.getReference (i).get();
        if (bus != nullptr && busses.count (bus) > 0)
        {
            watched.insert (bus);
            continue;
        }

        if (bus != nullptr)
            unwatch (*bus);
        watchedBusses.remove (i);
    }

    std::unordered_set<SoundSetups*> watchedLists;
    for (int i = watchedLayerLists.size(); --i >= 0;)
    {
        auto* list = watchedLayerLists.getReference (i).get();
        if (list != nullptr && layerLists.count (list) > 0)
        {
            watchedLists.insert (list);
            continue;
        }

        if (list != nullptr)
            list->removeChangeListener (&latencyWatch);
        watchedLayerLists.remove (i);
    }

    // Only busses without a kept entry are added, so each is listed once and one unwatch() undoes
    // it.
    for (auto* bus : busses)
        if (watched.count (bus) == 0)
        {
            // A layer bus that gains or loses a target changes its path's total.
            bus->addChangeListener (&latencyWatch);
            bus->getTarget().addChangeListener (&latencyWatch);
            watchedBusses.add (bus);
        }

    for (auto* list : layerLists)
        if (watchedLists.count (list) == 0)
        {
            list->addChangeListener (&latencyWatch);
            watchedLayerLists.add (list);
        }
}

void VornPadGrid::unwatch (Bus& bus)
{
    // The counterpart of the two registrations in rewatch(); a listener added there needs its
    // removal here.
    bus.removeChangeListener (&latencyWatch);
    bus.getTarget().removeChangeListener (&latencyWatch);
}

void VornPadGrid::unwatchAll()
{
    // Entries whose object was deleted read null and need no removal.
    for (auto& bus : watchedBusses)
        if (auto* b = bus.get())
            unwatch (*b);

    for (auto& list : watchedLayerLists)
        if (auto* l = list.get())
            l->removeChangeListener (&latencyWatch);

    watchedBusses.clear();
    watchedLayerLists.clear();
}

//==============================================================================
void VornPadGrid::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Only the first selected pad counts, and below only its first selected layer. If either is
    // missing, the sound list is left with nothing selected.
    auto* first = dynamic_cast<VornPad*> (
        getSelection().getNumSelected() > 0 ? getSelection().getSelectedItem (0) : nullptr);
    if (first == nullptr)
    {
        deselectAllSounds();
        return;
    }

    auto& layerSelection = first->getLayers().getSelection();
    auto* layer = layerSelection.getNumSelected() > 0
                      ? dynamic_cast<SoundSetup*> (layerSelection.getSelectedItem (0))
                      : nullptr;
    if (layer == nullptr)
    {
        deselectAllSounds();
        return;
    }

    // A sampler shows its own selection, other providers select their linked sound in the list. A
    // provider that is no sampler and has no sound linked leaves the sound selection as it was.
    if (auto* sampler = dynamic_cast<SamplerSoundSourceProvider*> (&layer->getProvider()))
        sampler->showSelection();
    else if (layer->getProvider().getSoundLink().getItem() != nullptr)
        layer->getProvider().getSoundLink().selectItemInList();
}

void VornPadGrid::deselectAllSounds()
{
    if (auto* host = instrument.get())
        if (auto* sounds = host->getResources().getSoundList())
            sounds->getSelection().deselectAll();
}

//==============================================================================
juce::Array<VornPad*> VornPadGrid::getVornPads() const
{
    // Fills a new array and so allocates memory, which is why the two audio thread methods cast
    // the items in their own loops instead.
    juce::Array<VornPad*> pads;
    for (auto* item : getTypedItems())
        if (auto* pad = dynamic_cast<VornPad*> (item))
            pads.add (pad);

    return pads;
}

VornPad* VornPadGrid::getVornPad (int column, int row) const
{
    // Null for a cell without a pad as well as for a pad of another type.
    return dynamic_cast<VornPad*> (getPad (column, row));
}
