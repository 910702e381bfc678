#pragma once

#include "omnilens.h"

#include <memory>

/** The "pre" and "post" taps of one EQ instance with their shared settings. */
class omnilensIO : public XmlAble, public UISource, public PropertySource
{
    ORBO_XMLABLE (omnilensIO)

public:
    /** Makes the settings, the "pre" tap, then the "post" tap, whose own reference starts on "mid". */
    omnilensIO();
    ~omnilensIO() override;

    /** The settings' name and parameters into the element, then the "pre" and the "post" tap. */
    void writeXml (juce::XmlElement* element, int xmlFlags) override;
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

    /** To the settings, then the "pre" and the "post" tap. */
    void setSampleRate (double rate);
    /** Both taps' frame buffers. */
    void prepare (int maximumBlockFrames);

    juce::Component* createUI() override;
    juce::Array<juce::PropertyComponent*> getPropertyComponents() override;

    omnilensSettings& getSettings() { return *settings; }
    omnilens& getPre() { return *pre; }
    omnilens& getPost() { return *post; }

private:
    std::unique_ptr<omnilensSettings> settings;
    std::unique_ptr<omnilens> post;
    std::unique_ptr<omnilens> pre;

    JUCE_DECLARE_WEAK_REFERENCEABLE (omnilensIO)
    JUCE_DECLARE_NON_COPYABLE (omnilensIO)
};
