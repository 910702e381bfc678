/*
 * Lays out one parameter's help row: icon at the left, slider at the right, title and description
 * between them. The constructor reads the texts from the parameter once; resized places the parts
 * and then decides whether the description fits. The whole description is kept apart from the
 * label, so a wider layout can bring it back after it was cut.
 */
#include "ParameterAnalyzer.h"

#include "BriskoLook.h"

#include "Orbolib/core/HelpTitleLookup.h"

ParameterAnalyzer::ParameterAnalyzer (Parameter* p)
    : parameter (p)
{
    // Without a parameter the row stays empty: nothing is added as a child and resized leaves
    // early on the null slider.
    if (p == nullptr)
        return;

    slider = std::make_unique<ParameterSlider> (1, p, juce::String(), true);
    slider->setIcon ({});

    const auto icon = p->getIconName();
    iconButton.setIcon (icon.isNotEmpty() ? icon : juce::String ("start"));
    titleLabel.setText (HelpTitleLookup::getTitle (p->getLabel()), juce::dontSendNotification);
    description = p->getHelpText();

    // Clicks on the icon fall through to the row behind it.
    iconButton.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (iconButton);
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (*slider);
    addAndMakeVisible (descriptionLabel);
    titleLabel.setJustificationType (juce::Justification::centred);
    descriptionLabel.setJustificationType (juce::Justification::centred);
}

ParameterAnalyzer::~ParameterAnalyzer() = default;

void ParameterAnalyzer::resized()
{
    if (slider == nullptr)
        return;

    const auto& look = *BriskoLook::getInstance();
    const auto w = getWidth();
    const auto h = getHeight();
    const auto u = look.unitWidth;

    iconButton.setBounds (0, 0, h, h);
    slider->setBounds (w - 3 * u, 0, 3 * u, h);

    // A low row puts everything on one line. With height 20, unit 60 and width 500 the title spans
    // 20 to 200, the slider 320 to 500, and the description gets the 120 between; in a narrow row
    // that width stops at 0.
    if (h <= 2 * look.rowHeight)
    {
        titleLabel.setBounds (h, 0, 3 * u, h);
        descriptionLabel.setBounds (titleLabel.getRight(), 0,
                                    juce::jmax (0, slider->getX() - titleLabel.getRight()), h);
    }
    else
    {
        // A tall row stacks title and description, each half of the height.
        const auto textWidth = juce::jmax (0, slider->getX() - h);
        titleLabel.setBounds (h, 0, textWidth, h / 2);
        // The description takes the odd pixel: a height of 45 splits into 22 and 23.
        descriptionLabel.setBounds (h, h / 2, textWidth, h - h / 2);
    }

    // Measured here: at construction the label has no width yet, so every text would be cut.
    const auto font = BriskoLook::getLabelFont (0.0f, 0.0f);
    const bool fits = font.getStringWidthFloat (description) <= (float)descriptionLabel.getWidth();
    descriptionLabel.setText (fits ? description : juce::String ("..."), juce::dontSendNotification);
}
