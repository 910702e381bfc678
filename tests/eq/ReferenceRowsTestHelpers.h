#pragma once

#include "EQEditorTestHelpers.h"

#include "Orbolib/eq/CurveButton.h"
#include "Orbolib/eq/EQComponentMenu.h"
#include "Orbolib/eq/EQMenuPartHolder.h"
#include "Orbolib/eq/GraphButton.h"
#include "Orbolib/eq/ReferenceGUI.h"
#include "Orbolib/gui/ListComp.h"
#include "Orbolib/gui/ParameterSlider.h"

#include <functional>
#include <memory>

namespace eqrows
{
using namespace eqeditor;

/** One line of a menu as a test reads it: "12 text [x]" for items (ticked, "(off)" disabled),
    "# text" for section headers, "12 <w x h>" for custom entries, "-" for separators. */
inline juce::StringArray describe (const juce::PopupMenu& menu)
{
    juce::StringArray lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            lines.add ("-");
        else if (item.isSectionHeader)
            lines.add ("# " + item.text);
        else if (item.customComponent != nullptr)
        {
            int w = 0, h = 0;
            item.customComponent->getIdealSize (w, h);
            lines.add (juce::String (item.itemID) + " <" + juce::String (w) + " x " + juce::String (h) + ">");
        }
        else
            lines.add (juce::String (item.itemID) + " " + item.text + (item.isTicked ? " [x]" : "") +
                       (item.isEnabled ? "" : " (off)"));
    }
    return lines;
}

/** The component a custom entry of the menu shows (inside its holder, if any), or null. */
template <class Content> Content* customContent (EQComponentMenu& menu, int id)
{
    for (juce::PopupMenu::MenuItemIterator it (menu.menu); it.next();)
        if (it.getItem().itemID == id && it.getItem().customComponent != nullptr)
            for (auto* part : menu.parts)
                if (part->getParentComponent() == it.getItem().customComponent.get())
                {
                    if (auto* holder = dynamic_cast<EQMenuPartHolder*> (part))
                        return dynamic_cast<Content*> (holder->getContent());
                    return dynamic_cast<Content*> (part);
                }
    return nullptr;
}

/** The references list of the own instance on the desktop, one row per instance of its group. */
struct RowsSetup : public EditorSetup
{
    RowsSetup()
    {
        second = &add ("second");
        third = &add ("third");
    }

    ~RowsSetup()
    {
        list.reset();
        EQComponentMenu::hook = nullptr;
        ParameterSlider::menuHook = nullptr;
    }

    void showList()
    {
        list = std::make_unique<ListComp> (references(), ContentSizedComponent::vertical);
        panel.addAndMakeVisible (*list);
        list->setBounds (0, 0, 900, list->getHeight());
        pumpMessages (10);
    }

    EQScenesInstanceReference& referenceOf (EQScenes& i) { return *references().findById (i.getId()); }

    ReferenceGUI& rowOf (EQScenes& i)
    {
        for (auto* c : list->getChildren())
            if (auto* row = dynamic_cast<ReferenceGUI*> (c);
                row != nullptr && row->getReference() == &referenceOf (i))
                return *row;
        throw std::runtime_error ("no row");
    }

    /** Answers every menu of the rows and their buttons by the chooser, recording what was shown. */
    void answerMenusWith (std::function<int (EQComponentMenu&)> choose)
    {
        EQComponentMenu::hook =
            [this, choose] (EQComponentMenu& m, juce::Component& target, juce::Component* parent)
        {
            shown.add (describe (m.menu).joinIntoString (" | "));
            shownAt = &target;
            shownIn = parent;
            return choose (m);
        };
        // The kit's sliders open their own parameter menus on a right click: left unanswered.
        ParameterSlider::menuHook = [] (juce::PopupMenu&) { return 0; };
    }

    /** Answers with the id, after running what the test does while the menu is open. */
    void answerMenus (int id, std::function<void (EQComponentMenu&)> meanwhile = {})
    {
        answerMenusWith (
            [id, meanwhile] (EQComponentMenu& m)
            {
                if (meanwhile)
                    meanwhile (m);
                return id;
            });
    }

    EQScenes* second = nullptr;
    EQScenes* third = nullptr;
    std::unique_ptr<ListComp> list;
    juce::StringArray shown;
    juce::Component* shownAt = nullptr;
    juce::Component* shownIn = nullptr;
};
} // namespace eqrows
