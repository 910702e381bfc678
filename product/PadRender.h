#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class VornPad;
class VornStandalone;

/**
    Renders pads of the product into audio files through its preview instance: one file per pad,
    2 channels, 24 bits, at the processing rate. The file names come from pad names, which come
    from presets, so every name is made a legal direct child of the target folder, distinct within
    the batch, and only a regular file there is ever replaced. Message thread.
*/
class PadRender
{
public:
    /** What happens when a file of the name is already there. */
    enum SaveMode
    {
        overwriteSilently = 0,
        incrementName = 1
    };

    /** A pad with the file it is to be written to. */
    struct Target
    {
        VornPad* pad = nullptr;
        juce::File file;
    };

    /** A pad whose render could not be started, and why. */
    struct Failure
    {
        juce::String pad;
        juce::File file;
        juce::String reason;
    };

    /**
        With a pad: that pad into path with its extension replaced. Without one: every product pad
        of the product's grid that has layers, from the last to the first, each into a child of the
        folder path named after the pad (legalStem), no two alike.
    */
    static juce::Array<Target> findTargets (VornStandalone& product, VornPad* pad, const juce::File& path,
                                            const juce::String& extension);

    /**
        The file name of a pad's render without its extension: the name made legal, trimmed, without
        leading dots and without its own extension; "pad" + the pad's index in the grid when nothing
        is left of it. So it never climbs out of the folder, names it, or hides.
    */
    static juce::String legalStem (const juce::String& padName, int padIndex);

    /**
        The first name that is not taken, starting with stem + extension, then counting in
        brackets: "x (2)", "x (3)" ...; a stem that ends in a bracketed number counts on from it.
    */
    static juce::String firstFreeName (const juce::String& stem, const juce::String& extension,
                                       const std::function<bool (const juce::String&)>& taken);

    /**
        Opens a file and a writer of the registry's format (clamped index) for every target and
        hands each to the preview instance's render. Returns the pads it could not start, each with
        its reason, after showing them in one error alert; a stream or writer that fails leaves no
        file behind. Only overwriteSilently replaces an existing name, and only a regular file;
        every other mode value increments.
    */
    static juce::Array<Failure> render (VornStandalone& product, VornPad* pad, const juce::File& path,
                                        int formatIndex, int saveMode);
};
