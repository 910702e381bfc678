#pragma once

#include "IconSource.h"
#include "NamedObject.h"

#include <memory>

/** What the browser, the drag payload and drop targets see of an entry: a file, a type text and a name. */
class TaggedItemBase : public virtual NamedObject, public virtual DraggableObject
{
public:
    ~TaggedItemBase() override;

    juce::String getIconName() const override = 0;

    /** Reads the entry's data when it has not done so yet (a database entry reads its row here). */
    virtual void ensureLoaded() {}

    /** Stops a preview the entry started. */
    virtual void stopPreview() {}

    /** The type text a handler compares with its own type name. */
    virtual juce::String getType() = 0;
    virtual juce::File getFile() = 0;

    /** An independent copy. */
    virtual std::unique_ptr<TaggedItemBase> createCopy() = 0;

    virtual bool differs (TaggedItemBase& other) { return !equals (other); }

    /** The same file (paths compared ignoring case) and exactly the same type text. */
    virtual bool equals (TaggedItemBase& other);

    /** Whether the type text equals the type name, ignoring case. */
    bool isOfType (const juce::String& typeName) { return getType().equalsIgnoreCase (typeName); }

    /** Whether the file exists as a file (not a directory). */
    bool fileExists() { return getFile().existsAsFile(); }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (TaggedItemBase)
};
