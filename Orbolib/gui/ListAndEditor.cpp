/*
 * Pairs a list view with an item editor and lets the list's selection decide whether the editor
 * shows. The constructor subscribes to the selection, adds both rows and then calls the change
 * handler once itself. The list and both children are held weakly, so later uses check for null
 * first.
 */
#include "ListAndEditor.h"

#include "AudioItemListEditorComp.h"
#include "ListCompViewPort.h"

#include "Orbolib/core/ListReadInterface.h"

ListAndEditor::ListAndEditor (ListReadInterface& l, bool isVertical)
    : SimpleStrecher (isVertical, false)
    , list (&l)
    , hideEmptyEditor (!isVertical)
{
    l.getSelection().addChangeListener (this);

    auto* view = new ListCompViewPort (l, hideEmptyEditor ? 1 : 0);
    listView = view;
    addRow (view, true, false, -0.1, -0.9, -0.7);

    auto* itemEditor = new AudioItemListEditorComp (&l, false, false);
    editor = itemEditor;
    addRow (itemEditor, false, true, -0.1, -0.9, -0.3);

    // No change message has come yet, so the editor's first visibility is set by hand.
    changeListenerCallback (&l.getSelection());
}

ListAndEditor::~ListAndEditor()
{
    if (auto* l = list.get())
        l->getSelection().removeChangeListener (this);
}

void ListAndEditor::setLayoutId (const juce::String& id)
{
    // An id of "Main" gives the children "Main.Editor" and "Main.List".
    setComponentID (id);

    if (auto* e = editor.getComponent())
        e->setComponentID (id + ".Editor");

    if (auto* v = listView.getComponent())
        v->setComponentID (id + ".List");
}

void ListAndEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* l = list.get();
    auto* e = editor.getComponent();

    if (hideEmptyEditor && l != nullptr && e != nullptr)
        e->setVisible (l->getSelection().getNumSelected() > 0);
}
