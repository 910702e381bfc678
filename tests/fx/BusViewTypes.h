#pragma once

#include "BusTestTypes.h"
#include "gui/SliderTestPanel.h"

#include "Orbolib/gui/AudioItemComp.h"
#include "Orbolib/gui/ParameterSlider.h"
#include "Orbolib/gui/WidgetKit.h"

#include <memory>
#include <vector>

/** A bus list whose removals record whether the panel's processing lock was held. */
class WitnessBusList : public TestBusList
{
public:
    using AudioItemList::setMinimumItemCount;

    void removeItem (ListItem* item) override
    {
        if (panel != nullptr)
            lockHeldAtRemoval.push_back (panel->isLockHeldElsewhere());
        TestBusList::removeItem (item);
    }

    EditorPanel* panel = nullptr;
    std::vector<bool> lockHeldAtRemoval;
};

/** A mixer of two busses and a pad whose bus and two layer busses send to both, on a panel whose
    processing lock is not the list's own (so a view's lock is seen apart from the model's). */
struct SendingMixer
{
    SendingMixer()
    {
        WidgetKit::install();
        list.panel = &panel;
        list.setNumOutputPairs (16);
        first = list.addBus();
        second = list.addBus();

        senders.push_back (makePadBus (list, "kick"));
        for (auto name : {"low", "high"})
        {
            senders.push_back (makePadBus (list, name));
            senders.back()->getSends().setSourceName ("layer");
        }
    }

    ~SendingMixer() { panel.history.clearUndoHistory(); }

    /** The pad is selected (or not): its own and its layers' sends say so, named after them. */
    void selectPad (bool selected)
    {
        for (auto& s : senders)
            s->getSends().setSourceSelectedAndName (selected, s->getName());
    }

    Send* sendOf (int sender, Bus* target)
    {
        for (auto* s : senders[(size_t) sender]->getSends().getTypedItems())
            if (s->getTargetBus() == target)
                return s;
        return nullptr;
    }

    EditorPanel panel{{60, 60, 700, 500}};
    WitnessBusList list;
    Bus* first = nullptr;
    Bus* second = nullptr;
    std::vector<std::unique_ptr<Bus>> senders;
};

/** Counts the menus the tiles and the sliders build, answering each with the given id; with a
    panel, also whether its lock was held while a tile's menu was open. */
struct MenuCounter
{
    explicit MenuCounter (int answer = 0, EditorPanel* panel = nullptr)
        : tileHook (AudioItemComp::menuHook,
                    [this, answer, panel] (juce::PopupMenu& m)
                    {
                        tileMenus.push_back (menuEntries (m));
                        if (panel != nullptr)
                            lockHeldDuringMenu.push_back (panel->isLockHeldElsewhere());
                        return answer;
                    })
        , sliderHook (ParameterSlider::menuHook,
                      [this] (juce::PopupMenu&)
                      {
                          ++sliderMenus;
                          return 0;
                      })
    {
    }

    std::vector<std::vector<MenuEntry>> tileMenus;
    std::vector<bool> lockHeldDuringMenu;
    int sliderMenus = 0;
    ScopedHookAnswer<std::function<int (juce::PopupMenu&)>> tileHook, sliderHook;
};
