#pragma once

#include <juce_events/juce_events.h>

/**
    The grid frequencies of a frequency graph, read from the user's frequency-list file, and the
    mapping between a normalised horizontal position and a frequency.
*/
class FreqPane : public virtual juce::ChangeBroadcaster
{
public:
    /** Loads the frequency list; a missing or damaged file gives the defaults and is rewritten. */
    FreqPane();
    ~FreqPane() override;

    /** The frequency at the right edge, Hz. */
    virtual double getMaxFrequency() const = 0;

    /** The level span of the display, dB. */
    virtual double getGainRange() const = 0;

    /** The ratio between the right-edge and the left-edge frequency. */
    virtual double getFrequencyRatio() const = 0;

    /** The grid frequencies in Hz, in file order. */
    const juce::Array<float>& getFrequencies() const { return frequencies; }

    /** ratio^x / ratio: a fraction of the maximum frequency. */
    double normToFrequency (double x) const;

    /** The inverse of normToFrequency, for q as a fraction of the maximum frequency. */
    double frequencyToNorm (double q) const;

    /** "default.xml" in the folder "frequency lists" of the user data folder. */
    static juce::File getFrequencyListFile();

    /** The 13 default grid frequencies, ascending. */
    static juce::Array<float> getDefaultFrequencies();

    /** The list element's values; false when the document holds no list element. */
    static bool readFrequencies (const juce::XmlElement& document, juce::Array<float>& result);

private:
    void loadFrequencyList();

    juce::Array<float> frequencies;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FreqPane)
};
