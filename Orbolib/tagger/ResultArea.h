#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class FileList;
class IconButton;
class Sortelle;
class ToolbarSlider;
class UIControllButton;

/**
    The browser panel's middle row: the preview toggle, the rating slider, the add and
    auto-listen buttons in one line and the result list below. Message thread only.
*/
class ResultArea : public juce::Component, public juce::Button::Listener
{
public:
    /** Asks for files and folders to add (title, start folder, wildcard); none when cancelled. */
    using AddFilesChooser = std::function<juce::Array<juce::File> (
        const juce::String& title, const juce::File& start, const juce::String& wildcard)>;

    /** Where the add button's chooser goes instead of the native dialog while set. */
    static AddFilesChooser addFilesChooser;

    explicit ResultArea (Sortelle& sortelle);
    ~ResultArea() override;

    /** A release on the rating slider itself recounts the tags for the new rating. */
    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override;

    /** The add button: the chosen entries go to the browser in the order chosen. */
    void buttonClicked (juce::Button* button) override;

    FileList& getFileList() { return *fileList; }
    IconButton& getAddButton() { return *addButton; }
    ToolbarSlider& getAutoListenToggle() { return *autoListen; }
    ToolbarSlider& getRatingSlider() { return *rating; }
    UIControllButton& getPreviewToggle() { return *previewToggle; }

private:
    juce::Array<juce::File> chooseFiles (const juce::String& wildcard);

    juce::WeakReference<Sortelle> sortelle;
    std::unique_ptr<IconButton> addButton;
    std::unique_ptr<ToolbarSlider> autoListen;
    std::unique_ptr<ToolbarSlider> rating;
    std::unique_ptr<FileList> fileList;
    std::unique_ptr<UIControllButton> previewToggle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResultArea)
};
