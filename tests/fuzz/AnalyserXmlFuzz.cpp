// Bytes as the frequency-list file and as the analyser taps' state (settings, analysers,
// channel switches, references): read through the guarded reader, values used limited.
#include "FuzzChecks.h"
#include "Orbolib/analyser/StereoAnalyzerReference.h"
#include "Orbolib/analyser/omnilensIO.h"
#include "Orbolib/core/ErrorAlert.h"

#include <cmath>
#include <cstdlib>

using namespace fuzzChecks;

namespace
{
// One data folder per process, so that parallel fuzzing processes do not share the list file.
const juce::File& userFolder()
{
    static const juce::TemporaryFile temp ("analyser-fuzz");
    static const bool made = [] {
        juce::MessageManager::getInstance();
        temp.getFile().createDirectory();
        setenv ("ORBO_USER_DATA_DIR", temp.getFile().getFullPathName().toRawUTF8(), 1);
        ErrorAlert::setHandler ([] (const juce::String&) {});
        return true;
    }();
    juce::ignoreUnused (made);
    return temp.getFile();
}

void requireFinite (double value, const char* what)
{
    require (std::isfinite (value), what);
}

void requireLimited (AnalyserSettings& settings)
{
    require (settings.getOrder() >= 1 && settings.getOrder() <= 16, "the order is used outside 1..16");
    require (settings.getDftSize() >= 2 && settings.getDftSize() <= 65536, "the DFT size is outside the ring");
    const auto release = settings.getReleaseCoefficient(), smoothing = settings.getSmoothing();
    require (release >= 0.0 && release <= 1.0, "release is used outside 0..1");
    require (smoothing >= 0.0 && smoothing <= 1.0, "smooth is used outside 0..1");
    require (settings.getRange() >= 0.1 && settings.getRange() <= 140.0, "range is used outside its span");
    requireFinite (settings.getCenter(), "centre is used unlimited");
    requireFinite (settings.getSlope(), "slope is used unlimited");
}

void requireFiniteListen (ChannelSwitches& switches)
{
    juce::AudioBuffer<float> block (2, 5);
    for (int i = 0; i < 5; ++i)
    {
        block.setSample (0, i, 0.9f);
        block.setSample (1, i, -0.7f);
    }
    for (int mode : {-1, 3, 4})
    {
        switches.setListenMode (mode);
        switches.applyListen (block);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 5; ++i)
                require (std::isfinite (block.getSample (ch, i)), "applyListen gives a value that is not finite");
    }
    switches.setListenMode (-1);
}

void checkFrequencyList (const uint8_t* data, size_t size)
{
    const auto file = userFolder().getChildFile ("frequency lists").getChildFile ("default.xml");
    file.getParentDirectory().createDirectory();
    require (file.replaceWithData (data, size) || size == 0, "the frequency list cannot be written");
    if (size == 0)
        file.deleteFile();

    const AnalyserSettings settings;
    for (auto f : settings.getFrequencies())
        require (std::isfinite (f), "a grid frequency is not finite");

    // Whatever was there, the file now reads as a list (kept as it was, or the defaults).
    const auto document = GuardedReader::parseXml (file);
    juce::Array<float> again;
    require (document != nullptr && FreqPane::readFrequencies (*document, again), "the list file is left unreadable");
    // The defaults are written from the last down, so only the values are compared.
    auto inMemory = settings.getFrequencies();
    inMemory.sort();
    again.sort();
    require (again == inMemory, "the list read differs from the file");
}

void checkState (const uint8_t* data, size_t size)
{
    const auto element = readGuardedXml (data, size);
    if (element == nullptr)
        return;

    static omnilensIO pair;
    // The document as the pair's own element and as the parent that holds it.
    pair.readXml (element.get(), XmlFlags::fullState, nullptr);
    pair.loadFromXml (element.get(), XmlFlags::fullState, nullptr);
    // The taps' parts also come alone, as elements of their own.
    for (auto* tap : {&pair.getPre(), &pair.getPost()})
    {
        tap->getAnalyser().readXml (element.get(), XmlFlags::fullState, nullptr);
        tap->getReferences().readXml (element.get(), XmlFlags::fullState, nullptr);
        tap->getAnalyser().getSwitches().readXml (element.get(), XmlFlags::fullState, nullptr);
    }

    requireLimited (pair.getSettings().getAnalyserSettings());
    for (auto* tap : {&pair.getPre(), &pair.getPost()})
    {
        requireFiniteListen (tap->getAnalyser().getSwitches());
        auto& refs = tap->getReferences();
        require (refs.getOwnReference() != nullptr, "a read left the references without the own entry");
        for (int i = 0; i < refs.size(); ++i)
            if (auto* entry = dynamic_cast<StereoAnalyzerReference*> (refs.getReference (i)))
                requireFiniteListen (entry->getSwitches());
    }

    // What was read is written and read again without harm.
    juce::XmlElement saved ("saved");
    pair.addToXml (&saved, XmlFlags::fullState);
    pair.loadFromXml (&saved, XmlFlags::fullState, nullptr);
    requireLimited (pair.getSettings().getAnalyserSettings());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    userFolder();
    checkFrequencyList (data, size);
    checkState (data, size);

    // Change messages posted meanwhile are delivered (in order, so up to a marker posted last),
    // and the queue does not grow from run to run.
    bool delivered = false;
    juce::MessageManager::callAsync ([&delivered] { delivered = true; });
    while (! delivered)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    return 0;
}
