#pragma once

#include "AutomationLoop.h"
#include "DrawableMap.h"

#include "Orbolib/core/ContextEditorSource.h"
#include "Orbolib/core/NamableObject.h"
#include "Orbolib/core/PresetList.h"
#include "Orbolib/core/PresetListListener.h"
#include "Orbolib/core/PresetSource.h"

class VeloMapClient;

/**
    A value map: an input position turns into an output value through a breakpoint curve (mode 0),
    a drawn step table (mode 1) or nothing (disabled: 1.0). The output table has a fixed length.

    Audio reads the table without a lock of its own: it takes getTable() once per block while it
    holds the frame's callback lock. Recomputation fills a second buffer and swaps it in under that
    lock, so a block never sees a half-written table.
*/
class VeloMap : public AutomationLoopListener,
                public juce::ChangeListener,
                public PresetListListener,
                public virtual SimpleNamableObject,
                public PresetSource,
                public ContextEditorSource
{
public:
    enum Mode
    {
        curveMode = 0,
        drawMode = 1,
        disabledMode = 2
    };

    VeloMap (const juce::String& mapName, int numEntries, double exponentArgument = 1.0);
    ~VeloMap() override;

    void setMode (int newMode);
    int getMode() const { return mode; }
    bool isEnabled() const { return mode != disabledMode; }

    /** Recomputes the table from the current mode and returns it; tells nobody. */
    const juce::Array<double>& updateTable();

    /** updateTable, then every client's mapChanged, last registered first. */
    void refresh();

    void loopChanged() override { refresh(); }
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    std::unique_ptr<juce::XmlElement> createXml (int xmlFlags);
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager);

    std::unique_ptr<Preset> createPreset (PresetListBase* list, int xmlFlags) override;
    void applyPreset (PresetListBase* list, const juce::XmlElement* element, juce::UndoManager* undoManager,
                      int xmlFlags) override;
    juce::String getSourceName() const override { return "map"; }

    /** A new compact map editor (a MapEditorII); the caller owns it. */
    juce::Component* createEditor();
    juce::Component* createContextEditor() override { return createEditor(); }
    juce::String getContextEditorText() override { return "map"; }

    /** The lock audio holds while it reads the table (the frame's callback lock); null swaps at once. */
    void setCallbackLock (juce::CriticalSection* newLock) { callbackLock = newLock; }

    AutomationLoop& getLoop() { return loop; }
    DrawableMap& getDrawableMap() { return drawableMap; }

    /** The current table; audio takes it once per block under the callback lock. */
    const juce::Array<double>& getTable() const { return values; }
    int getNumEntries() const { return numEntries; }
    double getExponent() const { return exponent; }

    const juce::Array<VeloMapClient*>& getClients() const { return clients; }
    juce::ChangeBroadcaster& getPositionBroadcaster() { return positionBroadcaster; }
    PresetList<Preset>& getPresets() { return presets; }

private:
    friend class VeloMapClient;

    AutomationLoop loop;
    double exponent = 1.0;
    DrawableMap drawableMap;
    juce::Array<double> values;
    juce::Array<double> spare;
    int numEntries;
    juce::Array<VeloMapClient*> clients;
    PresetList<Preset> presets{"VeloMap", "multimap"};
    juce::ChangeBroadcaster positionBroadcaster;
    int mode = curveMode;
    juce::CriticalSection* callbackLock = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VeloMap)
    JUCE_DECLARE_NON_COPYABLE (VeloMap)
};
