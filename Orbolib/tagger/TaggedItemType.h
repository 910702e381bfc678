#pragma once

#include "Orbolib/core/OnOffParameter.h"
#include "Orbolib/core/TaggedItemHandler.h"

#include <memory>

/** One kind of browsable item: the name its rows carry in the type column and its icon. */
class TaggedItemTypeDescriptor
{
public:
    virtual ~TaggedItemTypeDescriptor() = default;

    /** The name stored in the type column of the data table and compared by the filter. */
    virtual juce::String getItemTypeName() const = 0;

    /** The short id of the icon and label of the type's switch. */
    virtual juce::String getIconId() const = 0;
};

/** A descriptor of fixed texts; the file types and the product's preset types are made of it. */
class FixedItemTypeDescriptor : public TaggedItemTypeDescriptor
{
public:
    FixedItemTypeDescriptor (juce::String typeName, juce::String iconId)
        : itemTypeName (std::move (typeName))
        , icon (std::move (iconId))
    {
    }

    juce::String getItemTypeName() const override { return itemTypeName; }
    juce::String getIconId() const override { return icon; }

private:
    juce::String itemTypeName;
    juce::String icon;
};

struct TaggedFLACFile : FixedItemTypeDescriptor
{
    TaggedFLACFile()
        : FixedItemTypeDescriptor ("FLAC file", "flac")
    {
    }
};

struct TaggedWAVFile : FixedItemTypeDescriptor
{
    TaggedWAVFile()
        : FixedItemTypeDescriptor ("WAV file", "wav")
    {
    }
};

struct TaggedAIFFFile : FixedItemTypeDescriptor
{
    TaggedAIFFFile()
        : FixedItemTypeDescriptor ("AIFF file", "aiff")
    {
    }
};

// Named after the format that reads Ogg files, so the switch matches the rows it stores.
struct TaggedOGGAudioFormat : FixedItemTypeDescriptor
{
    TaggedOGGAudioFormat()
        : FixedItemTypeDescriptor ("Ogg-Vorbis file", "ogg")
    {
    }
};

struct TaggedCoreAudioFile : FixedItemTypeDescriptor
{
    TaggedCoreAudioFile()
        : FixedItemTypeDescriptor ("CoreAudio supported file", "mac")
    {
    }
};

/** An entry of the browser's type list: its switch, its descriptor and the object that previews
    or loads its items. Message thread. */
class TaggedItemType
{
public:
    /** Takes the descriptor over; the switch starts off and records no undo. */
    explicit TaggedItemType (std::unique_ptr<TaggedItemTypeDescriptor> typeDescriptor)
        : descriptor (std::move (typeDescriptor))
    {
        enabled.setUndoable (false);
    }

    TaggedItemTypeDescriptor& getDescriptor() const noexcept { return *descriptor; }
    OnOffParameter& getEnabled() noexcept { return enabled; }
    bool isEnabled() const { return enabled.isOn(); }

    /** Null once the handler is gone. */
    TaggedItemHandler* getHandler() const { return handler.get(); }
    void setHandler (TaggedItemHandler* newHandler) { handler = newHandler; }

private:
    OnOffParameter enabled{"enabled", false};
    std::unique_ptr<TaggedItemTypeDescriptor> descriptor;
    juce::WeakReference<TaggedItemHandler> handler;

    JUCE_DECLARE_NON_COPYABLE (TaggedItemType)
};
