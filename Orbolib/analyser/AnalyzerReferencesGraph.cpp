/*
 * Draws spectra through clients it owns, driven by two change sources told apart in one callback:
 * the refresh rate parameter restarts the timer, anything else rebuilds the clients. The
 * constructor calls that callback by hand for both, so clients and timer are ready without waiting
 * for a message. A timer tick only asks for a repaint; the clients draw in paint, under the same
 * lock as rebuild and resize.
 */
#include "AnalyzerReferencesGraph.h"

#include "Analyser.h"

#include <cmath>

AnalyzerReferencesGraph::AnalyzerReferencesGraph (AnalyserReferences* r, AnalyserSettings* s)
    : references (r)
{
    if (s == nullptr && r != nullptr)
        if (auto* own = r->getOwnAnalyser())
            s = own->getSettings();
    settings = s;

    if (r != nullptr)
        r->addChangeListener (this);
    if (s != nullptr)
    {
        refreshRate = &s->getRefreshRateParameter();
        s->getRefreshRateParameter().addChangeListener (this);
    }

    changeListenerCallback (r);
    if (s != nullptr)
        changeListenerCallback (&s->getRefreshRateParameter());
}

AnalyzerReferencesGraph::~AnalyzerReferencesGraph()
{
    stopTimer();
    if (auto* r = references.get())
        r->removeChangeListener (this);
    if (auto* p = refreshRate.get())
        p->removeChangeListener (this);
}

int AnalyzerReferencesGraph::intervalForRate (double rate)
{
    // A rate of 60 gives 16 ms (the fraction is dropped), 250 is limited to 100 and gives 10 ms,
    // and NaN or infinity falls back to 1 and gives 1000 ms.
    const double limited = std::isfinite (rate) ? juce::jlimit (1.0, 100.0, rate) : 1.0;
    return (int)(1000.0 / limited);
}

int AnalyzerReferencesGraph::getNumClients() const
{
    const juce::ScopedLock sl (lock);
    return clients.size();
}

AnalyzerClient* AnalyzerReferencesGraph::getClient (int index) const
{
    const juce::ScopedLock sl (lock);
    // OwnedArray's operator[] checks the range, which is where the null for a bad index comes
    // from.
    return clients[index];
}

void AnalyzerReferencesGraph::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    const juce::ScopedLock sl (lock);

    auto* rate = refreshRate.get();
    if (rate != nullptr && source == static_cast<juce::ChangeBroadcaster*> (rate))
    {
        startTimer (intervalForRate (rate->getValue()));
        return;
    }

    rebuildClients();
}

void AnalyzerReferencesGraph::rebuildClients()
{
    clients.clear();

    auto* r = references.get();
    if (r == nullptr || r->getGroup() == nullptr)
        return;

    for (int i = r->size(); --i >= 0;)
        if (auto* entry = r->getReference (i))
            for (auto* client : entry->getShownChannels())
            {
                // The array deletes what it holds, so a client entered twice would be deleted
                // twice.
                if (client == nullptr || clients.contains (client))
                    continue;

                client->setSettings (settings.get());
                clients.add (client);
            }
}

void AnalyzerReferencesGraph::timerCallback()
{
    if (references.get() != nullptr)
        repaint();
}

void AnalyzerReferencesGraph::paint (juce::Graphics& g)
{
    const juce::ScopedLock sl (lock);
    for (auto* client : clients)
        client->draw (g, getWidth(), getHeight(), colour);
}

void AnalyzerReferencesGraph::resized()
{
    const juce::ScopedLock sl (lock);
    auto* r = references.get();
    // Clients get the references, not the settings, as the source of this call.
    for (int i = clients.size(); --i >= 0;)
        clients.getUnchecked (i)->changeListenerCallback (r);
}

void AnalyzerReferencesGraph::colourChanged (juce::Colour newColour)
{
    colour = newColour;
    repaint();
}
