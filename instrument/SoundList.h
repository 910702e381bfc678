#pragma once

#include "Sound.h"

#include "Orbolib/core/TypedAudioItemList.h"

/**
    The pool that owns every sound of the instrument. The block render walks its active sounds
    (active and audible) to scratch them; layers refer to its sounds by id.

    Locks: its owner hands it the processing lock (the render lock) and the callback lock the
    effect renders take, and it hands both to its sounds. Adding and removing take the
    processing lock first, so the active sounds change only under it.
*/
class SoundList : public TypedAudioItemList<BriskoSound>
{
    ORBO_XMLABLE (SoundList)

public:
    SoundList();
    ~SoundList() override;

    /** Null names the process-wide default lock. Message thread, before audio reads the list. */
    void setLocks (juce::CriticalSection* processingLock, juce::CriticalSection* callbackLock);
    juce::CriticalSection& getProcessingLock() const;

    /** The modulation context every sound's parameters and chain take, now and when added. */
    void setModulationInfo (ModulationInfo* info);

    void addItem (ListItem* item, int index) override;
    void removeItem (ListItem* item) override;

    /** The active sounds change under the processing lock, as the block render walks them under it. */
    void updateActive (AudioItem* item, bool remove) override;
    void setActiveItems (const juce::Array<MuteSoloItem*>& audibleItems) override;

    /** A new sound without a file; the list reads the element into it afterwards. */
    AudioItem* createNewItem (const juce::XmlElement* element) override;

    /** Every active sound, last first, renders its scratch output. Audio thread, once per slice. */
    void renderScratchBuffers (int numFrames) noexcept;

    /** Every active sound's render may reuse buffers voices held before. Audio thread, at block end. */
    void audioBlockFinished() noexcept;

    // juce::ListBoxModel: rows are drawn by their components.
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}

protected:
    void itemAdded (BriskoSound* sound) override;

private:
    juce::CriticalSection* processingLock = nullptr;
    juce::CriticalSection* callbackLock = nullptr;
    juce::WeakReference<ModulationInfo> context;

    JUCE_DECLARE_NON_COPYABLE (SoundList)
};

/**
    One new sound per file path, from the last path to the first, each moved to the end of the
    list (undoably with an undo manager); the sounds in that order, so reversed to the paths.
*/
juce::Array<BriskoSound*> createSoundsFromFiles (const juce::StringArray& files, SoundList& soundList,
                                                 juce::UndoManager* undoManager);
