#include "FreqPane.h"
#include "Orbolib/core/XmlElementFunctions.h"

#include "Orbolib/core/DataFolders.h"
#include "Orbolib/core/ErrorAlert.h"
#include "Orbolib/core/GuardedReader.h"

#include <cmath>
#include <limits>

FreqPane::FreqPane()
{
    loadFrequencyList();
}

FreqPane::~FreqPane() = default;

double FreqPane::normToFrequency (double x) const
{
    const double ratio = getFrequencyRatio();
    return std::pow (ratio, x) / ratio;
}

double FreqPane::frequencyToNorm (double q) const
{
    const double ratio = getFrequencyRatio();
    return std::log (q * ratio) / std::log (ratio);
}

juce::File FreqPane::getFrequencyListFile()
{
    return getUserDataFolder().getChildFile ("frequency lists").getChildFile ("default.xml");
}

juce::Array<float> FreqPane::getDefaultFrequencies()
{
    return {40.0f, 60.0f, 80.0f, 120.0f, 320.0f, 520.0f, 720.0f, 1200.0f, 3200.0f, 6000.0f, 12000.0f, 15000.0f,
            18000.0f};
}

bool FreqPane::readFrequencies (const juce::XmlElement& document, juce::Array<float>& result)
{
    const juce::XmlElement* list = document.hasTagName ("frequencys") ? &document
                                                                       : document.getChildByName ("frequencys");
    if (list == nullptr)
        return false;

    result.clearQuick();
    for (auto* child : list->getChildIterator())
    {
        if (child->isTextElement())
            continue;

        const double value = readStoredNumber (*child, "freq", 0.0);
        // A frequency from a file that is not a finite float would draw nowhere or everywhere;
        // the range is checked in double, since converting a larger value to float is undefined.
        if (std::isfinite (value) && std::abs (value) <= (double) std::numeric_limits<float>::max())
            result.add ((float) value);
    }
    return true;
}

void FreqPane::loadFrequencyList()
{
    const auto file = getFrequencyListFile();

    // A file the guarded reader refuses (too deep, a DOCTYPE, not UTF-8) counts as malformed.
    if (file.existsAsFile())
        if (auto document = GuardedReader::parseXml (file))
            if (readFrequencies (*document, frequencies))
                return;

    frequencies = getDefaultFrequencies();

    juce::XmlElement root ("frequencys");
    for (int i = frequencies.size(); --i >= 0;)
        root.createNewChildElement ("frequency")->setAttribute ("freq", (double) frequencies.getUnchecked (i));

    bool written = false;
    if (file.getParentDirectory().createDirectory().wasOk() && (! file.exists() || file.deleteFile()))
        written = root.writeTo (file, {}); // UTF-8, no DTD, lines wrapped at 60

    if (! written)
    {
        const auto message = "could not write:" + file.getFullPathName();
        juce::MessageManager::callAsync ([message] { ErrorAlert::show (message); });
    }
}
