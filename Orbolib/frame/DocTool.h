#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Product;

/**
    The process-wide database of help texts, keyed by component IDs. The texts come from the
    "help.txt" files the maker installs in the common data folder: the shared one, the product's
    own, and the folders they include. Parameters take their display names from its titles
    through the core's title hook, which the database installs while it exists.
*/
class DocTool : public juce::DeletedAtShutdown,
                public juce::KeyListener,
                public juce::MouseListener,
                public juce::ChangeBroadcaster
{
public:
    ~DocTool() override;

    JUCE_DECLARE_SINGLETON (DocTool, false)

    /** Starts a new database for the product and reads its help files whole: the included names
        and the key list are cleared with the database. Message thread. */
    void attachProduct (Product& product);

    /** Parses one help file into the database; a missing file adds nothing. */
    void parseHelpFile (const juce::File& file);

    /** The entry's title; empty when there is no entry. Any thread. */
    juce::String getHelpTitle (const juce::String& key) const;

    /** The entry's text with its references expanded; empty when there is no entry. */
    juce::String getHelpText (const juce::String& key) const;

    /**
        Replaces "###" + key, "##" + key and "#" + key by the entry's title, for every key. A key
        is taken before every key it begins with, so that a reference to the longer key names its
        own entry; otherwise in the order the keys were first seen.
    */
    juce::String expandReferences (const juce::String& text) const;

    /** From the component up: the first whose ID is a key, or with anyId the first with any ID. */
    juce::Component* findHelpComponent (juce::Component* component, bool anyId) const;

    /** The entry object of the nearest component with help, or void. */
    juce::var getHelpEntry (juce::Component* component) const;

    /** The help text of the component's own ID; empty when that ID names no entry. */
    juce::String getHelpTextFor (juce::Component* component) const;

    /** The hover help: the title in bold, then the text with "+" lines as bold sub-headings. */
    juce::AttributedString createHelpText (juce::Component* component) const;

    /** The entry object stored under the key, or void. */
    juce::var getEntry (const juce::String& key) const;

    juce::StringArray getKeys() const;
    juce::StringArray getIncludedNames() const;
    Product* getProduct() const { return product.get(); }
    juce::File getProductDataFolder() const { return productDataFolder; }

    bool keyPressed (const juce::KeyPress&, juce::Component*) override { return false; }

private:
    DocTool();

    void parseLines (const juce::StringArray& lines, const juce::File& source);
    void include (const juce::String& name);
    void storeEntry (const juce::String& header, const juce::String& text, const juce::File& source);
    juce::StringArray getExpansionOrder() const;

    juce::WeakReference<Product> product;
    juce::File productDataFolder;
    juce::StringArray includedNames;
    juce::StringArray keyList;
    juce::DynamicObject::Ptr database;

    // Titles are asked from any thread (host parameter names), attachments come from the
    // message thread.
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (DocTool)
};
