#pragma once

#include "AudioItem.h"
#include "DeZipper.h"
#include "ModulationBuffer.h"
#include "PercentageParameter.h"

class ModulationSource;
class ModulationTarget;

/**
    Joins one source to one target with a depth, a lag and the poly and voice-constant switches.
    It is an item of the instrument's modulation list: entering that list joins it to both nodes,
    the trash separates it again, so every edit is undoable. While it is joined, re-evaluation
    decides whether it is registered, that is whether audio reads it.
*/
class ModulationConnection : public AudioItem, public juce::ChangeListener
{
public:
    ModulationConnection (ModulationSource* source, ModulationTarget* target, int targetIndex = 0);

    /** Disconnects first. */
    ~ModulationConnection() override;

    using AudioItem::createXml;

    /** A new <modulationconnection> element; presets of one object embed the source (once per write). */
    virtual std::unique_ptr<juce::XmlElement> createXml (int xmlFlags);

    void writeXml (juce::XmlElement* element, int xmlFlags) override;
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

    /** The lag's speed or the depth changed. Message thread, later than the edit: when the
        registration or the routing must follow, it does so under getProcessingLock(). */
    void changeListenerCallback (juce::ChangeBroadcaster* broadcaster) override;

    /** The lock audio holds while it reads the connection: the one the target's modulation list
        names, else the process-wide default lock. */
    juce::CriticalSection& getProcessingLock() const;

    virtual bool isVoiceConstant() const { return voiceConstant; }

    /** A new row component owned by the caller: the row the widget kit installs, or null before it does. */
    virtual juce::Component* createGUI();

    /** Makes a connection's row; the widget kit installs its row here. */
    using GUIFactory = juce::Component* (*) (ModulationConnection&);
    static void setGUIFactory (GUIFactory factory);

    /** Called when the value of the target changed; nothing here. */
    virtual void dependantUpdate() {}

    virtual void unregister();
    virtual void registerConnection();

    /** Hooks at the end of registerConnection and unregister. */
    virtual void registered() {}
    virtual void unregistered() {}

    /** Re-registers, under the processing lock, only when mute or solo changed the registration. */
    void audibleChanged() override;
    void listChanged (List* newList) override;
    void detachClients (juce::UndoManager* undoManager) override;

    /** Takes the rate into the lag and reserves the own buffer, so the first block allocates nothing. */
    void prepare (int blockSize, double sampleRate) override;

    /** Disconnects. */
    void releaseResources() override { disconnect(); }

    /** Leaves both nodes and unregisters; the connection stays in its list. */
    void disconnect();

    ModulationSource* getSource() const;
    ModulationTarget* getTarget() const;

    bool isPoly() const { return poly; }
    void setPoly (bool shouldBePoly);
    void setVoiceConstant (bool shouldBeVoiceConstant);

    bool isHighlighted() const { return ListItem::isHighlighted(); }
    /** Editors of the source, the target and the connection repaint. */
    void setHighlighted (bool shouldBeHighlighted);

    bool isRegistered() const;
    void reevaluate();

    int getTargetIndex() const { return targetIndex; }
    void setTargetIndex (int index) { targetIndex = index; }
    bool isBlockRateSource() const { return blockRateSource; }
    bool wasProcessed() const { return processed; }
    float getStepping() const { return stepping; }

    PercentageParameter& getDepth() { return depth; }
    DeZipper& getLag() { return lag; }

    /** The depth as readers take it. */
    float getDepthValue() const { return depth.getAudioValue(); }

    const ModulationBuffer* getInput() const { return input; }
    const ModulationBuffer* getOutput() const { return output; }
    const ModulationBuffer& getOwnBuffer() const { return buffer; }

    /** The single current value: written by a block-rate source, read by voices when voice-constant. */
    float value = 0.0f;

protected:
    /** In a list that is not the trash, audible, a depth other than 0, both nodes and an audible source. */
    bool shouldBeRegistered() const;

    /** Whether the routing sends output to the own buffer. */
    bool wantsOwnBuffer() const;

    /** Whether the registration or the routing no longer fits depth, lag and audibility. */
    bool needsReevaluation() const;

    int targetIndex = 0;
    bool blockRateSource = false;
    bool voiceConstant = false;
    bool processed = false;
    PercentageParameter depth;
    float stepping = 1.0f;
    ModulationBuffer* input = nullptr;
    ModulationBuffer buffer;
    DeZipper lag;
    bool poly = false;
    ModulationBuffer* output = nullptr;
    juce::WeakReference<ModulationTarget> target;
    juce::WeakReference<ModulationSource> source;

private:
    friend class ModulationSource;

    bool isInLiveList() const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulationConnection)
    JUCE_DECLARE_NON_COPYABLE (ModulationConnection)
};
