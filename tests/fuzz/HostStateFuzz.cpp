// The state a host hands back (setStateInformation): our binary form, or anything else.
#include "FuzzChecks.h"
#include "Orbolib/frame/AudioProcessorLight.h"

using namespace fuzzChecks;

namespace
{
// A processor whose state is the element it was last given, so that what the host gets back from
// getStateInformation is exactly what setStateInformation restored.
class StateEcho : public AudioProcessorLight
{
public:
    StateEcho()
        : AudioProcessorLight (BusesProperties())
    {
    }

    void setStateFromXml (const juce::XmlElement& element) override
    {
        state = std::make_unique<juce::XmlElement> (element);
    }

    std::unique_ptr<juce::XmlElement> createStateXml() override
    {
        return state != nullptr ? std::make_unique<juce::XmlElement> (*state) : nullptr;
    }

    std::unique_ptr<juce::XmlElement> state;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    juce::String error;
    const auto parsed = AudioProcessorLight::parseStateData (data, (int) size, &error);
    requireGuardedXml (parsed.get(), error);

    static StateEcho processor;
    processor.state.reset();
    processor.setStateInformation (data, (int) size);
    require ((processor.state != nullptr) == (parsed != nullptr), "the host's state is restored unlike it is read");

    if (processor.state != nullptr)
    {
        // What the host saves from a restored state restores to the same state.
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        const auto again = AudioProcessorLight::parseStateData (saved.getData(), (int) saved.getSize(), &error);
        require (again != nullptr, "a restored state cannot be restored once saved");
        require (canonical (*again) == canonical (*processor.state), "a restored state changes when saved and restored");
    }

    return 0;
}
