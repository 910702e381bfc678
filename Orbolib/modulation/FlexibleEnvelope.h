#pragma once

#include "AutomationLoop.h"
#include "FlexibleEnvelopePolyClient.h"
#include "FlexibleEnvelopeSegment.h"

#include "Orbolib/core/ModulationInfo.h"
#include "Orbolib/core/ModulationSource.h"
#include "Orbolib/core/PresetList.h"

#include <array>
#include <memory>

class OrboHistory;

/**
    A multi-segment envelope offered as a modulation source: an automation loop whose nodes are
    segments with a level, a curve, "time" and "vol" scales and the sustain and release marks.

    Renderers never read the nodes: the envelope keeps a table of every segment's level, curve mode
    and duration, rebuilt under its lock whenever the loop changes, and renderers read it under the
    same lock.
*/
class FlexibleEnvelope : public AutomationLoopListener,
                         public ModulationSource,
                         public AutomationLoop,
                         public ModulationInfo
{
    ORBO_XMLABLE (FlexibleEnvelope)

public:
    static constexpr int maxSegments = FlexibleEnvelopePolyClient::maxRecords;

    /** What renderers read of the segments; written only under the envelope's lock. */
    struct SegmentTable
    {
        int numSegments = 0;
        std::array<float, maxSegments> level{};
        std::array<int, maxSegments> mode{};
        std::array<int, maxSegments> durationSamples{};
        std::array<FlexibleEnvelopeSegment*, maxSegments> segment{};
        int sustainStart = -1;
        int sustainEnd = -1;
        int release = -1;
        double sampleRate = 0.0;
        int controlInterval = 64;
    };

    /** Menu ids of the segment menu. */
    enum SegmentMenuId
    {
        setSustainStartId = 1,
        setSustainEndId = 2,
        setReleaseId = 3,
        removeSelectedId = 4,
        alignSustainEdgesId = 5
    };

    explicit FlexibleEnvelope (juce::ChangeBroadcaster* ownerList = nullptr);
    ~FlexibleEnvelope() override;

    // AutomationLoopListener
    void loopChanged() override;
    void nodeClicked (AutomationNode* node, const juce::MouseEvent& event) override;
    void nodeMoved (AutomationNode* node) override;

    /** The segment menu for a segment of this envelope. */
    juce::PopupMenu buildSegmentMenu (FlexibleEnvelopeSegment& segment);

    /** Acts on a result of the segment menu (0 does nothing), then sends a change message. */
    void handleSegmentMenuResult (FlexibleEnvelopeSegment& segment, int result, OrboHistory* history);

    /** Shows the menu synchronously; tests never reach it. */
    virtual int runSegmentMenu (juce::PopupMenu& menu) { return menu.show(); }

    void prepare (int blockSize, double sampleRate) override;
    void releaseResources() override { ModulationSource::releaseResources(); }

    /** A voice's renderer, owned by the caller; it keeps the envelope alive until it is deleted. */
    ModulationSourceRenderer* createRenderer() override;

    /** A plain connection from this envelope, never voice-constant. */
    ModulationConnection* createConnection (ModulationTarget* target, int targetIndex) override;

    /** The connections of every segment's "time" and then "vol", segment by segment. */
    juce::Array<ModulationConnection*> getInnerConnections() override;

    void contextChanged (ModulationInfo& other) override;
    using ModulationInfo::copyFrom;
    using XmlAble::copyFrom;

    AutomationNode* createNode (const juce::XmlElement* element) override;
    void insertItem (ListItem* item, int index) override;
    void removeItem (ListItem* item) override;

    void trashed() override;

    juce::String getIconName() const override { return "envelope"; }
    juce::String getName() const override { return ModulationSource::getName(); }
    using ModulationSource::setName;

    /** The envelope's editor (500 × 200), owned by the caller. */
    juce::Component* createEditor() override;

    /** The compact row of source lists, owned by the caller. */
    juce::Component* createGUI() override;

    /** A new row for the segment at the index (null past the end); the old row is deleted. */
    juce::Component* createRowComponent (int row, juce::Component* old);

    juce::String getSourceName() const override { return getName(); }

    FlexibleEnvelopeSegment* getSegment (int index) const;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void writeXml (juce::XmlElement* element, int xmlFlags) override;
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

    juce::CriticalSection& getSegmentLock() { return segmentLock; }
    const SegmentTable& getTable() const { return table; }
    FlexibleEnvelopePolyClient& getMonoRenderer() { return *monoRenderer; }
    int getControlInterval() const { return controlInterval; }
    PresetList<Preset>& getPresets() { return presets; }
    juce::ChangeBroadcaster* getOwnerList() const { return ownerList; }

    bool alignSustainEdges = true;

private:
    void rebuildTable();

    juce::ChangeBroadcaster* ownerList;
    int controlInterval = 64;
    juce::CriticalSection segmentLock;
    SegmentTable table;
    std::unique_ptr<FlexibleEnvelopePolyClient> monoRenderer;
    PresetList<Preset> presets{"FlexibleEnvelope", "envelopes"};

    JUCE_DECLARE_WEAK_REFERENCEABLE (FlexibleEnvelope)
    JUCE_DECLARE_NON_COPYABLE (FlexibleEnvelope)
};
