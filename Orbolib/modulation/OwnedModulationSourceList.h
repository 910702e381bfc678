#pragma once

#include "Orbolib/core/ModulationSource.h"
#include "Orbolib/core/ModulationSourceList.h"
#include "Orbolib/core/TypedAudioItemList.h"

#include <utility>

/**
    The common base of the source lists that own their sources as items (LFOs, envelopes,
    followers). Each concrete list makes its own source class in createNewItem. It is also the
    model of a list box of its sources: each row is the source's row component, and a popup
    click on a row offers the source's "remove".
*/
class OwnedModulationSourceList : public TypedAudioItemList<ModulationSource>,
                                  public ModulationSourceList,
                                  public ModulationSourceFactory,
                                  public virtual SimpleNamableObject
{
public:
    /** The owner, when given, sends a change message after every add and removal. */
    explicit OwnedModulationSourceList (juce::ChangeBroadcaster* owner = nullptr);
    ~OwnedModulationSourceList() override;

    juce::String getName() const override { return SimpleNamableObject::getName(); }
    using SimpleNamableObject::setName;
    juce::String getIconName() const override { return ModulationSourceList::getIconName(); }

    /** The "create new source" entry shows the list's own icon. */
    juce::String getIconName() override { return std::as_const (*this).getIconName(); }

    int getNumSources() override { return getTypedItems().size(); }
    ModulationSource* getSource (int index) override { return getTypedItems()[index]; }

    void addItem (ListItem* item, int index) override;
    void removeItem (ListItem* item) override;

    /** Each concrete list makes its own sources. */
    AudioItem* createNewItem (const juce::XmlElement*) override { return nullptr; }

    /** A new default source at the end of the list, undoable in the component's history; it joins
        under the processing lock found from the component. */
    virtual ModulationSource* createDefaultSource (juce::Component* component);

    ModulationSource* create (int, ModulationTarget*, juce::Component* component) override
    {
        return createDefaultSource (component);
    }

    juce::String getMenuName() override { return getName(); }

    /** A source of this list's kind read from the element and appended, or null. */
    ModulationSource* createSourceFromXml (const juce::XmlElement* element, juce::UndoManager* um) override;

    // list-box model; message thread
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void listBoxItemDoubleClicked (int, const juce::MouseEvent&) override {}

    /** Makes every source's buffers ready for the block, last first. Audio thread. */
    void prepareBuffers (int numSamples);

private:
    juce::ChangeBroadcaster* owner;
};
