/*
 * Reads help.txt files into a database of entries and serves their titles and texts by key or by
 * component. attachProduct starts the database afresh and parses the shared file, then the
 * product's own; parseLines cuts each file into entries, follows its includes and passes every
 * entry to storeEntry. References to other keys stay in the stored text and are expanded when it
 * is asked for, so an entry may refer to one that is read later. The lock guards the database, the
 * key list and the included names.
 */
#include "DocTool.h"
#include "Product.h"

#include "Orbolib/core/DataFolders.h"
#include "Orbolib/core/GuardedReader.h"
#include "Orbolib/core/HelpTitleLookup.h"
#include "Orbolib/gui/BriskoLook.h"

JUCE_IMPLEMENT_SINGLETON (DocTool)

namespace
{
juce::String lookUpTitle (const juce::String& key)
{
    // A title lookup must not bring the tool into being, so without one the title is empty.
    if (auto* tool = DocTool::getInstanceWithoutCreating())
        return tool->getHelpTitle (key);

    return {};
}

juce::StringArray splitLines (const juce::String& text)
{
    auto lines = juce::StringArray::fromLines (text);

    // A final line break ends the last line; it starts no empty one.
    if (!lines.isEmpty() && lines[lines.size() - 1].isEmpty() &&
        (text.endsWithChar ('\n') || text.endsWithChar ('\r')))
        lines.remove (lines.size() - 1);

    return lines;
}
} // namespace

DocTool::DocTool()
    : database (new juce::DynamicObject())
{
    HelpTitleLookup::install (&lookUpTitle);
}

DocTool::~DocTool()
{
    // The lookup is taken out first, so no title request is routed here while the tool is being
    // destroyed.
    HelpTitleLookup::install (nullptr);
    clearSingletonInstance();
}

//==============================================================================
void DocTool::attachProduct (Product& p)
{
    {
        const juce::ScopedLock sl (lock);
        product = &p;
        database = new juce::DynamicObject();
        includedNames.clear();
        keyList.clear();
        productDataFolder = p.getDataFolder();
    }

    // The shared file sits one folder above the product's and is read first, so an entry of the
    // product's own file replaces a shared one with the same key.
    const auto shared = productDataFolder.getParentDirectory().getChildFile ("help.txt");
    if (shared.existsAsFile())
        parseHelpFile (shared);

    parseHelpFile (productDataFolder.getChildFile ("help.txt"));
    sendChangeMessage();
}

void DocTool::parseHelpFile (const juce::File& file)
{
    if (!file.existsAsFile())
        return;

    parseLines (splitLines (file.loadFileAsString()), file);
}

void DocTool::parseLines (const juce::StringArray& lines, const juce::File& source)
{
    juce::String header;
    juce::String text;
    bool inEntry = false;

    // Only "@" lines ahead of the first "#" line are includes; after it, such a line is part of
    // the entry's text. Lines before the first header that start with neither are dropped.
    for (const auto& line : lines)
    {
        if (line.startsWithChar ('#'))
        {
            if (inEntry)
                storeEntry (header, text, source);

            header = line;
            text.clear();
            inEntry = true;
        }
        else if (inEntry)
        {
            text << line << "\n";
        }
        else if (line.startsWithChar ('@'))
        {
            // The included file is parsed at once, before this file's own entries, so those win
            // where both define a key.
            include (line.removeCharacters ("@").trim());
        }
    }

    // No header follows the last entry, so it is stored here.
    if (inEntry)
        storeEntry (header, text, source);
}

void DocTool::include (const juce::String& name)
{
    if (name.isEmpty() || includedNames.contains (name))
        return;

    // Help files are outside input: a name may only lead to a folder inside the common data
    // folder, never to an absolute path or through ".." out of it. The segments are resolved
    // here, since the file class leaves a ".." after the first segment as it is.
    if (juce::File::isAbsolutePath (name) || name.startsWithChar ('~'))
        return;

    juce::StringArray segments;
    // For example, "packs/../shared" resolves to "shared", while "../shared" is refused because
    // nothing is left to step back from.
    for (const auto& segment : juce::StringArray::fromTokens (name, "/\\", {}))
    {
        if (segment.isEmpty() || segment == ".")
            continue;

        if (segment == "..")
        {
            if (segments.isEmpty())
                return;

            segments.remove (segments.size() - 1);
            continue;
        }

        segments.add (segment);
    }

    // A name such as "packs/.." resolves to the common folder itself and is refused too.
    if (segments.isEmpty())
        return;

    const auto folder = getCommonDataFolder().getChildFile (segments.joinIntoString ("/"));

    // The name is recorded before the file is parsed, so files that include each other by the same
    // names stop after one round.
    includedNames.add (name);
    parseHelpFile (folder.getChildFile ("help.txt"));
}

void DocTool::storeEntry (const juce::String& headerLine, const juce::String& text, const juce::File& source)
{
    // A header has the form key/title/options: "#gain/Gain/{"multi": true}" gives the key "gain",
    // the title "Gain" and a JSON object. Slashes after the second belong to the options, and a
    // bare "#gain" uses its key as the title.
    const auto header = headerLine.removeCharacters ("#");
    const auto firstSlash = header.indexOfChar ('/');
    const auto key = (firstSlash < 0 ? header : header.substring (0, firstSlash)).trim();
    const auto rest = firstSlash < 0 ? juce::String() : header.substring (firstSlash + 1);
    const auto secondSlash = rest.indexOfChar ('/');
    const auto title = (secondSlash < 0 ? rest : rest.substring (0, secondSlash)).trim();
    const auto optionsText = secondSlash < 0 ? juce::String() : rest.substring (secondSlash + 1).trim();

    if (key.isEmpty())
        return;

    juce::var options;
    // Options that do not parse are dropped, and the entry is stored without them.
    if (optionsText.isNotEmpty() && GuardedReader::parseJson (optionsText, options).failed())
        options = juce::var();

    juce::DynamicObject::Ptr entry (new juce::DynamicObject());
    entry->setProperty ("key", key);
    entry->setProperty ("title", title.isEmpty() ? key : title);
    entry->setProperty ("text", text);
    entry->setProperty ("options", options);
    entry->setProperty ("multi", options["multi"]);
    entry->setProperty ("source", source.getFullPathName());

    // The entry is complete before it is published under the lock. A repeated key replaces the
    // entry but keeps its first place in keyList.
    const juce::ScopedLock sl (lock);
    database->setProperty (key, juce::var (entry.get()));
    keyList.addIfNotAlreadyThere (key);
}

//==============================================================================
juce::var DocTool::getEntry (const juce::String& key) const
{
    if (key.isEmpty())
        return {};

    const juce::ScopedLock sl (lock);
    // The caller gets a reference to the stored object, not a copy; it stays alive even if the
    // database is replaced meanwhile.
    return database->getProperty (key);
}

juce::String DocTool::getHelpTitle (const juce::String& key) const
{
    const auto entry = getEntry (key);
    return entry.isObject() ? entry["title"].toString() : juce::String();
}

juce::String DocTool::getHelpText (const juce::String& key) const
{
    const auto entry = getEntry (key);
    return entry.isObject() ? expandReferences (entry["text"].toString()) : juce::String();
}

// The caller must hold the lock, since keyList is read here. Keys "osc", "osc.level", "env" come
// out as "osc.level", "osc", "env"; with "osc" first, its title would be put inside "#osc.level"
// and break that reference.
juce::StringArray DocTool::getExpansionOrder() const
{
    // Each key goes in front of the first key already placed that it begins with. That keeps
    // every key ahead of all its beginnings, and the first-seen order wherever keys are unrelated.
    juce::StringArray order;

    for (const auto& key : keyList)
    {
        int position = order.size();
        for (int i = 0; i < order.size(); ++i)
        {
            if (key.length() > order[i].length() && key.startsWith (order[i]))
            {
                position = i;
                break;
            }
        }
        order.insert (position, key);
    }

    return order;
}

juce::String DocTool::expandReferences (const juce::String& text) const
{
    juce::StringArray order;
    {
        const juce::ScopedLock sl (lock);
        order = getExpansionOrder();
    }

    auto result = text;
    for (const auto& key : order)
    {
        if (!result.contains ("#" + key))
            continue;

        const auto title = getHelpTitle (key);
        // The longest mark goes first: replacing "#key" at the start would leave stray "#" signs
        // from "##key" and "###key". Titles lose their "#" signs in storeEntry, so an inserted
        // title brings in no reference of its own.
        result = result.replace ("###" + key, title).replace ("##" + key, title).replace ("#" + key, title);
    }

    return result;
}

juce::Component* DocTool::findHelpComponent (juce::Component* component, bool anyId) const
{
    // The search climbs from the component through its parents. With anyId the nearest non-empty
    // ID is enough; otherwise the ID must have an entry, so a child without help falls back to its
    // parent's.
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
    {
        const auto id = c->getComponentID();
        if (id.isEmpty())
            continue;

        if (anyId || getEntry (id).isObject())
            return c;
    }

    return nullptr;
}

juce::var DocTool::getHelpEntry (juce::Component* component) const
{
    if (auto* c = findHelpComponent (component, false))
        return getEntry (c->getComponentID());

    return {};
}

juce::String DocTool::getHelpTextFor (juce::Component* component) const
{
    if (component == nullptr)
        return {};

    // Only the component's own ID counts here; parents are not searched as they are in
    // getHelpEntry.
    return getHelpText (component->getComponentID());
}

juce::AttributedString DocTool::createHelpText (juce::Component* component) const
{
    juce::AttributedString result;
    const auto entry = getHelpEntry (component);
    if (!entry.isObject())
        return result;

    const auto title = entry["title"].toString();
    const auto text = expandReferences (entry["text"].toString());
    const auto colour = BriskoLook::getInstance()->textColour;

    if (title.isNotEmpty())
    {
        result.append (title, juce::Font (16.0f, juce::Font::bold), colour);
        result.append ("\n", juce::Font (16.0f, juce::Font::bold), colour);
    }

    for (const auto& line : splitLines (text))
    {
        // A line starting with "+" becomes a bold heading set off by line breaks; the other lines
        // run together into one paragraph.
        if (line.startsWithChar ('+'))
        {
            const juce::Font heading (14.0f, juce::Font::bold);
            result.append ("\n\n", heading, colour);
            result.append (line.removeCharacters ("+").trim(), heading, colour);
            result.append ("\n", heading, colour);
            continue;
        }

        const juce::Font plain (12.0f);
        // The joining space is left out while the text so far is blank past its first character,
        // as at the start of an entry without a title.
        if (result.getText().substring (1).trim().isNotEmpty())
            result.append (" ", plain, colour);

        result.append (line, plain, colour);
    }

    result.setColour (colour);
    return result;
}

juce::StringArray DocTool::getKeys() const
{
    const juce::ScopedLock sl (lock);
    // The copy is made before the lock is released, so the caller can walk it while entries are
    // added.
    return keyList;
}

juce::StringArray DocTool::getIncludedNames() const
{
    const juce::ScopedLock sl (lock);
    return includedNames;
}
