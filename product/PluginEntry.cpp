#include "product/VornStandalone.h"

#include "Orbolib/frame/OrboStudioFrame.h"
#include "Orbolib/frame/ScopedMessageThreadLock.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The construction starts the product's timers and listeners: not beside the message thread.
    const ScopedMessageThreadLock messageThread;
    auto* frame = new OrboStudioFrame();
    // The product hands itself to the frame, which owns and deletes it.
    new VornStandalone (frame, false);
    return frame;
}
