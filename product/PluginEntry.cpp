#include "product/VornStandalone.h"

#include "Orbolib/frame/OrboStudioFrame.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* frame = new OrboStudioFrame();
    // The product hands itself to the frame, which owns and deletes it.
    new VornStandalone (frame, false);
    return frame;
}
