/*
 * Fills the curve button's popup from the reference it points to at that moment, adding nothing
 * when the reference is gone.
 */
#include "CurveButton.h"

#include "EQScene.h"
#include "EQScenes.h"
#include "EQScenesInstanceReference.h"

#include "Orbolib/analyser/ChannelSwitcherGUI.h"
#include "Orbolib/gui/BriskoLook.h"

CurveButton::CurveButton (EQScenesInstanceReference* r)
    : EQReferenceButton ("viewCurve", r, false)
{
}

void CurveButton::buildMenu (EQComponentMenu& built)
{
    auto* r = getReference();
    if (r == nullptr)
        return;

    const int u = BriskoLook::getInstance()->rowHeight;
    auto& menu = built.menu;

    menu.addSectionHeader ("visibility");
    addFollowItem (menu);

    // The channel switcher works on the target's own scene view, so it is offered only for the own
    // instance with a live target; otherwise the menu goes straight from the follow item to "ok".
    if (auto* target = r->getTarget(); target != nullptr && r->isOwnInstance())
    {
        menu.addSectionHeader ("visible curves");
        auto* switcher = new ChannelSwitcherGUI (target->getScene().getView(), {});
        switcher->setSize (5 * u, u);
        built.addPart (settingsId, switcher, 5 * u, u);
    }

    menu.addSeparator();
    menu.addItem (okId, "ok", true, false);
}
