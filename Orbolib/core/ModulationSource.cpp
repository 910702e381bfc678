#include "ModulationSource.h"
#include "HistorySource.h"
#include "List.h"
#include "LockSource.h"
#include "MenuIcons.h"
#include "ModulationConnection.h"
#include "ModulationSourceList.h"
#include "OrboHistory.h"

#include <algorithm>

ModulationSource::ModulationSource (NamableObject* o)
    : ModulationNode (o)
{
}

ModulationSource::~ModulationSource()
{
    // Deleted without the trash (a list cleared without a history), the connections would still
    // be registered at their targets and lead readers into this source's freed buffers.
    disconnectAll();
}

void ModulationSource::listChanged (List* newList)
{
    AudioItem::listChanged (newList);
    sourceList = dynamic_cast<ModulationSourceList*> (newList);
}

ModulationSourceList* ModulationSource::getSourceList() const
{
    return sourceList.get();
}

void ModulationSource::releaseResources()
{
    for (auto* b : {&buffer, &polyBuffer})
    {
        b->size = 0;
        b->lastIndex = -1.0f;
    }
}

juce::Path ModulationSource::getIconPath()
{
    if (auto icon = MenuIcons::create (getIconName()))
        if (auto* path = dynamic_cast<juce::DrawablePath*> (icon.get()))
            return path->getPath();

    return {};
}

void ModulationSource::reevaluateConnections()
{
    const auto all = connections;
    for (int i = all.size(); --i >= 0;)
        if (connections.contains (all.getUnchecked (i)))
            all.getUnchecked (i)->audibleChanged();
}

void ModulationSource::reserveRegistrations()
{
    for (auto* registrations :
         {&monoConnections, &polyConnections, &voiceConstantConnections, &connectionsWithWork})
        registrations->reserve (getNumConnections());
}

void ModulationSource::prepare (int blockSize, double)
{
    for (auto* b : {&polyBuffer, &buffer})
    {
        b->ensure (blockSize);
        std::fill (b->data, b->data + b->size, 0.0);
    }
}

void ModulationSource::detachClients (juce::UndoManager* undoManager)
{
    AudioItem::detachClients (undoManager);
    removeConnectionsToTrash (undoManager);
}

void ModulationSource::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    element->setAttribute ("owned", isOwned());
    AudioItem::writeXml (element, xmlFlags);
}

void ModulationSource::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    setOwned (element->getBoolAttribute ("owned", false));
    AudioItem::readXml (element, xmlFlags, undoManager);
}

void ModulationSource::prepareBuffers (int numSamples)
{
    if (!monoConnections.isEmpty())
        buffer.ensure (numSamples);

    if (!polyConnections.isEmpty())
        polyBuffer.ensure (numSamples);
}

void ModulationSource::processConnections (int numSamples) noexcept
{
    const int n = std::max (0, numSamples);

    const auto processOne = [n] (ModulationConnection& c) noexcept
    {
        auto& lag = c.lag;

        // One load: the message thread may publish a new pair while this block runs.
        const auto coefficients = lag.getCoefficients();

        if (!coefficients.isOff() && !c.poly)
        {
            const double a1 = coefficients.keep;
            const double b0 = coefficients.approach;
            double y = lag.y;

            if (c.voiceConstant)
            {
                const double x = c.value;
                for (int i = 0; i < n; ++i)
                    y = a1 * y + b0 * x;

                lag.y = y;
                c.value = static_cast<float> (y);
            }
            else if (c.output == &c.buffer && n == 0)
            {
                // An empty block changes no buffer; a block-rate lag only stores its state.
                if (c.blockRateSource)
                    c.value = static_cast<float> (y);
            }
            else if (c.output == &c.buffer)
            {
                // Only into the connection's own buffer: right after a speed change the routing
                // may still point output at the source's shared buffer.
                c.buffer.ensure (n);
                double* out = c.buffer.data;

                if (c.blockRateSource)
                {
                    const double x = c.value;
                    for (int i = 0; i < n; ++i)
                        out[i] = y = a1 * y + b0 * x;

                    c.value = static_cast<float> (y);
                }
                else if (c.input != nullptr && c.input->data != nullptr)
                {
                    const double* in = c.input->data;
                    const int m = std::min (n, c.input->size);
                    for (int i = 0; i < m; ++i)
                        out[i] = y = a1 * y + b0 * in[i];

                    for (int i = m; i < n; ++i)
                        out[i] = y;
                }

                lag.y = y;
            }
        }
        else if (c.blockRateSource && c.output == &c.buffer && n > 0)
        {
            c.buffer.ensure (n);
            std::fill (c.buffer.data, c.buffer.data + c.buffer.size, static_cast<double> (c.value));
        }
    };

    // Every registered connection takes its flag in one plain pass; only those with work (known
    // since registration) are visited again. Each has its own state, so the order changes nothing.
    // Walked through local pointers: the flag's store could otherwise alias the array's own.
    for (const auto* registered : {&polyConnections, &monoConnections})
        for (auto *const *at = registered->end(), *const *first = registered->begin(); at != first;)
            (*--at)->processed = true;

    for (auto *const *at = connectionsWithWork.end(), *const *first = connectionsWithWork.begin();
         at != first;)
        processOne (**--at);
}

namespace
{
ModulationSource::GUIFactory& guiFactory()
{
    static ModulationSource::GUIFactory factory = nullptr;
    return factory;
}
} // namespace

std::function<int (juce::PopupMenu&)> ModulationSource::menuHook;

void ModulationSource::setGUIFactory (GUIFactory factory)
{
    guiFactory() = factory;
}

juce::Component* ModulationSource::createGUI()
{
    auto makeRow = guiFactory();
    return makeRow != nullptr ? makeRow (*this) : nullptr;
}

juce::PopupMenu ModulationSource::createSourceMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, "remove", isRemovable(), false, MenuIcons::create ("delete"));
    return menu;
}

void ModulationSource::handleSourceMenuResult (int chosen, const juce::Component* component)
{
    // The menu was built while the source could be removed; a lock taken since holds.
    if (chosen != 1 || !isRemovable())
        return;

    auto* history = findHistory (component);
    if (history == nullptr)
        return;

    beginTransactionOn (*history, "remove modulation source");
    const juce::ScopedLock sl (findLock (component));
    removeConnectionsToTrash (history);
    removeToTrash (history);
}

void ModulationSource::showSourceMenu (const juce::Component* component)
{
    auto menu = createSourceMenu();
    juce::WeakReference<ModulationSource> self (this);
    juce::Component::SafePointer<juce::Component> from (const_cast<juce::Component*> (component));
    const int result = menuHook ? menuHook (menu) : menu.show();

    // The source or the component can go while the menu is open.
    if (self != nullptr && (component == nullptr || from != nullptr))
        handleSourceMenuResult (result, from.getComponent());
}
