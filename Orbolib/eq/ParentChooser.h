#pragma once

#include "InstanceChooserLabel.h"

#include <map>

class EQScenes;

/**
    Shows an EQ instance's parent instance (its name, or "-") and chooses it from a menu of the
    registered instances. The menu's entries are the instances it listed, held weakly: one closed
    meanwhile changes nothing. Message thread only.
*/
class ParentChooser : public InstanceChooserLabel
{
public:
    enum MenuIds
    {
        noneId = 1
    };

    explicit ParentChooser (EQScenes* instance);
    ~ParentChooser() override;

    /** Fills the menu and remembers the instances it lists (ids: registry index + 2). */
    void buildMenu (juce::PopupMenu& menu) override;

    /** Acts on a result of the menu last built; 0 and a listed instance now gone change nothing. */
    void applyMenu (int result) override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

protected:
    bool hasModel() const override { return instance.get() != nullptr; }

private:
    juce::WeakReference<EQScenes> instance;
    std::map<int, juce::WeakReference<EQScenes>> listed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParentChooser)
};
