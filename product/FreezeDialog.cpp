/*
 * Lets the user choose path, format and save mode, then passes them to PadRender::render. The
 * three choices live in juce::Value members that the rows of the property panel edit directly, so
 * the panel can be thrown away and rebuilt at any time without losing a choice. Stored settings
 * are loaded in the constructor and saved in the destructor. The product and the pad are held
 * weakly and looked up again at each use.
 */
#include "product/FreezeDialog.h"
#include "product/PadRender.h"
#include "product/VornStandalone.h"

#include "instrument/VornPad.h"

#include "Orbolib/audiodata/AudioFormatManagerEx.h"
#include "Orbolib/core/LayoutSlotProvider.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/FilePropertyComponent.h"

namespace
{
juce::AudioFormatManager& registry()
{
    return *AudioFormatManagerEx::getInstance();
}

void makeSeeThrough (juce::Component& c)
{
    c.setOpaque (false);
    c.setColour (juce::PropertyComponent::labelTextColourId, juce::Colours::white);
}
} // namespace

FreezeDialog::FreezeDialog (VornStandalone* p, VornPad* padToRender)
    : product (p)
    , pad (padToRender)
{
    for (auto* b : {&okButton, &cancelButton})
    {
        b->addListener (this);
        addAndMakeVisible (*b);
    }

    // Without a product the defaults are used. The number of registered formats is passed along
    // because a stored index is only valid against the current registry.
    const auto settings = p != nullptr ? FreezeSettings::read (*p, registry().getNumKnownFormats()) : FreezeSettings();
    format = settings.format;
    write = settings.write;
    path = settings.path;
    // After the stored values: they need no rebuild of their own.
    format.addListener (this);

    buildPanel();
}

FreezeDialog::~FreezeDialog()
{
    format.removeListener (this);

    // If the product was deleted while the dialog was open, there is no data folder to ask for and
    // the settings are dropped.
    if (auto* p = product.get())
        getSettings().save (*p);
}

FreezeSettings FreezeDialog::getSettings() const
{
    // With one pad, a path such as "/a/kick.wav" is returned as "/a"; without a pad the path is
    // returned as typed.
    FreezeSettings settings;
    settings.format = formatIndex();
    settings.write = juce::jlimit (0, 1, (int)write.getValue());
    settings.path = path.toString();

    // With one pad the path names its file; the folder is what the next dialog starts in.
    if (pad.get() != nullptr && juce::File::isAbsolutePath (settings.path))
        settings.path = juce::File (settings.path).getParentDirectory().getFullPathName();

    return settings;
}

int FreezeDialog::formatIndex() const
{
    // The value is a juce::var that can hold any number. With three formats, 0 to 2 pass and both
    // -1 and 3 become 0.
    const int count = registry().getNumKnownFormats();
    const int index = (int)format.getValue();
    return juce::isPositiveAndBelow (index, count) ? index : 0;
}

juce::String FreezeDialog::getExtension() const
{
    auto* chosen = registry().getKnownFormat (formatIndex());
    return chosen != nullptr ? chosen->getFileExtensions()[0] : juce::String();
}

void FreezeDialog::buildPanel()
{
    const bool onePad = pad.get() != nullptr;

    juce::StringArray names;
    juce::Array<juce::var> indices;
    for (int i = 0; i < registry().getNumKnownFormats(); ++i)
    {
        names.add (registry().getKnownFormat (i)->getFormatName());
        indices.add (i);
    }

    // The rows are plain pointers until addProperties hands them to the panel, which then deletes
    // them.
    juce::Array<juce::PropertyComponent*> rows;
    rows.add (new FilePropertyComponent ("path", path, true, !onePad, true, {}, onePad ? getExtension() : juce::String(),
                                    "select target file"));
    rows.add (new juce::ChoicePropertyComponent (format, "format", names, indices));
    rows.add (new juce::ChoicePropertyComponent (write, "save mode", {"overwrite silently", "increment name"},
                                                 {0, 1}));

    for (auto* row : rows)
        makeSeeThrough (*row);

    // The new panel is filled before it replaces the old one. The assignment deletes the old panel
    // together with its rows, so no pointer to a row may be kept across a rebuild.
    auto fresh = std::make_unique<juce::PropertyPanel>();
    fresh->addProperties (rows);
    makeSeeThrough (*fresh);
    panel = std::move (fresh);
    addAndMakeVisible (*panel);
    // The new panel has no bounds until it is laid out here; the dialog's own size has not
    // changed, so nothing else would trigger it.
    resized();
}

void FreezeDialog::resized()
{
    const int w = getWidth();
    const int r = BriskoLook::getInstance()->rowHeight;

    if (panel != nullptr)
        panel->setBounds (0, 0, w, std::max (0, getHeight() - r));

    const int y = panel != nullptr ? panel->getBottom() : 0;
    // Cancel takes what ok leaves, so an odd width has no gap: 301 gives 150 and 151.
    okButton.setBounds (0, y, w / 2, r);
    cancelButton.setBounds (okButton.getRight(), y, w - okButton.getRight(), r);
}

void FreezeDialog::valueChanged (juce::Value&)
{
    buildPanel();
}

void FreezeDialog::mouseUp (const juce::MouseEvent&)
{
    buildPanel();
}

void FreezeDialog::render()
{
    auto* p = product.get();
    if (p == nullptr)
        return;

    // Text that is not an absolute path becomes an empty File, which PadRender::render turns into
    // a failure for each target.
    const auto text = path.toString();
    const auto target = juce::File::isAbsolutePath (text) ? juce::File (text) : juce::File();
    PadRender::render (*p, pad.get(), target, formatIndex(), juce::jlimit (0, 1, (int)write.getValue()));
}

void FreezeDialog::buttonClicked (juce::Button* button)
{
    // Rendering must come first: emptying the slot destroys the path, format and save mode it
    // reads.
    if (button == &okButton)
        render();

    // Deletes this dialog.
    if (auto* provider = LayoutSlotProvider::findProvider (this))
        provider->showInSlot (nullptr, this, {}, {});
}
