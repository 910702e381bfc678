/*
 * Turns a breakpoint curve or a list of drawn steps into a fixed-length lookup table. Edits to the
 * loop or the drawable map arrive as callbacks and lead to refresh, which rebuilds the table
 * through updateTable and then tells the clients. The new table is worked out in the spare array
 * and exchanged with the current one, so the callback lock is held only for the swap. Reading XML
 * or applying a preset ends in the same refresh.
 */
#include "VeloMap.h"
#include "Orbolib/core/XmlElementFunctions.h"
#include "MapEditorII.h"
#include "VeloMapClient.h"

#include <cmath>

// The table has at least one entry, even when n is zero or negative.
VeloMap::VeloMap (const juce::String& mapName, int n, double e)
    : numEntries (juce::jmax (1, n))
{
    setName (mapName);
    presets.setSource (this);
    presets.addListener (this);

    values.insertMultiple (0, 0.0, numEntries);
    spare.insertMultiple (0, 0.0, numEntries);

    // The argument is squared, so 2 gives exponent 4 and a negative sign is lost. With five
    // entries, step 2 has x = 0.5 and starts as 0.0625.
    exponent = e * e;
    {
        const juce::ScopedLock sl (drawableMap.lock);
        drawableMap.steps.clearQuick();
        for (int i = 0; i < numEntries; ++i)
        {
            const double x = numEntries > 1 ? (double)i / (numEntries - 1) : 0.0;
            drawableMap.steps.add (std::pow (x, exponent));
        }
    }
    drawableMap.addChangeListener (this);

    // Two fixed nodes hold the ends of the curve, value 1 at position 0 and value 0 at position 1;
    // equal minimum and maximum leave their positions no room.
    auto* first = loop.createNode (nullptr);
    first->setMinimum (0.0);
    first->setMaximum (0.0);
    first->setPosition (false, 0.0);
    first->setValue (1.0f);
    first->setFixed (true);
    first->moveToList (&loop, -1, nullptr);

    auto* last = loop.createNode (nullptr);
    last->setMinimum (1.0);
    last->setMaximum (1.0);
    last->setPosition (false, 1.0);
    last->setValue (0.0f);
    last->setFixed (true);
    last->moveToList (&loop, -1, nullptr);

    loop.growOnDrag = false;
    // Listening starts once both end nodes are in place; the refresh below then computes the first
    // table.
    loop.addLoopListener (this);

    mode = curveMode;
    refresh();
}

VeloMap::~VeloMap()
{
    loop.removeLoopListener (this);
    drawableMap.removeChangeListener (this);
}

juce::Component* VeloMap::createEditor()
{
    return new MapEditorII (*this);
}

void VeloMap::setMode (int newMode)
{
    mode = newMode;
    refresh();
}

namespace
{
// Steps from a file may be NaN or huge; the table uses them limited, the stored steps stay.
double usableStep (double v)
{
    return std::isfinite (v) ? juce::jlimit (0.0, 1.0, v) : 0.0;
}
} // namespace

const juce::Array<double>& VeloMap::updateTable()
{
    // The spare starts as the current table, so what a mode leaves unwritten stays as it was.
    std::copy (values.begin(), values.end(), spare.begin());
    double* out = spare.getRawDataPointer();
    const int n = numEntries;

    if (mode == curveMode)
    {
        loop.renderToTable (out, n);
    }
    else if (mode == drawMode && !drawableMap.steps.isEmpty())
    {
        const auto& steps = drawableMap.steps;
        const int m = steps.size();
        const double d = (double)m / n;

        // With 4 steps and 8 entries, d is 0.5: entry 3 lies at 1.5 and is the mean of steps 1 and
        // 2. Entry 7 lies at 3.5 and blends step 3 with step 0, as the index wraps round.
        for (int k = 0; k < n; ++k)
        {
            const double c = d * k;
            const int i = (int)c;
            const double f = c - i;
            out[k] = (1.0 - f) * usableStep (steps.getUnchecked (i % m)) +
                     f * usableStep (steps.getUnchecked ((i + 1) % m));
        }
    }
    else
    {
        // Disabled, and a draw mode without steps (nothing to divide by), give 1.0.
        std::fill (out, out + n, 1.0);
    }

    if (callbackLock != nullptr)
    {
        const juce::ScopedLock sl (*callbackLock);
        values.swapWith (spare);
    }
    else
    {
        values.swapWith (spare);
    }

    return values;
}

void VeloMap::refresh()
{
    updateTable();

    // Counting down with a null check lets a client leave the array during its own call.
    for (int i = clients.size(); --i >= 0;)
        if (auto* c = clients[i])
            c->mapChanged (this);
}

void VeloMap::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &drawableMap)
        refresh();
}

std::unique_ptr<juce::XmlElement> VeloMap::createXml (int xmlFlags)
{
    auto element = std::make_unique<juce::XmlElement> ("velomap");
    // The exponent is stored as already squared, and readXml takes it back without squaring it
    // again.
    element->setAttribute ("x", exponent);
    element->setAttribute ("mode", mode);
    element->setAttribute ("name", getName());
    element->addChildElement (drawableMap.createXml().release());
    loop.addToXml (element.get(), xmlFlags);
    return element;
}

void VeloMap::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    const double x = readStoredNumber (*element, "x", 0.0);
    // A value that is not finite becomes 0. The exponent does not rebuild the steps here; those
    // come from the drawablemap element.
    exponent = std::isfinite (x) ? x : 0.0;
    mode = element->getIntAttribute ("mode", 0);
    setName (element->getStringAttribute ("name", getName()));

    drawableMap.readXml (element->getChildByName ("drawablemap"));
    loop.loadFromXml (element, xmlFlags, undoManager);

    // The mode may be all that changed, so the table is rebuilt whatever the two reads announced.
    refresh();
    sendChangeMessage();
}

std::unique_ptr<Preset> VeloMap::createPreset (PresetListBase*, int)
{
    // The preset flag is used in place of the flags the caller passes.
    auto element = createXml (XmlFlags::preset);
    return std::make_unique<Preset> (*element);
}

void VeloMap::applyPreset (PresetListBase*, const juce::XmlElement* element, juce::UndoManager* undoManager,
                           int xmlFlags)
{
    readXml (element, xmlFlags, undoManager);
}
