// Bytes as the UI state an editor gets back from the host, restored into stretchable rows:
// indices and sizes are used only within their ranges, and the layout stays finite and inside.
#include "FuzzChecks.h"
#include "Orbolib/core/GuardedReader.h"
#include "Orbolib/gui/SimpleStrecher.h"
#include "Orbolib/gui/UIStateSource.h"

#include <cmath>

using namespace fuzzChecks;

namespace
{
class StateHolder : public juce::Component, public UIStateSource
{
public:
    explicit StateHolder (juce::XmlElement& state)
        : uiState (state)
    {
    }
    juce::XmlElement* getUIState (const juce::String&, int) override { return &uiState; }
    juce::XmlElement& uiState;
};

juce::Component* row (const juce::String& id = {})
{
    auto* c = new juce::Component();
    c->setComponentID (id);
    return c;
}

void restoreAndCheck (juce::XmlElement& state, bool vertical, bool fit)
{
    StateHolder holder (state);
    holder.setSize (300, 400);

    SimpleStrecher rows (vertical, fit);
    rows.setComponentID ("rows");
    rows.addRow (row(), false, true, 20, 200, 40);
    rows.addRow (row ("middle"), false, true, 0, 16384, 50);
    rows.addRow (row(), !fit, true, 20, 400, fit ? 30 : -1.0);
    rows.setSize (300, 400);
    holder.addAndMakeVisible (rows);
    rows.setSize (301, 401);

    // Three rows of at most 16384 and two bars: anything longer came from an unchecked value.
    const int longest = 3 * 16384 + 2 * 64;
    require (rows.getWidth() >= 0 && rows.getWidth() <= longest && rows.getHeight() >= 0 &&
                 rows.getHeight() <= longest,
             "a restored size reached the container's length");

    for (int i = 0; i < rows.getNumRows(); ++i)
    {
        auto* r = rows.getRow (i);
        require (std::isfinite (r->size) && r->size >= -1.0 && r->size <= 16384.0,
                 "a restored size outside its range was taken");

        if (r->component->isVisible())
            require (rows.getLocalBounds().contains (r->component->getBounds()) ||
                         r->component->getBounds().isEmpty(),
                     "a row was laid out outside its container");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const bool initialised = []
    {
        juce::MessageManager::getInstance();
        return true;
    }();
    juce::ignoreUnused (initialised);

    auto state = readGuardedXml (data, size);
    if (state == nullptr)
        return 0;

    for (const bool vertical : {true, false})
        for (const bool fit : {false, true})
            restoreAndCheck (*state, vertical, fit);

    return 0;
}
