/*
 * Holds the shared palette and paints JUCE's stock widgets with it. The constructor derives the
 * colours, registers some under JUCE colour ids, builds the combo box arrow and supplies the menu
 * icons. The overrides typically paint in layers: a flat face, the text, a tint for the state, and
 * a bevel over the edges. They lean on static helpers for boxes, bevels and text, which other
 * components can call directly and which reach the palette through look(). The text helper leaves
 * its font and colour set in the Graphics context, and some strokes drawn after it depend on that
 * colour.
 */
#include "BriskoLook.h"

#include "IconButton.h"
#include "SVGIcon.h"
#include "WidgetKit.h"
#include "Orbolib/core/MenuIcons.h"

JUCE_IMPLEMENT_SINGLETON (BriskoLook)

BriskoLook::BriskoLook()
{
    // Each colour is derived from the ones before it, so the order matters.
    baseColour = juce::Colour (82, 81, 80);
    // Multiplying the brightness keeps the hue and clamps at full brightness. From the base's
    // strongest channel of 82 this gives about 164 here and about 41 for darkColour.
    lightColour = baseColour.withMultipliedBrightness (2.0f);
    darkColour = baseColour.withMultipliedBrightness (0.5f);
    shadowColour = darkColour.withAlpha (0.75f);
    blackColour = juce::Colours::black;
    greyColour = juce::Colours::grey.withMultipliedBrightness (1.5f);
    accentColour = juce::Colour (108, 150, 196);
    hoverColour = accentColour.withAlpha (0.2f);
    textColour = juce::Colours::white;
    dimTextColour = juce::Colours::white.withMultipliedBrightness (0.75f);

    // These ids serve the stock JUCE code that looks colours up itself, such as the base class
    // drawing behind drawPopupMenuItem. The values are copied here, so changing a palette field
    // later does not change what those widgets show.
    setColour (juce::ListBox::textColourId, textColour);
    setColour (juce::TextEditor::highlightColourId, accentColour);
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accentColour);
    setColour (juce::PopupMenu::highlightedTextColourId, textColour);
    setColour (juce::PopupMenu::textColourId, textColour);
    setColour (juce::PopupMenu::headerTextColourId, textColour);

    // The point lies at the bottom, since y grows downwards. Only the proportions matter, because
    // drawComboBox scales the path to fit its button.
    juce::Path triangle;
    triangle.addTriangle (0.0f, 0.0f, 7.5f, 15.0f, 15.0f, 0.0f);
    arrowPath = triangle.createPathWithRoundedCorners (5.0f);

    // The look exists before any menu of the editor shows, so the model's menus get their icons.
    MenuIcons::setProvider ([] (const juce::String& id, bool highlighted) -> std::unique_ptr<juce::Drawable> {
        // The icon store is fetched when a menu asks for an icon, not while this constructor runs.
        return SVGIcon::getInstance()->createIconDrawable (id, highlighted);
    });
    WidgetKit::install();
}

BriskoLook::~BriskoLook()
{
    // The framework deletes this object at shutdown, so the singleton's pointer has to be cleared
    // here; otherwise getInstance() would hand out a dangling one.
    clearSingletonInstance();
}

const BriskoLook& BriskoLook::look()
{
    // Creates the look on first use, so the static helpers work without any set-up by the caller.
    // The singleton pointer is set only after the constructor has returned, so code running inside
    // the constructor cannot reach the look this way.
    return *getInstance();
}

//==============================================================================
void BriskoLook::fillRoundedBox (juce::Graphics& g, juce::Colour colour, float x, float y, float w, float h,
                                 float cornerRadius)
{
    g.setColour (colour);
    // Only a negative radius is replaced by the standard 5; a radius of 0 is kept and gives square
    // corners.
    g.fillRoundedRectangle (x, y, w, h, cornerRadius < 0.0f ? getCornerRadius() : cornerRadius);
}

void BriskoLook::fillBaseBox (juce::Graphics& g, float x, float y, float w, float h, float cornerRadius)
{
    fillRoundedBox (g, look().baseColour, x, y, w, h, cornerRadius);
}

void BriskoLook::drawBevelBox (juce::Graphics& g, juce::Colour colour, float x, float y, float w, float h,
                               float depth, float cornerRadius)
{
    // A gradient whose two ends coincide has no direction; an empty area has no bevel anyway.
    if (w <= 0.0f || h <= 0.0f)
        return;

    // The comparison is exact, so other fully transparent colours are not replaced by the base
    // colour.
    if (colour == juce::Colours::transparentWhite)
        colour = look().baseColour;

    // The three shades come from the colour passed in, not from the palette's darkColour and
    // lightColour. A channel of 82 gives about 41, 123 and 164.
    const float radius = cornerRadius < 0.0f ? getCornerRadius() : cornerRadius;
    const auto dark = colour.withMultipliedBrightness (0.5f);
    const auto light = colour.withMultipliedBrightness (1.5f);
    const auto bright = colour.withMultipliedBrightness (2.0f);

    if (depth > 0.0f)
    {
        // Raised means lit from above: the outline runs from light at the top to dark at the
        // bottom, then a dark band is laid along the bottom and a bright one along the top.
        g.setGradientFill (juce::ColourGradient (light, x, y, dark, x, y + h, false));
        g.drawRoundedRectangle (x, y, w, h, radius, 1.0f);

        // Limits the bands to the box. With depth 10 a box 24 high is shaded from y + 14 to y + 24
        // and brightened from y to y + 10; a box 6 high uses 6 for both, so neither gradient
        // starts or ends outside it.
        const float d = juce::jmin (depth, h);
        g.setGradientFill (juce::ColourGradient (dark.withAlpha (0.0f), x, y + h - d, dark.withAlpha (0.2f),
                                                 x, y + h, false));
        // The whole box is filled, yet only the band shows: beyond its ends a gradient keeps its
        // end colour, which is fully transparent on the inner side. Filling the full rounded shape
        // also makes the band follow the corners.
        g.fillRoundedRectangle (x, y, w, h, radius);

        g.setGradientFill (
            juce::ColourGradient (bright.withAlpha (0.2f), x, y, bright.withAlpha (0.0f), x, y + d, false));
        g.fillRoundedRectangle (x, y, w, h, radius);
    }
    else
    {
        // The outline is the raised one turned upside down, dark at the top and light at the
        // bottom, which reads as sunken.
        g.setGradientFill (juce::ColourGradient (light, x, y + h, dark, x, y, false));
        g.drawRoundedRectangle (x, y, w, h, radius, 1.0f);

        const float d = juce::jmin (std::abs (depth), h);
        // Depth 0, which drawScrollbar passes for its track, stops at the outline, since a band of
        // no height would give a gradient with coinciding ends. Depth -10 adds a faint shadow
        // under the top edge.
        if (d > 0.0f)
        {
            g.setGradientFill (
                juce::ColourGradient (dark.withAlpha (0.1f), x, y, dark.withAlpha (0.0f), x, y + d, false));
            g.fillRoundedRectangle (x, y, w, h, radius);
        }
    }
}

void BriskoLook::drawFittedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                                 juce::Justification justification, float minimumHorizontalScale,
                                 float fontHeight)
{
    drawFittedTextIn (g, text, area, justification, minimumHorizontalScale, fontHeight, look().textColour);
}

void BriskoLook::drawFittedTextIn (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                                   juce::Justification justification, float minimumHorizontalScale,
                                   float fontHeight, juce::Colour colour)
{
    const auto& l = look();
    // The inset of 2 on each side takes 4 off each dimension; the floor at 0 keeps areas smaller
    // than that from getting a negative size.
    const float x = area.getX() + 2.0f;
    const float y = area.getY() + 2.0f;
    const float w = juce::jmax (0.0f, area.getWidth() - 4.0f);
    const float h = juce::jmax (0.0f, area.getHeight() - 4.0f);

    // Three cases set the font. A scale other than 1 picks the automatic font, an explicit height
    // then overrides it, and a scale of exactly 1 without a height keeps the font already in the
    // context. The smaller side is used for sizing because in a tall area the turned line is only
    // as high as the area is wide.
    if (minimumHorizontalScale != 1.0f)
        g.setFont (getLabelFont (w, juce::jmin (w, h)));

    if (fontHeight >= 0.0f)
        g.setFont (juce::Font (fontHeight));

    // This is set before any state is saved below, so the colour is still active when the method
    // returns, even for turned text. The lines under property labels and section headers are drawn
    // with it.
    g.setColour (colour);

    if (h > w)
    {
        // Tall areas get one line turned by a quarter turn about the area's centre, so the text
        // stays inside the area wherever the area lies.
        const auto centre = area.getCentre();
        // Callers go on to draw bevels and tints in the same context, so the rotation must be
        // undone on leaving. For an area of 24 by 104 the inset leaves 20 by 100; the text is laid
        // out in a rectangle of 100 by 20 with the same centre, which the turn fits back into the
        // area.
        juce::Graphics::ScopedSaveState save (g);
        g.addTransform (
            juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi, centre.x, centre.y));
        g.drawText (text, juce::Rectangle<float> (h, w).withCentre (centre), justification, true);
        return;
    }

    // With the automatic font a line counts as a full row: an area 52 high leaves 48, which allows
    // 48 / 24 = 2 lines.
    const float lineHeight =
        minimumHorizontalScale == 1.0f ? g.getCurrentFont().getHeight() : (float)l.rowHeight;
    // The floor of 1 avoids a division by zero and keeps a tiny font from producing a huge line
    // count.
    const int maxLines = juce::roundToInt (h / juce::jmax (lineHeight, 1.0f));
    // Rounds outwards so that the integer box covers the whole inset area. With x = 2.5 and w =
    // 10.2 the right edge is 12.7, giving left 2 and width 13 - 2 = 11; plain truncation would
    // give 10 and could squeeze the text needlessly.
    const int left = (int)std::floor (x);
    const int top = (int)std::floor (y);
    g.drawFittedText (text, left, top, (int)std::ceil (x + w) - left, (int)std::ceil (y + h) - top,
                      justification, maxLines, minimumHorizontalScale);
}

juce::Font BriskoLook::getLabelFont (float, float height)
{
    // The width plays no part. A height of 10 gives a font of 8, and from a height of 15 upwards
    // the cap of 12 applies. An exact 0 stands for the row height of 24, so it also ends at 12.
    const float h = height == 0.0f ? (float)look().rowHeight : height;
    return juce::Font (juce::jmin (0.8f * h, 12.0f));
}

void BriskoLook::drawStandardBevel (juce::Graphics& g, float x, float y, float w, float h, bool raised) const
{
    // The sign of the depth selects the branch in drawBevelBox; the size of 10 is the same for
    // both looks.
    drawBevelBox (g, baseColour, x, y, w, h, raised ? 10.0f : -10.0f, getCornerRadius());
}

//==============================================================================
void BriskoLook::drawScrollbarButton (juce::Graphics& g, juce::ScrollBar&, int width, int height,
                                      int buttonDirection, bool, bool isMouseOverButton, bool isButtonDown)
{
    const float w = (float)width, h = (float)height;
    juce::Path arrow;

    // Direction 2 points down and 0 points up. Any other direction leaves the path empty, so the
    // buttons of a horizontal bar show just the bevel.
    if (buttonDirection == 2)
        arrow.addTriangle (0.0f, 0.0f, w / 2.0f, h, w, 0.0f);
    else if (buttonDirection == 0)
        arrow.addTriangle (w / 2.0f, 0.0f, w, h, 0.0f, h);

    // The arrow is inset by 2 on each side, so a button of 4 or less has no room for it. A button
    // of 24 by 24 leaves 20 by 20, into which the arrow is scaled with its proportions kept.
    if (!arrow.isEmpty() && w > 4.0f && h > 4.0f)
    {
        arrow = arrow.createPathWithRoundedCorners (5.0f);
        arrow.applyTransform (arrow.getTransformToScaleToFit (2.0f, 2.0f, w - 4.0f, h - 4.0f, true));
        g.setColour (textColour);

        if (isMouseOverButton || isButtonDown)
            g.fillPath (arrow);
        else
            g.strokePath (arrow, juce::PathStrokeType (1.0f));
    }

    drawStandardBevel (g, 0.0f, 0.0f, w, h, true);
}

void BriskoLook::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool, bool)
{
    g.fillAll (baseColour.darker (0.4f));
    drawBevelBox (g, baseColour, (float)x, (float)y, (float)width, (float)height, 0.0f, getCornerRadius());

    // The thumb's start and size run along the bar, while its other two numbers come from the
    // track. A vertical track with x 0 and width 24, start 40 and size 60 gives the rectangle (0,
    // 40, 24, 60). A thumb of size 0 gets no bevel, because drawBevelBox returns on an empty area.
    const auto thumb = isScrollbarVertical
                           ? juce::Rectangle<int> (x, thumbStartPosition, width, thumbSize).toFloat()
                           : juce::Rectangle<int> (thumbStartPosition, y, thumbSize, height).toFloat();

    fillRoundedBox (g, baseColour, thumb.getX(), thumb.getY(), thumb.getWidth(), thumb.getHeight(), 5.0f);
    drawStandardBevel (g, thumb.getX(), thumb.getY(), thumb.getWidth(), thumb.getHeight(), true);
}

int BriskoLook::getDefaultScrollbarWidth()
{
    return rowHeight;
}

int BriskoLook::getScrollbarButtonSize (juce::ScrollBar&)
{
    // Matches getDefaultScrollbarWidth, so a bar of default width has square end buttons.
    return rowHeight;
}

void BriskoLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool,
                                       bool)
{
    const float w = (float)button.getWidth(), h = (float)button.getHeight();
    // The colour JUCE passes in is ignored; the toggle state alone chooses the face. No bevel is
    // drawn here, because drawButtonText and drawToggleButton add it after the text.
    fillRoundedBox (g, button.getToggleState() ? accentColour : baseColour, 0.0f, 0.0f, w, h, 5.0f);

    // Edges that touch a neighbouring button get a grey line. On the bottom and right it sits one
    // pixel inside, as a line at h or w would fall on the clip edge.
    g.setColour (greyColour);
    if (button.isConnectedOnBottom())
        g.drawLine (0.0f, h - 1.0f, w, h - 1.0f);
    if (button.isConnectedOnTop())
        g.drawLine (0.0f, 0.0f, w, 0.0f);
    if (button.isConnectedOnLeft())
        g.drawLine (0.0f, 0.0f, 0.0f, h);
    if (button.isConnectedOnRight())
        g.drawLine (w - 1.0f, 0.0f, w - 1.0f, h);
}

void BriskoLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isMouseOverButton,
                                 bool isButtonDown)
{
    const float w = (float)button.getWidth(), h = (float)button.getHeight();
    // JUCE calls this after drawButtonBackground, so the face is already there. Scale 0 and height
    // -1 ask for the automatic font.
    drawFittedTextIn (g, button.getButtonText(), {w, h}, juce::Justification::centred, 0.0f, -1.0f,
                      isButtonDown ? greyColour : textColour);

    if (!button.isEnabled())
    {
        // Laid over the text so that it dims along with the face. The hover tint sits in the other
        // branch, so a disabled button does not react to the mouse.
        g.setColour (shadowColour);
        g.fillAll();
    }
    else if (isMouseOverButton)
    {
        fillRoundedBox (g, hoverColour, 0.0f, 0.0f, w, h, 5.0f);
    }

    // Comes last so that neither tint covers the edge; it turns sunken while the button is held
    // down.
    drawStandardBevel (g, 0.0f, 0.0f, w, h, !isButtonDown);
}

void BriskoLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isMouseOverButton,
                                   bool isButtonDown)
{
    const float w = (float)button.getWidth(), h = (float)button.getHeight();
    // The face comes from the same routine as for text buttons. The colour argument has no effect
    // there.
    drawButtonBackground (g, button, darkColour, isMouseOverButton, isButtonDown);
    drawFittedTextIn (g, button.getButtonText(), {w, h}, juce::Justification::centred, 0.0f, -1.0f,
                      accentColour);
    drawStandardBevel (g, 0.0f, 0.0f, w, h, true);

    if (isMouseOverButton)
        fillRoundedBox (g, hoverColour, 0.0f, 0.0f, w, h, 5.0f);
}

void BriskoLook::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                              bool ticked, bool, bool, bool)
{
    auto mark = SVGIcon::getInstance()->getIconPath (ticked ? "checked" : "empty");
    // Without an outline or a target size there is nothing to scale, so the box is left undrawn.
    if (mark.isEmpty() || w <= 0.0f || h <= 0.0f)
        return;

    g.setColour (textColour);
    g.fillPath (mark, mark.getTransformToScaleToFit (x - 5.0f, y, w, h, true));
}

void BriskoLook::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button, bool isMouseOverButton,
                                     bool isButtonDown)
{
    juce::LookAndFeel_V2::drawDrawableButton (g, button, isMouseOverButton, isButtonDown);
    // Goes on top of what the base class has painted, and turns sunken while the button is down.
    drawStandardBevel (g, 0.0f, 0.0f, (float)button.getWidth(), (float)button.getHeight(), !isButtonDown);
}

void BriskoLook::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                               const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    g.fillAll (darkColour);
    textLayout.draw (g, textArea.toFloat());
    drawStandardBevel (g, 0.0f, 0.0f, (float)alert.getWidth(), (float)alert.getHeight(), true);
}

void BriskoLook::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // An opaque component must paint every pixel itself, since JUCE does not draw what lies behind
    // it. A rounded box would leave the corners unpainted, so that case fills the whole area.
    if (editor.isOpaque())
        g.fillAll (darkColour);
    else
        fillRoundedBox (g, baseColour, 0.0f, 0.0f, (float)width, (float)height, 5.0f);

    drawStandardBevel (g, 0.0f, 0.0f, (float)width, (float)height, false);
}

void BriskoLook::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    // JUCE calls this after the editor's contents have been drawn, so this bevel lies above the
    // text.
    drawStandardBevel (g, 0.0f, 0.0f, (float)width, (float)height, false);
}

void BriskoLook::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (baseColour);
    drawStandardBevel (g, 0.0f, 0.0f, (float)width, (float)height, true);
}

void BriskoLook::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                    bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                    const juce::String& text, const juce::String& shortcutKeyText,
                                    const juce::Drawable* icon, const juce::Colour* itemTextColour)
{
    // The base class looks its colours up by id, so the text and highlight follow the setColour
    // calls in the constructor. An item's own text colour, when given, takes precedence.
    juce::LookAndFeel_V2::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked,
                                             hasSubMenu, text, shortcutKeyText, icon, itemTextColour);
}

juce::Font BriskoLook::getPopupMenuFont()
{
    // The base class also measures items with this font, so changing it alters the size of the
    // menus as well as the text.
    return juce::Font (12.0f);
}

void BriskoLook::drawMenuBarBackground (juce::Graphics& g, int, int, bool, juce::MenuBarComponent&)
{
    g.fillAll (baseColour);
}

void BriskoLook::drawMenuBarItem (juce::Graphics& g, int width, int height, int, const juce::String& itemText,
                                  bool isMouseOverItem, bool isMenuOpen, bool, juce::MenuBarComponent&)
{
    g.fillAll (isMouseOverItem || isMenuOpen ? juce::Colours::red : baseColour);

    g.setColour (textColour);
    // Inset by 1 to stay clear of the frame drawn next, which uses the same colour.
    g.drawFittedText (itemText, 1, 1, width - 2, height - 2, juce::Justification::centred, 2);
    g.drawRect (0, 0, width, height, 1);
}

void BriskoLook::drawComboBox (juce::Graphics& g, int, int, bool isButtonDown, int buttonX, int buttonY,
                               int buttonW, int buttonH, juce::ComboBox& box)
{
    const auto button = juce::Rectangle<int> (buttonX, buttonY, buttonW, buttonH).toFloat();

    // The arrow area loses 1 on each side, so a button of 2 or less would leave nothing to scale
    // into.
    if (buttonW > 2 && buttonH > 2)
    {
        const auto arrowArea = button.reduced (1.0f);
        const auto toArea = arrowPath.getTransformToScaleToFit (arrowArea, true);
        g.setColour (textColour);
        g.fillPath (arrowPath, toArea);

        // The black arrow uses the same transform and so covers the white one exactly.
        if (isButtonDown)
        {
            g.setColour (blackColour);
            g.fillPath (arrowPath, toArea);
        }
    }

    if (isButtonDown)
    {
        g.setColour (hoverColour);
        g.fillRect (button);
    }

    // The shadow dims the whole box, not only the button part that the other steps paint.
    if (!box.isEnabled())
    {
        g.setColour (shadowColour);
        g.fillAll();
    }

    drawStandardBevel (g, button.getX(), button.getY(), button.getWidth(), button.getHeight(), true);
}

void BriskoLook::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // While editing, the label's text editor shows the text; drawing it here too would put a
    // second copy behind it.
    if (label.isBeingEdited())
        return;

    const float w = (float)label.getWidth(), h = (float)label.getHeight();
    const auto font = label.getFont();

    g.setColour (textColour);
    if (label.getMinimumHorizontalScale() == 1.0f)
        g.setFont (font);

    // Passing the font height makes the label's own size win over the automatic one. The scale
    // still decides the line count: a label 52 high with a font of 16 allows 48 / 16 = 3 lines at
    // scale 1, but 48 / 24 = 2 at other scales.
    drawFittedText (g, label.getText(), {w, h}, label.getJustificationType(),
                    label.getMinimumHorizontalScale(), font.getHeight());

    // The outline colour acts only as a switch: if it is not fully transparent, a label that
    // cannot be edited by clicking gets a bevel in the base colour.
    if (!label.isEditableOnSingleClick() && !label.isEditableOnDoubleClick() &&
        !label.findColour (juce::Label::outlineColourId).isTransparent())
        drawStandardBevel (g, 0.0f, 0.0f, w, h, true);

    if (!label.isEnabled())
        fillRoundedBox (g, shadowColour, 0.0f, 0.0f, w, h, 5.0f);
}

void BriskoLook::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                   float minSliderPos, float maxSliderPos,
                                   const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    juce::LookAndFeel_V3::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos,
                                            style, slider);
}

void BriskoLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float, float,
                                   float, juce::Slider& slider)
{
    const auto area = juce::Rectangle<int> (x, y, width, height);
    g.drawRect (area, 1);

    // An empty range must not divide by zero: the floor keeps the alpha at 0 there.
    const double range = slider.getMaximum() - slider.getMinimum();
    // Full strength is reached at three quarters of the range. On a range of 0 to 100 a value of
    // 30 gives 30 / 75 = 0.4, and 80 gives about 1.07, which is cut to 1.
    const double amount =
        std::abs (slider.getValue() - slider.getMinimum()) / juce::jmax (0.75 * range, 0.0001);
    g.setColour (juce::Colours::red.withAlpha ((float)juce::jmin (1.0, amount)));
    g.fillRect (area);

    juce::String text = slider.getName();
    if (slider.isMouseButtonDown())
    {
        const double interval = slider.getInterval();
        const int n = juce::roundToInt (interval);
        // A step within 0.005 of a whole number asks for no decimals, others for 2. A step of 1
        // gives 0 and 1.5 gives 2. The test for n != 0 matters for a continuous slider, whose
        // interval of 0 would otherwise count as whole.
        const int decimals = (n != 0 && interval - 0.005 < n && n < interval + 0.005) ? 0 : 2;
        text = juce::String (slider.getValue(), decimals);
    }

    g.setColour (blackColour);
    g.drawFittedText (text, area, juce::Justification::centred, 2);

    if (!slider.isEnabled())
    {
        g.setColour (shadowColour);
        g.fillRect (area);
    }
}

void BriskoLook::fillResizableWindowBackground (juce::Graphics& g, int, int, const juce::BorderSize<int>&,
                                                juce::ResizableWindow&)
{
    g.fillAll (darkColour);
}

void BriskoLook::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                             int, int, const juce::Image*, bool)
{
    g.fillAll (baseColour);
    // The title is centred on the full bar, not on the space JUCE reports as left between the
    // buttons.
    drawFittedText (g, window.getName(), {(float)w, (float)h}, juce::Justification::centred);
    drawStandardBevel (g, 0.0f, 0.0f, (float)w, (float)h, true);
}

juce::Button* BriskoLook::createDocumentWindowButton (int buttonType)
{
    // The caller takes ownership of the returned button. Any type other than close or minimise
    // falls through to the maximise button.
    if (buttonType == juce::DocumentWindow::closeButton)
        return new IconButton ("close");

    auto* button = new juce::TextButton (buttonType == juce::DocumentWindow::minimiseButton ? "-" : "O");
    button->setTooltip (buttonType == juce::DocumentWindow::minimiseButton ? "minimize" : "maximize");
    return button;
}

void BriskoLook::drawStretchableLayoutResizerBar (juce::Graphics& g, int w, int h, bool, bool isMouseOver,
                                                  bool isMouseDragging)
{
    // Dragging wins over hovering. The hover colour is only 20% opaque, so a hovered bar lets its
    // background show through.
    const auto colour = isMouseDragging ? accentColour : isMouseOver ? hoverColour : baseColour;
    fillRoundedBox (g, colour, 0.0f, 0.0f, (float)w, (float)h, 5.0f);
    drawStandardBevel (g, 0.0f, 0.0f, (float)w, (float)h, true);
}

int BriskoLook::getTabButtonSpaceAroundImage()
{
    return 0;
}

int BriskoLook::getTabButtonOverlap (int)
{
    return 0;
}

void BriskoLook::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool, bool)
{
    const auto area = button.getActiveArea().toFloat();
    g.setColour (button.getToggleState() ? accentColour : baseColour);
    g.fillRect (area);

    g.setColour (blackColour);
    // The font is set explicitly because the text goes straight to JUCE, past the helper that
    // would choose one.
    g.setFont (getLabelFont (area.getWidth(), area.getHeight()));
    g.drawFittedText (button.getButtonText(), area.toNearestInt(), juce::Justification::centred, 1);

    drawStandardBevel (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(), true);
}

void BriskoLook::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent&,
                                        const juce::String& columnName, int, int width, int height, bool,
                                        bool, int)
{
    g.drawFittedText (columnName, 0, 0, width, height, juce::Justification::centredLeft, 1);
}

void BriskoLook::drawPropertyPanelSectionHeader (juce::Graphics& g, const juce::String& name, bool isOpen,
                                                 int width, int height)
{
    drawFittedTextIn (g, (isOpen ? "- " : "+ ") + name, {(float)width, (float)height},
                      juce::Justification::centredLeft, 0.0f, -1.0f, dimTextColour);
    // Uses the dim colour that drawFittedTextIn left in the context, so it has to follow the text.
    g.drawLine (0.0f, (float)height, (float)width, (float)height);
}

// Deliberately empty: the base class would fill a background, while this lets whatever lies behind
// the row show.
void BriskoLook::drawPropertyComponentBackground (juce::Graphics&, int, int, juce::PropertyComponent&) {}

void BriskoLook::drawPropertyComponentLabel (juce::Graphics& g, int width, int height,
                                             juce::PropertyComponent& component)
{
    drawFittedText (g, component.getName(), {(float)width, (float)height}, juce::Justification::centredLeft);
    g.drawLine (0.0f, (float)height, (float)width, (float)height);
}

juce::Rectangle<int> BriskoLook::getPropertyComponentContentPosition (juce::PropertyComponent& component)
{
    const int w = component.getWidth();
    // The content takes the right third, and the division's remainder goes to the label side. A
    // width of 100 gives x = 67 and width 33, so the right edges still meet.
    return {w - w / 3, 0, w / 3, component.getHeight()};
}
