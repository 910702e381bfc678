#pragma once

#include "instrument/PadGridGUI.h"

class SlaveInstance;

/**
    The pad grid of the preview instance's shared product, shown in the browser's preview slot: a
    press on a tile previews its pad (any button, any modifier), its sliders are hidden, and the
    tile block is centred. The instance is held weakly. Message thread only.
*/
class PreviewPadGrid : public PadGridGUI
{
public:
    PreviewPadGrid (PadGrid& grid, SlaveInstance* instance);
    ~PreviewPadGrid() override;

    /** The pad's own tile with its children hidden, the grid listening to its mouse. */
    juce::Component* createPadComponent (int column, int row) override;

    /** Square tiles of the side that fits, touching, the block centred. */
    void resized() override;

    /** A press on a tile previews its pad; elsewhere, or once the instance is gone, nothing. */
    void mouseDown (const juce::MouseEvent& e) override;

    SlaveInstance* getInstance() const;

private:
    juce::WeakReference<SlaveInstance> instance;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreviewPadGrid)
};
