#include "ImageComp.h"

#include "BriskoLook.h"
#include "ImageHeader.h"

#include "Orbolib/core/ManagedFile.h"

namespace
{
// Far above any image of 8192 x 8192 a user keeps; the file is read once, checked and decoded
// from the same bytes, so it cannot change in between.
constexpr juce::int64 maxFileBytes = 256 * 1024 * 1024;
} // namespace

ImageComp::ImageComp (ManagedFile& f)
    : managedFile (&f)
{
    f.addChangeListener (this);
    update();
    setBufferedToImage (true);
}

ImageComp::~ImageComp()
{
    if (auto* f = managedFile.get())
        f->removeChangeListener (this);
}

juce::Image ImageComp::loadChecked (const juce::File& f)
{
    if (f.getSize() <= 0 || f.getSize() > maxFileBytes)
        return {};

    juce::MemoryBlock bytes;
    if (!f.loadFileAsData (bytes))
        return {};

    return ImageHeader::decode (bytes.getData(), bytes.getSize());
}

void ImageComp::update()
{
    auto* f = managedFile.get();
    if (f == nullptr || f->getFile() == file)
        return;

    file = f->getFile();

    if (juce::ImageFileFormat::findImageFormatForFileExtension (file) != nullptr)
    {
        image = loadChecked (file);
        repaint();
    }
}

void ImageComp::changeListenerCallback (juce::ChangeBroadcaster*)
{
    update();
}

void ImageComp::paint (juce::Graphics& g)
{
    g.fillAll (BriskoLook::getInstance()->darkColour);

    if (image.isValid())
        g.drawImage (image, 0, 0, getWidth(), getHeight(), 0, 0, image.getWidth(), image.getHeight());
}
