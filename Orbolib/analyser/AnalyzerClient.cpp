/*
 * Joins and leaves the change listeners of one weakly held settings object.
 */
#include "AnalyzerClient.h"

AnalyzerClient::AnalyzerClient (int index, std::unique_ptr<OnOffParameter> enableParameter)
    : channelIndex (index)
    , enable (std::move (enableParameter))
{
}

AnalyzerClient::~AnalyzerClient()
{
    if (auto* s = settings.get())
        s->removeChangeListener (this);
}

void AnalyzerClient::setSettings (AnalyserSettings* newSettings)
{
    if (auto* old = settings.get())
        old->removeChangeListener (this);

    settings = newSettings;

    if (newSettings != nullptr)
    {
        newSettings->addChangeListener (this);
        // addChangeListener sends nothing by itself, so this direct call is what brings the client
        // up to date.
        changeListenerCallback (newSettings);
    }
}
