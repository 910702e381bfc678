#pragma once

#include "Orbolib/tagger/TaggedItemType.h"

/** The product's preset files as browser items: pad presets, whole kits and layer presets. */
struct TaggedVornPad : FixedItemTypeDescriptor
{
    TaggedVornPad()
        : FixedItemTypeDescriptor ("VornPad", "pad")
    {
    }
};

struct TaggedVornPreset : FixedItemTypeDescriptor
{
    TaggedVornPreset()
        : FixedItemTypeDescriptor ("Vorn", "pads")
    {
    }
};

struct TaggedVornLayerPreset : FixedItemTypeDescriptor
{
    TaggedVornLayerPreset()
        : FixedItemTypeDescriptor ("SoundSetup", "layer")
    {
    }
};
