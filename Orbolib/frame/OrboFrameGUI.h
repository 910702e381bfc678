#pragma once

#include "RichTextComp.h"

#include "Orbolib/core/ContextEditorManager.h"
#include "Orbolib/core/HelpRenderer.h"
#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/LockSource.h"
#include "Orbolib/gui/AudioDragAndDropContainer.h"
#include "Orbolib/gui/LayoutSlots.h"
#include "Orbolib/gui/OrboCommandTarget.h"
#include "Orbolib/gui/UIStateSource.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

#include <functional>
#include <memory>

class FrameToolbar;
class OrboFrame;
class Product;

/** A component that leads to the product (the editor frame). */
class ProductSource
{
public:
    virtual ~ProductSource() = default;
    virtual Product* getProduct() = 0;
};

/**
    The editor of every product: the product's toolbar at the top, its main component, and the
    status bar at the bottom that shows hover help after the product's "helpDelay"; a help popup
    beside the hovered component while "showHelp" is on or Ctrl and Alt are held; a veil while
    "power" is off; a border that resizes it within the product's limits and writes the size into
    the frame ("guiw", "guih"); the About overlay while the frame asks for it. It is the command
    target of the file, edit and view commands and the service every component below finds by
    walking up: history, processing lock, help renderer, layout slots, context editors, product
    and UI state. The frame is held weakly. Message thread only.
*/
class OrboFrameGUI : public juce::AudioProcessorEditor,
                     public juce::Button::Listener,
                     public juce::ChangeListener,
                     public AudioDragAndDropContainer,
                     public OrboCommandTarget,
                     public LayoutSlots,
                     public HistorySource,
                     public LockSource,
                     public HelpRenderer,
                     public ContextEditorManager::Source,
                     public UIStateSource,
                     public ProductSource
{
public:
    explicit OrboFrameGUI (OrboFrame& frame);
    ~OrboFrameGUI() override;

    /** Registers the commands that have keys (save, undo, redo, quit, full screen) with a command
        manager, so that its key mappings and menus know them. The others do nothing or would
        wipe the session with one key, and the history bar's own undo and redo share the keys. */
    static void registerCommands (juce::ApplicationCommandManager& manager);

    /** The status bar's height for the width of the main component (or, without one, the
        editor): 28 for references above 300 pixels and for 0, more for narrow ones. */
    static int getStatusBarHeightFor (int referenceWidth);

    /** The width the help popup's text is laid out in for an editor width. */
    static int getPopupWidthFor (int editorWidth);

    //==============================================================================
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent&) override {}
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress&) override { return false; }
    void resized() override;

    juce::XmlElement* getUIState (const juce::String& id, int flags) override;
    Product* getProduct() override;
    void buttonClicked (juce::Button*) override {}
    void changeListenerCallback (juce::ChangeBroadcaster*) override { updateContent(); }

    /** Follows the frame: About overlay, toolbar and main component made once, size, layout. */
    void updateContent();

    OrboHistory* getHistory() override;
    void getAllCommands (juce::Array<juce::CommandID>& result) override;
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    bool perform (const juce::ApplicationCommandTarget::InvocationInfo& info) override;
    juce::CriticalSection& getLock() override;
    ContextEditorManager* getContextEditorManager() override;

    /** "helpDelay" in whole milliseconds, limited to its range (0 to 2 s). */
    int getHelpDelay() override;
    void showHelp (HelpCompSource* source) override;
    void showHelpForComponent (juce::Component* component) override;
    void activateHelp() override;

    OrboFrame* getFrame() const;

    /** Asks for the file "save" writes; an empty file cancels. Tests replace it, as they never
        run a modal loop. */
    std::function<juce::File()> chooseFileToSave;

    /** Writes the product's element into a file, reporting a file that cannot be written. */
    bool saveProductTo (const juce::File& file);

    juce::Component* getStatusBar() const { return statusBar.get(); }
    FrameToolbar* getToolbar() const { return toolbar.get(); }
    juce::Component* getMainComponent() const { return mainComponent.get(); }
    juce::Component* getAboutOverlay() const;
    juce::ResizableBorderComponent& getResizeBorder() { return resizeBorder; }
    juce::ComponentBoundsConstrainer& getSizeLimits() { return sizeLimits; }
    juce::CallOutBox* getHelpPopup() const { return helpPopup.get(); }
    RichTextComp* getPopupText() const { return popupText.get(); }
    juce::Component* getPopupTarget() const { return popupTarget.getComponent(); }

private:
    class AboutOverlay;

    int getStatusBarHeight() const;
    int getToolbarHeight() const;
    void updateSizeLimits();
    void deletePopup();
    bool isHelpBeingEdited() const;

    /** Deletes what the bar shows; false when it keeps a value being typed. */
    bool clearStatusBar (bool evenWhileEdited = false);
    void save();

    juce::WeakReference<OrboFrame> frame;
    std::unique_ptr<juce::Component> statusBar;
    std::unique_ptr<AboutOverlay> aboutOverlay;
    juce::OpenGLContext openGLContext;
    juce::ComponentBoundsConstrainer sizeLimits;
    juce::ResizableBorderComponent resizeBorder{this, &sizeLimits};
    juce::Component::SafePointer<juce::DocumentWindow> window;
    juce::KeyListener* windowKeyListener = nullptr;
    std::unique_ptr<FrameToolbar> toolbar;
    std::unique_ptr<juce::Component> mainComponent;
    std::unique_ptr<juce::CallOutBox> helpPopup;
    std::unique_ptr<RichTextComp> popupText;
    juce::Component::SafePointer<juce::Component> popupTarget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrboFrameGUI)
};
