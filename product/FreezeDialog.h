#pragma once

#include "product/FreezeSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VornPad;
class VornStandalone;

/**
    Renders pads into audio files: a target folder (with one pad, a target file), a format of the
    registry and what happens to a file of the same name. "ok" renders every pad with layers
    through the preview instance and closes; "cancel" closes. The settings are read when it opens
    and saved when it goes, whichever button closed it. Shown in a modal layout slot. Message
    thread only.
*/
class FreezeDialog : public juce::Component, public juce::Button::Listener, public juce::Value::Listener
{
public:
    /** For all pads of the product, or only the given one. */
    FreezeDialog (VornStandalone* product, VornPad* pad);

    /** Saves the settings. */
    ~FreezeDialog() override;

    /** "ok" renders first; either button then empties the modal slot above, which deletes the dialog. */
    void buttonClicked (juce::Button* button) override;

    /** The format changed: the path row takes its extension. */
    void valueChanged (juce::Value& value) override;

    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override;

    /** The path, format and save-mode rows in a new panel that replaces the old one. */
    void buildPanel();

    /** The chosen format's first extension (".wav" for the first one). */
    juce::String getExtension() const;

    /** The settings as the dialog holds them now. */
    FreezeSettings getSettings() const;

    juce::TextButton& getOkButton() { return okButton; }
    juce::TextButton& getCancelButton() { return cancelButton; }
    juce::PropertyPanel* getPanel() const { return panel.get(); }
    juce::Value& getFormatValue() { return format; }
    juce::Value& getWriteValue() { return write; }
    juce::Value& getPathValue() { return path; }

private:
    int formatIndex() const;
    void render();

    juce::TextButton okButton{"ok"};
    juce::TextButton cancelButton{"cancel"};
    std::unique_ptr<juce::PropertyPanel> panel;
    juce::Value format;
    juce::Value write;
    juce::Value path;
    juce::WeakReference<VornStandalone> product;
    juce::WeakReference<VornPad> pad;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FreezeDialog)
};
