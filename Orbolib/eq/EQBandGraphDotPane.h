#pragma once

#include "EQAddAreaPane.h"

#include <memory>

// Stand-in until the band handles and selection pane arrive: it only holds the add area.

/** The band selection pane of the EQ graph. */
class EQBandGraphDotPane : public juce::Component
{
public:
    EQBandGraphDotPane (EQScene* scene, EQScenes* editorInstance)
        : addArea (std::make_unique<EQAddAreaPane> (scene, editorInstance))
    {
        addAndMakeVisible (*addArea);
    }

    void resized() override { addArea->setBounds (getLocalBounds()); }

    EQAddAreaPane& getAddArea() { return *addArea; }

private:
    std::unique_ptr<EQAddAreaPane> addArea;
};
