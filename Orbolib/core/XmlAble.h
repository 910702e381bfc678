#pragma once

#include "IdObject.h"

#include <juce_data_structures/juce_data_structures.h>
#include <memory>

/** The kinds of load and save; the value travels with every read and write, never in the XML. */
struct XmlFlags
{
    static constexpr int fullState = 0;
    static constexpr int preset = 1;
    static constexpr int productPreset = 2;
    static constexpr int soundSetupPreset = 3;
    static constexpr int duplicate = 4;
    static constexpr int idle = 7;
};

/**
    The persistence base: an object writes itself as one child element of its parent and reads
    itself back from it. The tag is the prefix plus the name of the nearest class that declares
    the persistence operations (ORBO_XMLABLE), all in lower case.
*/
class XmlAble : public virtual IdObject
{
public:
    explicit XmlAble (const juce::String& prefix = {});
    ~XmlAble() override;

    /** Writes this object as a new last child of the parent. */
    virtual void addToXml (juce::XmlElement* parent, int flags) = 0;

    /** Finds this object's child in the parent and restores from it; a missing child changes nothing. */
    virtual void loadFromXml (const juce::XmlElement* parent, int flags, juce::UndoManager* undoManager) = 0;

    /** Returns a new element with this object's tag and "type" attribute. */
    virtual std::unique_ptr<juce::XmlElement> createXml() = 0;

    virtual juce::String getTagName() const = 0;

    /** Returns this object's child of the parent (tag compared ignoring case), or null. */
    virtual juce::XmlElement* findXml (const juce::XmlElement* parent) const = 0;

    virtual juce::String getPrefix() const { return prefix; }

    virtual juce::String getTypeName() const = 0;

    /** Restores the object's own state from its own element. */
    virtual void readXml (const juce::XmlElement* element, int flags, juce::UndoManager* undoManager) = 0;

    /** Stores the object's own state into its own element. */
    virtual void writeXml (juce::XmlElement* element, int flags) = 0;

    /** The flags of the load in progress; 7 when none runs. */
    virtual int getFlags() const { return flags; }

    void setPrefix (const juce::String& newPrefix) { prefix = newPrefix; }

    /** Copies the source's state onto this object through XML; the id is kept. */
    void copyFrom (XmlAble& source, juce::UndoManager* undoManager, int flags);

    /** Same as copyFrom (source, nullptr, 0). */
    void copyFrom (XmlAble& source) { copyFrom (source, nullptr, XmlFlags::fullState); }

protected:
    // The shared text of the persistence operations; ORBO_XMLABLE binds them to a class.
    static std::unique_ptr<juce::XmlElement> makeElement (const juce::String& tagName, const juce::String& typeName);
    static juce::XmlElement* findChild (const juce::XmlElement* parent, const juce::String& tagName);
    void writeIdTo (juce::XmlElement& element) const;
    void beginLoad (int loadFlags) { flags = loadFlags; }
    void readIdFrom (const juce::XmlElement& element);
    void endLoad() { flags = XmlFlags::idle; }

    int flags = XmlFlags::idle;
    juce::String prefix;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (XmlAble)
};

/**
    Declares the six persistence operations for ClassName. The class's name gives its tag and type
    name, and addToXml and loadFromXml call ClassName's own writeXml and readXml, so a subclass that
    overrides those without declaring the operations is still written as ClassName writes it.
*/
#define ORBO_XMLABLE(ClassName)                                                                          \
public:                                                                                                  \
    static const juce::String& getXmlClassName()                                                         \
    {                                                                                                    \
        static const juce::String className (#ClassName);                                                \
        return className;                                                                                \
    }                                                                                                    \
    void addToXml (juce::XmlElement* parent, int xmlFlags) override                                      \
    {                                                                                                    \
        if (parent == nullptr)                                                                           \
            return;                                                                                      \
        auto element = ClassName::createXml();                                                           \
        writeIdTo (*element);                                                                            \
        ClassName::writeXml (element.get(), xmlFlags);                                                   \
        parent->addChildElement (element.release());                                                     \
    }                                                                                                    \
    void loadFromXml (const juce::XmlElement* parent, int xmlFlags, juce::UndoManager* undoManager) override \
    {                                                                                                    \
        beginLoad (xmlFlags);                                                                            \
        if (auto* element = ClassName::findXml (parent))                                                 \
        {                                                                                                \
            readIdFrom (*element);                                                                       \
            ClassName::readXml (element, xmlFlags, undoManager);                                         \
        }                                                                                                \
        endLoad();                                                                                       \
    }                                                                                                    \
    std::unique_ptr<juce::XmlElement> createXml() override                                               \
    {                                                                                                    \
        return makeElement (ClassName::getTagName(), ClassName::getTypeName());                          \
    }                                                                                                    \
    juce::String getTagName() const override { return (getPrefix() + getXmlClassName()).toLowerCase(); } \
    juce::XmlElement* findXml (const juce::XmlElement* parent) const override                            \
    {                                                                                                    \
        return findChild (parent, ClassName::getTagName());                                              \
    }                                                                                                    \
    juce::String getTypeName() const override { return getXmlClassName().toLowerCase(); }

/** Switches an object between two XML states; does nothing once the object is gone. */
class XmlAbleUndoableAction : public juce::UndoableAction
{
public:
    /** The old state is the target as it is now; the new state is a copy of the given element. */
    XmlAbleUndoableAction (XmlAble& target, const juce::XmlElement& newState, int flags);

    bool perform() override;
    bool undo() override;

private:
    bool apply (const juce::XmlElement& state);

    juce::WeakReference<XmlAble> target;
    std::unique_ptr<juce::XmlElement> oldState;
    std::unique_ptr<juce::XmlElement> newState;
    int flags;
};
