#pragma once

#include "AnalyserSettings.h"

#include "Orbolib/core/NamableObject.h"
#include "Orbolib/core/XmlAble.h"

#include <memory>

/** The analyser settings and the instance name shared by the two taps of one EQ instance. */
class omnilensSettings : public XmlAble
{
    ORBO_XMLABLE (omnilensSettings)

public:
    /** Named "instance-" + the smallest n >= 1 that no analyser of the "pre" group carries. */
    omnilensSettings();
    ~omnilensSettings() override;

    /** "name", then the analyser settings' parameters, into the element. */
    void writeXml (juce::XmlElement* element, int xmlFlags) override;
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

    AnalyserSettings& getAnalyserSettings() { return *settings; }
    SimpleNamableObject& getNameObject() { return *name; }
    double getFrequencyRatio() const { return settings->getFrequencyRatio(); }

    /** The first free instance name of the "pre" group. */
    static juce::String makeInstanceName();

private:
    std::unique_ptr<AnalyserSettings> settings;
    std::unique_ptr<SimpleNamableObject> name;

    JUCE_DECLARE_WEAK_REFERENCEABLE (omnilensSettings)
    JUCE_DECLARE_NON_COPYABLE (omnilensSettings)
};
