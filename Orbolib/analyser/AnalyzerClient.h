#pragma once

#include "AnalyserSettings.h"

#include "Orbolib/core/OnOffParameter.h"
#include "Orbolib/core/SimpleColorableObject.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>

/** A display channel: one spectrum turned into a drawn curve with the shared settings. */
class AnalyzerClient : public juce::ChangeListener, public SimpleColorableObject
{
public:
    AnalyzerClient (int channelIndex, std::unique_ptr<OnOffParameter> enableParameter);
    /** Leaves the settings' listeners. */
    ~AnalyzerClient() override;

    virtual bool isStereo() = 0;
    /** Feeds one spectrum of count values. */
    virtual void pushSpectrum (const float* values, int count) = 0;
    /** Updates and paints into any graphics context. */
    virtual void draw (juce::Graphics& g, int width, int height, juce::Colour colour) = 0;

    /** Leaves the old settings, joins the new ones and runs the change callback with them at once. */
    void setSettings (AnalyserSettings* newSettings);
    AnalyserSettings* getSettings() const { return settings.get(); }

    int getChannelIndex() const { return channelIndex; }
    OnOffParameter& getEnableParameter() { return *enable; }

protected:
    juce::WeakReference<AnalyserSettings> settings;

private:
    int channelIndex;
    std::unique_ptr<OnOffParameter> enable;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AnalyzerClient)
    JUCE_DECLARE_NON_COPYABLE (AnalyzerClient)
};
