// Renders every icon of the embedded icon sheet into one PNG, each with its id under it, once
// large and once at the 16-pixel size where icons must still read.
//
//     icon_contact_sheet [output.png [large icon size]]     (defaults: icon-contact-sheet.png, 40)

#include "Orbolib/core/GuardedReader.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/SVGIcon.h"

#include <iostream>

namespace
{
constexpr int columns = 10;
constexpr int smallSize = 16;

// Takes ids only from the direct children of the first "g" element; icons nested deeper are not
// listed. A sheet that does not parse gives an empty list, which main reports as an error.
juce::StringArray readIconIds()
{
    juce::StringArray ids;
    const auto sheet = GuardedReader::parseXml (juce::String::fromUTF8 (iconSheetSvg));
    if (auto* group = sheet != nullptr ? sheet->getChildByName ("g") : nullptr)
        for (auto* icon : group->getChildIterator())
            if (icon->hasAttribute ("id"))
                ids.add (icon->getStringAttribute ("id"));
    return ids;
}

void drawIcon (juce::Graphics& g, const juce::String& id, juce::Rectangle<float> box)
{
    const auto* look = BriskoLook::getInstance();
    BriskoLook::fillBaseBox (g, box.getX(), box.getY(), box.getWidth(), box.getHeight());

    // An id without a path still gets its box and bevel, so it shows up as an empty cell.
    const auto path = SVGIcon::getInstance()->getIconPath (id);
    if (!path.isEmpty())
    {
        g.setColour (look->textColour);
        // The inset is a tenth of the box on each side, so a 16-pixel box leaves 12.8 pixels for
        // the icon, with its proportions kept.
        g.fillPath (path, path.getTransformToScaleToFit (box.reduced (box.getWidth() * 0.1f), true));
    }

    BriskoLook::drawBevelBox (g, juce::Colours::transparentWhite, box.getX(), box.getY(), box.getWidth(),
                              box.getHeight(), 10.0f, box.getWidth() < 20.0f ? 3.0f : -1.0f);
}

juce::Image renderSheet (const juce::StringArray& ids, int largeSize)
{
    // At the default size of 40 the sum is 80, so the minimum of 96 applies and leaves room for
    // the label; at 60 the cell is 100 wide.
    const int cellWidth = juce::jmax (96, largeSize + smallSize + 24);
    const int cellHeight = largeSize + 38;
    // Rounds up: 23 icons give (23 + 9) / 10 = 3 rows.
    const int rows = (ids.size() + columns - 1) / columns;

    juce::Image image (juce::Image::RGB, columns * cellWidth, juce::jmax (1, rows) * cellHeight, true);
    juce::Graphics g (image);
    const auto* look = BriskoLook::getInstance();
    g.fillAll (look->darkColour);

    for (int i = 0; i < ids.size(); ++i)
    {
        const auto cell = juce::Rectangle<int> ((i % columns) * cellWidth, (i / columns) * cellHeight,
                                                cellWidth, cellHeight)
                              .toFloat();
        const float top = cell.getY() + 8.0f;
        // Centres the pair of icons: at size 40 it is 40 + 8 + 16 = 64 wide, so it starts 16
        // pixels into a 96-pixel cell.
        const float left = cell.getCentreX() - (float)(largeSize + 8 + smallSize) / 2.0f;
        const float large = (float)largeSize;

        drawIcon (g, ids[i], {left, top, large, large});
        // Placed so that both icons share a bottom edge.
        drawIcon (g, ids[i],
                  {left + large + 8.0f, top + large - smallSize, (float)smallSize, (float)smallSize});

        g.setColour (look->textColour);
        g.setFont (juce::Font (11.0f));
        g.drawFittedText (ids[i], cell.withTrimmedTop (large + 12.0f).reduced (2.0f, 0.0f).toNearestInt(),
                          juce::Justification::centredTop, 1, 0.7f);
    }

    return image;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (
        argc > 1 ? juce::String (argv[1]) : juce::String ("icon-contact-sheet.png"));
    // Text that is not a number reads as 0 and is raised to 16.
    const int largeSize = argc > 2 ? juce::jlimit (16, 512, juce::String (argv[2]).getIntValue()) : 40;

    const auto ids = readIconIds();
    if (ids.isEmpty())
    {
        std::cerr << "the embedded icon sheet has no icons\n";
        return 1;
    }

    const auto image = renderSheet (ids, largeSize);

    // A JUCE FileOutputStream appends to an existing file, so an old image has to go first.
    output.deleteFile();
    juce::FileOutputStream stream (output);
    juce::PNGImageFormat png;
    if (!stream.openedOk() || !png.writeImageToStream (image, stream))
    {
        std::cerr << "could not write: " << output.getFullPathName() << "\n";
        return 1;
    }

    std::cout << ids.size() << " icons -> " << output.getFullPathName() << "\n";
    return 0;
}
