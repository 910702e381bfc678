/*
 * Loads and stores the render settings as a small XML file. Reading takes the first copy that can
 * be loaded, the user's before the common one, and sends its bytes through parse, which replaces
 * each unusable value by its default on its own. Saving writes the user's copy only.
 */
#include "product/FreezeSettings.h"

#include "Orbolib/core/DataFolders.h"
#include "Orbolib/core/GuardedReader.h"
#include "Orbolib/core/XmlElementFunctions.h"
#include "Orbolib/frame/Product.h"

#include <cmath>

namespace
{
// A stored index or mode is trusted only inside its range; anything else is the first choice.
int readChoice (const juce::XmlElement& root, const char* name, int numChoices)
{
    // The checks run on the double because converting a value outside the range of int is
    // undefined. With two choices, 1 stays 1, while 1.5, -1, 2 and NaN all give 0.
    const auto value = readStoredNumber (root, name, 0.0);
    if (!std::isfinite (value) || value != std::floor (value) || value < 0.0 || value >= (double)numChoices)
        return 0;

    return (int)value;
}
} // namespace

juce::String FreezeSettings::defaultPath()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
}

FreezeSettings FreezeSettings::parse (const void* data, size_t size, int numFormats)
{
    // Starts from the defaults, so a document that does not parse returns them unchanged and one
    // bad attribute does not discard the others.
    FreezeSettings settings;
    const auto root = GuardedReader::parseXml (data, size);

    if (root == nullptr)
        return settings;

    settings.format = readChoice (*root, "format", numFormats);
    settings.write = readChoice (*root, "write", 2);

    const auto path = root->getStringAttribute ("path");
    if (path.isNotEmpty() && juce::File::isAbsolutePath (path))
        settings.path = path;

    return settings;
}

juce::File FreezeSettings::getUserFile (const Product& product)
{
    return getUserDataFolder().getChildFile (product.getProductName()).getChildFile (fileName);
}

juce::File FreezeSettings::getCommonFile (const Product& product)
{
    return product.getDataFolder().getChildFile (fileName);
}

FreezeSettings FreezeSettings::read (const Product& product, int numFormats)
{
    // The first file that loads decides. If the user's copy is malformed, the result is the
    // defaults, not the common copy.
    for (const auto& file : {getUserFile (product), getCommonFile (product)})
    {
        juce::MemoryBlock bytes;
        if (file.existsAsFile() && file.loadFileAsData (bytes))
            return parse (bytes.getData(), bytes.getSize(), numFormats);
    }

    return {};
}

bool FreezeSettings::save (const Product& product) const
{
    juce::XmlElement root ("settings");
    root.setAttribute ("format", format);
    root.setAttribute ("write", write);
    root.setAttribute ("path", path);

    // On a first save the product's folder may not exist yet; creating one that is already there
    // counts as success.
    const auto file = getUserFile (product);
    if (!file.getParentDirectory().createDirectory())
        return false;

    juce::XmlElement::TextFormat textFormat;
    textFormat.dtd = {};
    textFormat.lineWrapLength = 60;
    return root.writeTo (file, textFormat);
}
