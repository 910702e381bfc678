#pragma once

#include "XmlAble.h"

class MuteSoloSet;

/**
    The muted and soloed flags of an item and the audible result its set computed. Every flag
    change recomputes the set at once, so the lists' active arrays follow synchronously.
*/
class MuteSoloItem : public virtual XmlAble, public virtual juce::ChangeBroadcaster
{
    ORBO_XMLABLE (MuteSoloItem)

public:
    /** Joins the set when one is given. */
    explicit MuteSoloItem (MuteSoloSet* set = nullptr);

    /** Leaves the set. */
    ~MuteSoloItem() override;

    /** Effect chains answer a flag of their own. */
    virtual bool isMuteSoloEnabled() { return true; }

    /**
        Called after every recomputation of the set, possibly under the lock of a list that is
        taking an item in; it must not take the processing lock.
    */
    virtual void audibleChanged() {}

    bool isMuted() const { return muted; }
    bool isSoloed() const { return soloed; }
    bool isAudible() const { return audible; }

    /** A different value is stored, the set recomputed and a change message sent. */
    void setMuted (bool shouldBeMuted);

    /** In an exclusive set, soloing first un-solos every member. */
    void setSoloed (bool shouldBeSoloed);

    /** Leaves the current set, then joins the new one (null only leaves); each recomputes. */
    void setMuteSoloSet (MuteSoloSet* newSet);
    MuteSoloSet* getMuteSoloSet() const;

    /** Reads "soloed", then "muted"; a missing attribute counts as false. */
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

    /** Writes "muted" and "soloed" as 0 or 1. */
    void writeXml (juce::XmlElement* element, int xmlFlags) override;

private:
    friend class MuteSoloSet;

    void applySoloed (bool shouldBeSoloed);
    void recomputeSet();

    bool muted = false;
    bool soloed = false;
    bool audible = true;
    juce::WeakReference<MuteSoloSet> set;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MuteSoloItem)
};
