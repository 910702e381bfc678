#include "instrument/VornGUIState.h"

#include "Orbolib/core/XmlElementFunctions.h"

#include <cmath>

namespace
{
// The layout never shows a column or panel larger than this; a restored size beyond it is cut.
constexpr double largestSize = 16384.0;

void readSize (const juce::XmlElement& element, const char* name, double& value)
{
    const auto restored = readStoredNumber (element, name, value);
    if (std::isfinite (restored))
        value = juce::jlimit (0.0, largestSize, restored);
}
// Whole sizes are written as integers ("350"), as the stored layouts have them.
void writeSize (juce::XmlElement& element, const char* name, double value)
{
    if (std::isfinite (value) && std::abs (value) < 1.0e15 && value == std::floor (value))
        element.setAttribute (name, juce::String ((juce::int64)value));
    else
        element.setAttribute (name, value);
}
} // namespace

void VornGUIState::writeXml (juce::XmlElement* element, int xmlFlags)
{
    // Presets and copies carry no layout.
    if (element == nullptr || xmlFlags != XmlFlags::fullState)
        return;

    element->setAttribute ("browserVisible", browserVisible ? 1 : 0);
    element->setAttribute ("bussesVisible", bussesVisible ? 1 : 0);
    writeSize (*element, "browserWidth", browserWidth);
    writeSize (*element, "rightColWidth", rightColWidth);
    writeSize (*element, "bussesHeight", bussesHeight);
    writeSize (*element, "waveViewHeight", waveViewHeight);
}

void VornGUIState::readXml (const juce::XmlElement* element, int, juce::UndoManager*)
{
    if (element == nullptr)
        return;

    browserVisible = element->getBoolAttribute ("browserVisible", browserVisible);
    bussesVisible = element->getBoolAttribute ("bussesVisible", bussesVisible);
    readSize (*element, "browserWidth", browserWidth);
    readSize (*element, "rightColWidth", rightColWidth);
    readSize (*element, "bussesHeight", bussesHeight);
    readSize (*element, "waveViewHeight", waveViewHeight);
}
