#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ManagedFile;

/** Shows the image file a managed file names, stretched over the component. A file whose header
    is unreadable or claims more than 8192 pixels on a side shows the empty image. Message thread only. */
class ImageComp : public juce::ChangeListener, public juce::Component
{
public:
    explicit ImageComp (ManagedFile& file);
    ~ImageComp() override;

    /** Loads the image of a file, checking its header first; an empty image when refused. */
    static juce::Image loadChecked (const juce::File& file);

    const juce::Image& getImage() const { return image; }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void paint (juce::Graphics& g) override;

private:
    void update();

    juce::Image image;
    juce::File file;
    juce::WeakReference<ManagedFile> managedFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageComp)
};
