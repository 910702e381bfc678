#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class AudioDragAndDropTarget;

/**
    The drag source side of the editor: every internal drag starts here, and every drop target
    registers with the outermost container above it, so that all of them show their zones as soon
    as any drag starts. Message thread only.
*/
class AudioDragAndDropContainer : public juce::DragAndDropContainer,
                                  public juce::Timer,
                                  public juce::FileDragAndDropTarget
{
public:
    AudioDragAndDropContainer();
    ~AudioDragAndDropContainer() override;

    /** Remembers the description and the source, then starts JUCE's drag inside this window. */
    void startDragging (const juce::String& description, juce::Component* component,
                        const juce::ScaledImage& image, const juce::Point<int>* imageOffset = nullptr);

    /** The outermost container among the component and its parents, or null. */
    static AudioDragAndDropContainer* findOutermost (juce::Component* component);

    bool shouldDropFilesWhenDraggedExternally (const juce::DragAndDropTarget::SourceDetails& details,
                                               juce::StringArray& files, bool& canMoveFiles) override;
    void dragOperationStarted (const juce::DragAndDropTarget::SourceDetails& details) override;
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails& details) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void timerCallback() override;

    const juce::String& getCurrentDescription() const { return currentDescription; }
    const juce::Array<AudioDragAndDropTarget*>& getTargets() const { return targets; }

private:
    friend class AudioDragAndDropTarget;

    juce::Component* asComponent() { return dynamic_cast<juce::Component*> (this); }

    juce::String currentDescription;
    juce::WeakReference<juce::Component> sourceComponent;
    juce::Array<AudioDragAndDropTarget*> targets;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioDragAndDropContainer)
    JUCE_DECLARE_NON_COPYABLE (AudioDragAndDropContainer)
};
