#pragma once

#include "AnalyserReference.h"

#include "Orbolib/core/OwnedList.h"
#include "Orbolib/core/XmlAble.h"

#include <map>
#include <memory>

class Analyser;
class AnalyzerList;
class OrboHistory;

/**
    The reference list of one analyser: the own reference first, then entries for other
    analysers of the group, matched by id. A stored "ref" element is applied once (when its
    entry is created or first matched, or to the own reference) and then dropped from the id
    map; the stored copy keeps it for saving. Message thread only.
*/
class AnalyserReferences : public juce::ChangeListener, public OwnedList<AnalyserReference>, public XmlAble
{
    ORBO_XMLABLE (AnalyserReferences)

public:
    AnalyserReferences (Analyser* ownAnalyser, AnalyzerList* group);
    ~AnalyserReferences() override;

    /** Ensures the own reference, then matches the group's analysers to entries and stored elements. */
    void update();

    /** The last entry whose stored id or analyser is the analyser's, or null. */
    AnalyserReference* findReference (Analyser* analyser) const;
    AnalyserReference* getReference (int index) const { return dynamic_cast<AnalyserReference*> (getItem (index)); }
    AnalyserReference* getOwnReference() const { return ownReference.get(); }
    Analyser* getOwnAnalyser() const;
    AnalyzerList* getGroup() const;

    /** The group or an analyser changed: update; always a change message. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;
    void writeXml (juce::XmlElement* element, int xmlFlags) override;

    /** The analysers an "add" menu listed, by item id, held weakly. */
    using ListedAnalysers = std::map<int, juce::WeakReference<Analyser>>;

    /** The "add" menu: every analyser of the group but the own, id = position + 1, ticked when
        referenced; answers what it listed, so the choice is acted on even if the group shifts. */
    ListedAnalysers fillAddMenu (juce::PopupMenu& menu) const;
    /** Acts on a chosen id: removes a referenced analyser's entry, else adds one (undoable with a history). */
    void applyAddMenuChoice (int chosenId, OrboHistory* history);
    /** The analyser's entry goes ("remove reference") when it has one, else one is added ("add
        reference"); a null, own or non-member analyser changes nothing. */
    void toggleReference (Analyser* analyser, OrboHistory* history);
    /** Moves the entry to the history's trash in the transaction "remove reference". */
    void deleteReference (AnalyserReference* entry, OrboHistory* history);

    /** The stored "ref" elements that are still to be applied, by analyser id. */
    int getNumPendingStoredElements() const { return (int) idMap.size(); }

private:
    std::map<juce::String, juce::XmlElement*> idMap;
    std::unique_ptr<juce::XmlElement> storedCopy;
    juce::WeakReference<AnalyzerList> group;
    juce::WeakReference<AnalyserReference> ownReference;
    juce::WeakReference<Analyser> ownAnalyser;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AnalyserReferences)
    JUCE_DECLARE_NON_COPYABLE (AnalyserReferences)
};
