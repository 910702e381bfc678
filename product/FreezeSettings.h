#pragma once

#include <juce_core/juce_core.h>

class Product;

/**
    The render dialog's three settings and their file "freeze.xml" in the product's data folder:
    written to the user's copy, read from it first and then from the common one (which is not
    writable on Linux). The file comes from outside: it is read through the guarded reader, and a
    format outside the registry or a save mode outside 0..1 gives 0, an empty or relative path
    the home folder.
*/
struct FreezeSettings
{
    static constexpr const char* fileName = "freeze.xml";

    int format = 0;
    int write = 0;
    juce::String path = defaultPath();

    /** The user's home folder, the path when none is stored. */
    static juce::String defaultPath();

    /** The settings from the bytes of a file; the defaults for anything it does not hold well. */
    static FreezeSettings parse (const void* data, size_t size, int numFormats);

    /** The user's copy, else the common one, else the defaults. */
    static FreezeSettings read (const Product& product, int numFormats);

    /** "settings" with "format", "write" and "path" into the user's copy; false when it could not be written. */
    bool save (const Product& product) const;

    static juce::File getUserFile (const Product& product);
    static juce::File getCommonFile (const Product& product);
};
