#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The one look-and-feel of the system and the kit's shared style sheet: standard sizes, the
    palette and the drawing routines that nearly every component uses directly. One instance per
    process, deleted when the framework shuts down.
*/
class BriskoLook : public juce::LookAndFeel_V3, public juce::DeletedAtShutdown
{
public:
    BriskoLook();
    ~BriskoLook() override;

    JUCE_DECLARE_SINGLETON (BriskoLook, false)

    /** Fills a rounded rectangle; a negative radius means the standard one. */
    static void fillRoundedBox (juce::Graphics& g, juce::Colour colour, float x, float y, float w, float h,
                                float cornerRadius = -1.0f);

    /** Fills a rounded rectangle in the base colour: the face of icon buttons, rows and sliders. */
    static void fillBaseBox (juce::Graphics& g, float x, float y, float w, float h,
                             float cornerRadius = -1.0f);

    /** Draws the raised (depth > 0) or sunken (depth <= 0) bevel over an area, never its face;
        transparent white means the base colour and a negative radius the standard one. */
    static void drawBevelBox (juce::Graphics& g, juce::Colour colour, float x, float y, float w, float h,
                              float depth, float cornerRadius = -1.0f);

    /** Draws white text inset by 2, in an automatic font unless the scale is exactly 1 or a font
        height >= 0 is given; an area taller than wide gets the text turned by a quarter turn. */
    static void drawFittedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                                juce::Justification justification, float minimumHorizontalScale = 0.0f,
                                float fontHeight = -1.0f);

    /** The plain font of height min (0.8 h, 12), where a height of 0 means the row height. */
    static juce::Font getLabelFont (float width, float height);
    using juce::LookAndFeel_V2::getLabelFont;

    static float getCornerRadius() { return 5.0f; }

    int rowHeight = 24;
    int unitWidth = 30;
    int spacing = 6;
    juce::Path arrowPath;

    juce::Colour shadowColour;
    juce::Colour greyColour;
    juce::Colour blackColour;
    juce::Colour darkColour;
    juce::Colour baseColour;
    juce::Colour lightColour;
    juce::Colour accentColour;
    juce::Colour hoverColour;
    juce::Colour textColour;
    juce::Colour dimTextColour;

    //==============================================================================
    void drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int width, int height, int buttonDirection,
                              bool isScrollbarVertical, bool isMouseOverButton, bool isButtonDown) override;
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;
    int getDefaultScrollbarWidth() override;
    int getScrollbarButtonSize (juce::ScrollBar&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOverButton,
                         bool isButtonDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isMouseOverButton,
                           bool isButtonDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool isMouseOverButton, bool isButtonDown) override;
    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&, bool isMouseOverButton,
                             bool isButtonDown) override;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator,
                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;

    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar,
                                juce::MenuBarComponent&) override;
    void drawMenuBarItem (juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                          bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar,
                          juce::MenuBarComponent&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle,
                           juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    void fillResizableWindowBackground (juce::Graphics&, int w, int h, const juce::BorderSize<int>&,
                                        juce::ResizableWindow&) override;
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                     int titleSpaceW, const juce::Image* icon,
                                     bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;

    void drawStretchableLayoutResizerBar (juce::Graphics&, int w, int h, bool isVerticalBar, bool isMouseOver,
                                          bool isMouseDragging) override;

    int getTabButtonSpaceAroundImage() override;
    int getTabButtonOverlap (int tabDepth) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;

    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                                int columnFlags) override;

    void drawPropertyPanelSectionHeader (juce::Graphics&, const juce::String& name, bool isOpen, int width,
                                         int height) override;
    void drawPropertyComponentBackground (juce::Graphics&, int width, int height,
                                          juce::PropertyComponent&) override;
    void drawPropertyComponentLabel (juce::Graphics&, int width, int height,
                                     juce::PropertyComponent&) override;
    juce::Rectangle<int> getPropertyComponentContentPosition (juce::PropertyComponent&) override;

private:
    /** The fitted-text routine in a colour of the caller's choice. */
    static void drawFittedTextIn (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                                  juce::Justification justification, float minimumHorizontalScale,
                                  float fontHeight, juce::Colour colour);

    static const BriskoLook& look();

    void drawStandardBevel (juce::Graphics& g, float x, float y, float w, float h, bool raised) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BriskoLook)
};
