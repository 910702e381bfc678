/*
 * Collects a reference's analyser channels, starts a repaint timer from the refresh-rate setting
 * and draws the channels on each paint. The channel pointers are raw, so each use first asks the
 * weak source whether the reference still lives, under the lock that guards the list.
 */
#include "EQSceneReferenceGUI.h"

#include <cmath>

EQSceneReferenceGUI::EQSceneReferenceGUI (GraphClientSource* s, AnalyserSettings* a)
    : source (s)
    , settings (a)
{
    if (s != nullptr)
        s->addChangeListener (this);

    if (a != nullptr)
    {
        refreshRate = &a->getRefreshRateParameter();
        a->getRefreshRateParameter().addChangeListener (this);
    }

    // No message has arrived yet, so these two calls fill the channel list and start the timer.
    changeListenerCallback (s);
    if (auto* rate = refreshRate.get())
        changeListenerCallback (rate);
}

EQSceneReferenceGUI::~EQSceneReferenceGUI()
{
    stopTimer();
    if (auto* s = source.get())
        s->removeChangeListener (this);
    if (auto* rate = refreshRate.get())
        rate->removeChangeListener (this);
}

// A rate of 30 gives 33 ms, 0 is raised to 1 and gives 1000 ms, and 250 is lowered to 100 and
// gives 10 ms.
int EQSceneReferenceGUI::refreshIntervalFor (double rate)
{
    if (!std::isfinite (rate))
        rate = 20.0;
    return (int)(1000.0 / juce::jlimit (1.0, 100.0, rate));
}

juce::Array<AnalyzerClient*> EQSceneReferenceGUI::getClients() const
{
    const juce::ScopedLock sl (clientLock);
    if (source.get() == nullptr)
        return {};
    return clients;
}

void EQSceneReferenceGUI::changeListenerCallback (juce::ChangeBroadcaster* broadcaster)
{
    const juce::ScopedLock sl (clientLock);

    if (auto* rate = refreshRate.get(); rate != nullptr && broadcaster == rate)
    {
        startTimer (refreshIntervalFor (rate->getValue()));
        return;
    }

    clients.clearQuick();
    auto* s = source.get();
    if (s == nullptr || settings.get() == nullptr)
        return;

    for (auto* c : s->getClientChannels())
        clients.addIfNotAlreadyThere (c);
}

void EQSceneReferenceGUI::paint (juce::Graphics& g)
{
    const juce::ScopedLock sl (clientLock);

    // The channels die with their reference (its instance closed): then there is nothing to draw.
    if (source.get() == nullptr)
    {
        clients.clearQuick();
        return;
    }

    for (auto* c : clients)
        c->draw (g, getWidth(), getHeight(), c->getColour());
}

void EQSceneReferenceGUI::resized()
{
    const juce::ScopedLock sl (clientLock);

    auto* s = source.get();
    if (s == nullptr)
    {
        clients.clearQuick();
        return;
    }

    // Each channel is called as if the source had changed, so it can react to the new size.
    for (int n = clients.size(); --n >= 0;)
        clients.getUnchecked (n)->changeListenerCallback (s);
}
