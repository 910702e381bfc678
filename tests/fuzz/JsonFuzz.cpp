// Outside JSON ("styles.json", product tables, tool options) as bytes and as text.
#include "FuzzChecks.h"

using namespace fuzzChecks;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::var value;
    const auto fromBytes = GuardedReader::parseJson (data, size, value);
    requireGuardedJson (fromBytes, value);

    // Input that is not well-formed UTF-8, or is too long for an int length, goes through the byte
    // overload alone.
    if (const auto text = asValidText (data, size))
    {
        juce::var fromTextValue;
        const auto fromText = GuardedReader::parseJson (*text, fromTextValue);
        requireGuardedJson (fromText, fromTextValue);
        // Refusals are compared too: requireGuardedJson has by then shown both values void, so
        // their serialised forms match as well.
        require (fromText.wasOk() == fromBytes.wasOk()
                     && juce::JSON::toString (fromTextValue, true) == juce::JSON::toString (value, true),
                 "a text and its bytes read differently");
    }

    return 0;
}
