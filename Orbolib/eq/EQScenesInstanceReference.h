#pragma once

#include "GraphClientSource.h"

#include "Orbolib/analyser/StereoAnalyzerClientChannel.h"
#include "Orbolib/analyser/StereoAnalyzerRenderer.h"
#include "Orbolib/core/AudioItem.h"
#include "Orbolib/core/ParameterRadioGroup.h"
#include "Orbolib/core/SimpleColorableObject.h"

#include <memory>

class EQScenes;

/**
    One entry of an EQ instance's reference list: it stands for an instance of the same reference
    group (the owner itself included), found by id, whose curve and pre or post spectrum the
    owner's editor draws in that instance's colour. Its own id is the target's id. Message thread.
*/
class EQScenesInstanceReference : public AudioItem,
                                  public juce::ChangeListener,
                                  public SimpleColorableObject,
                                  public GraphClientSource
{
    ORBO_XMLABLE (EQScenesInstanceReference)

public:
    /** Client channels in the order pre 0, post 0, pre 1, post 1 ... (channel k at 2k and 2k + 1). */
    static constexpr int numClientChannels = 8;
    static constexpr int initiallyShownChannel = 5; // post, mid

    /** A reference to the instance with that id; it resolves at once. */
    EQScenesInstanceReference (const juce::Uuid& targetId, EQScenes* owner);
    EQScenesInstanceReference (EQScenes& target, EQScenes* owner);

    /** Leaves the target. */
    ~EQScenesInstanceReference() override;

    EQScenes* getOwner() const;

    /**
        The owner itself for a private owner; else the registered instance of this id while its
        reference group equals the owner's; else null.
    */
    EQScenes* getTarget() const;
    bool isOwnInstance() const { return getTarget() == getOwner(); }

    /** Follows a new or lost target (colour, name, change messages, taps); always a change message. */
    void update();

    int getShowCurve() const { return curve; }
    int getShowAnalyser() const { return analyser; }
    void setShowCurve (int value);
    void setShowAnalyser (int value);

    /** Takes the target's name when it resolves. */
    void refreshName();

    /** The channels and a resolved target take the colour too. */
    void setColour (juce::Colour newColour) override;

    /** The target's colour while it resolves, else the reference's own. */
    juce::Colour getColour() override;

    /** A new "state" element with the target's preset-kind state; without target the stored state (may be null). */
    std::unique_ptr<juce::XmlElement> getState();

    /**
        Reads the element into the target as a preset (flags 1) unless its "lock" is on. Without a
        target it is kept as the stored state, so saving the list again does not lose it.
    */
    void applyState (const juce::XmlElement& element, juce::UndoManager* undoManager);

    juce::Array<AnalyzerClient*> getClientChannels() override;
    StereoAnalyzerClientChannel* getClientChannel (int index) const { return channels[index]; }
    ParameterRadioGroup& getRadioGroup() { return radioGroup; }
    StereoAnalyzerRenderer& getPreRenderer() { return *preRenderer; }
    StereoAnalyzerRenderer& getPostRenderer() { return *postRenderer; }
    const juce::String& getTargetName() const { return targetName; }

    /** The enable parameters (last to first), "analyser", "curve", then the item's attributes. */
    void writeXml (juce::XmlElement* element, int xmlFlags) override;
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

    void prepare (int, double) override {}
    void releaseResources() override {}
    juce::Component* createComponent() override;

    /** A new graph row on this reference and the owner's analyser settings, owned by the caller. */
    juce::Component* createReferenceGUI();

    /** The target's change messages bring its name. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    juce::String getName() const override { return SimpleNamableObject::getName(); }

private:
    void build();
    void detachFromTarget();
    void notifyOwnerList();
    AnalyserSettings* getOwnerSettings() const;

    juce::OwnedArray<StereoAnalyzerClientChannel> channels;
    ParameterRadioGroup radioGroup;
    std::unique_ptr<StereoAnalyzerRenderer> preRenderer, postRenderer;
    juce::String targetName;
    std::unique_ptr<juce::XmlElement> storedState;
    int curve = 1;
    int analyser = 1;
    juce::WeakReference<EQScenes> owner;
    juce::WeakReference<EQScenes> target;
    // What the reference joined, so it can leave it even after the target changed group.
    juce::WeakReference<EQScenes> listened;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EQScenesInstanceReference)
    JUCE_DECLARE_NON_COPYABLE (EQScenesInstanceReference)
};
