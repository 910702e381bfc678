#include "PresetListListener.h"
#include "XmlAble.h"

void PresetListListener::applyPreset (PresetListBase*, const juce::XmlElement* element,
                                      juce::UndoManager* undoManager, int xmlFlags)
{
    if (element == nullptr)
        return;

    if (auto* persistent = dynamic_cast<XmlAble*> (this))
        persistent->readXml (element, xmlFlags, undoManager);
}
