#pragma once

#include "gui/PaintHelpers.h"

#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/ParameterSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

/**
    Checks of a whole view as the user sees it in a window: a snapshot kept as a PNG in the build
    tree (beside the test program, in "views"), the view's named areas present, inside the window
    and apart, the look's colours covering most of it, and every text area wide enough for its
    text.
*/
namespace viewShots
{
/** A part of the view that must be on show, by the name a failure prints. */
struct Area
{
    juce::String name;
    juce::Component* component = nullptr;
};

/** The folder beside the test program where the view PNGs go; made when missing. */
inline juce::File shotsFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                      .getParentDirectory()
                      .getChildFile ("views");
    folder.createDirectory();
    return folder;
}

/** Writes the image as "<name>.png" into the shots folder; false when it could not be written. */
inline bool writePng (const juce::Image& image, const juce::String& name)
{
    auto file = shotsFolder().getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out) && (out.flush(), out.getStatus().wasOk());
}

/** The first component below the root, depth first, that is a T, or null. */
template <class T> T* findBelow (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* t = dynamic_cast<T*> (child))
            return t;
        if (auto* t = findBelow<T> (*child))
            return t;
    }
    return nullptr;
}

/** The area's bounds in the window's coordinates. */
inline juce::Rectangle<int> boundsIn (juce::Component& window, juce::Component& c)
{
    return window.getLocalArea (&c, c.getLocalBounds());
}

/** The areas that are gone, not on show or empty. */
inline juce::StringArray missingAreas (const std::vector<Area>& areas)
{
    juce::StringArray missing;
    for (auto& a : areas)
        if (a.component == nullptr || !a.component->isShowing() || a.component->getLocalBounds().isEmpty())
            missing.add (a.name);
    return missing;
}

/** The areas that stick out of the window. */
inline juce::StringArray areasOutside (juce::Component& window, const std::vector<Area>& areas)
{
    juce::StringArray outside;
    for (auto& a : areas)
        if (a.component != nullptr && !window.getLocalBounds().contains (boundsIn (window, *a.component)))
            outside.add (a.name + " " + boundsIn (window, *a.component).toString());
    return outside;
}

/** The pairs of areas that overlap, as "a/b". */
inline juce::StringArray overlappingAreas (juce::Component& window, const std::vector<Area>& areas)
{
    juce::StringArray pairs;
    for (size_t i = 0; i < areas.size(); ++i)
        for (size_t j = i + 1; j < areas.size(); ++j)
            if (areas[i].component != nullptr && areas[j].component != nullptr &&
                boundsIn (window, *areas[i].component).intersects (boundsIn (window, *areas[j].component)))
                pairs.add (areas[i].name + "/" + areas[j].name);
    return pairs;
}

/** Whether the colour is the look's base colour at some brightness from its dark to its light
    form (the look's faces, bevels and backgrounds are all of these). */
inline bool isOfTheLook (juce::Colour c, int tolerance = 8)
{
    const auto& look = *BriskoLook::getInstance();
    const auto base = look.baseColour;
    const double baseSum = base.getRed() + base.getGreen() + base.getBlue();
    const double k = (c.getRed() + c.getGreen() + c.getBlue()) / baseSum;
    const double darkK =
        (look.darkColour.getRed() + look.darkColour.getGreen() + look.darkColour.getBlue()) / baseSum;
    const double lightK =
        (look.lightColour.getRed() + look.lightColour.getGreen() + look.lightColour.getBlue()) / baseSum;
    if (k < darkK - 0.1 || k > lightK + 0.1)
        return false;
    return std::abs (c.getRed() - k * base.getRed()) <= tolerance &&
           std::abs (c.getGreen() - k * base.getGreen()) <= tolerance &&
           std::abs (c.getBlue() - k * base.getBlue()) <= tolerance;
}

/** The share of the image's pixels that are of the look (see isOfTheLook). */
inline double shareOfTheLook (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    int64_t ofTheLook = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ofTheLook += isOfTheLook (pixels.getPixelColour (x, y)) ? 1 : 0;
    return image.getWidth() * image.getHeight() > 0
               ? (double)ofTheLook / ((double)image.getWidth() * (double)image.getHeight())
               : 0.0;
}

/** The class of a component, readable, for failure messages. */
inline juce::String className (const juce::Component& c)
{
    int status = 0;
    std::unique_ptr<char, void (*) (void*)> name (
        abi::__cxa_demangle (typeid (c).name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name != nullptr ? juce::String (name.get()) : juce::String (typeid (c).name());
}

/** Where the look draws a text: its font, the width of a line and how many lines it may take.
    The look draws inside a 2-pixel inset, a tall area's one line turned by a quarter turn. */
struct TextArea
{
    juce::Font font;
    float width = 0.0f;
    int lines = 1;
};

inline TextArea lookTextArea (juce::Rectangle<int> bounds, const juce::Font& font, float lineHeight)
{
    const float w = juce::jmax (0.0f, (float)bounds.getWidth() - 4.0f);
    const float h = juce::jmax (0.0f, (float)bounds.getHeight() - 4.0f);
    if (h > w)
        return {font, h, 1};
    return {font, w, juce::jmax (1, juce::roundToInt (h / juce::jmax (lineHeight, 1.0f)))};
}

/** The text areas on show below the root (labels, parameter sliders that show their value,
    text buttons; the labels of combo boxes among them) whose text is wider than the lines it may
    take, as "text (needed > has) in <parent's class>". */
inline juce::StringArray textsWiderThanTheirArea (juce::Component& root)
{
    juce::StringArray narrow;
    const auto check = [&narrow] (juce::Component& c, const juce::String& text, const TextArea& area)
    {
        if (text.trim().isEmpty())
            return;
        const float needed = area.font.getStringWidthFloat (text);
        const float has = area.width * (float)area.lines;
        if (needed > has + 0.5f)
        {
            auto* parent = c.getParentComponent();
            narrow.add ("\"" + text + "\" (" + juce::String (needed, 1) + " > " + juce::String (has, 1) +
                        ") in " + (parent != nullptr ? className (*parent) : juce::String ("?")));
        }
    };

    const auto rowHeight = (float)BriskoLook::getInstance()->rowHeight;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        // A component of no size draws nothing, whatever it holds.
        if (!c.isShowing() || c.getLocalBounds().isEmpty())
            return;

        if (auto* slider = dynamic_cast<ParameterSlider*> (&c))
        {
            // A slider with an icon shows the icon; one without shows its value on one line in
            // the look's label font for its size, inside a 2-pixel inset.
            if (!slider->hasIconOutline() && !slider->isBeingEdited())
                check (c, slider->getShownText(),
                       {BriskoLook::getLabelFont ((float)c.getWidth(), (float)c.getHeight()),
                        (float)c.getWidth() - 4.0f, 1});
        }
        else if (auto* label = dynamic_cast<juce::Label*> (&c))
        {
            // The look draws a label in a plain font of the label's height; a label that may
            // squeeze its text lays it out in rows of the look's row height.
            const juce::Font font (label->getFont().getHeight());
            if (!label->isBeingEdited())
                check (
                    c, label->getText(),
                    lookTextArea (label->getLocalBounds(), font,
                                  label->getMinimumHorizontalScale() == 1.0f ? font.getHeight() : rowHeight));
        }
        else if (auto* button = dynamic_cast<juce::TextButton*> (&c))
        {
            // A button's text is the look's label font for the smaller side of the button.
            const auto side = (float)juce::jmin (button->getWidth(), button->getHeight()) - 4.0f;
            check (c, button->getButtonText(),
                   lookTextArea (button->getLocalBounds(), BriskoLook::getLabelFont (side, side), rowHeight));
        }

        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (root);
    return narrow;
}

/** What one view must show: every check at once, so that a failure names all that is wrong. */
struct ViewReport
{
    juce::StringArray missing, outside, overlapping, narrowTexts;
    double lookShare = 0.0;
    bool written = false;
};

/** Snapshots the window, writes it as "<name>.png" and checks the areas in it, and the texts
    below the text roots (all of the window when none is given). */
inline ViewReport checkView (const juce::String& name, juce::Component& window,
                             const std::vector<Area>& areas,
                             const std::vector<juce::Component*>& textRoots = {})
{
    ViewReport report;
    const auto image = snapshot (window);
    report.written = writePng (image, name);
    report.missing = missingAreas (areas);
    report.outside = areasOutside (window, areas);
    report.overlapping = overlappingAreas (window, areas);
    report.lookShare = shareOfTheLook (image);
    if (textRoots.empty())
        report.narrowTexts = textsWiderThanTheirArea (window);
    for (auto* root : textRoots)
        if (root != nullptr)
            report.narrowTexts.addArray (textsWiderThanTheirArea (*root));
    return report;
}
} // namespace viewShots
