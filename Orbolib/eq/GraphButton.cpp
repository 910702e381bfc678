/*
 * Fills the analyser button's menu with the follow item, a row of channel switches for each tap
 * and, for the owner's own instance, the analyser settings. The switches are bound directly to the
 * enable parameters of the reference's channels, so they act without a menu result.
 */
#include "GraphButton.h"

#include "EQScenes.h"
#include "EQScenesInstanceReference.h"

#include "Orbolib/analyser/AnalyserSetupGUI.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/ContentSizedComponent.h"
#include "Orbolib/gui/ToolbarSlider.h"

namespace
{
/** The enables of one tap's channels (0 input, 1 output) in the order mid, right, left, side. */
ContentSizedComponent* channelRow (EQScenesInstanceReference& r, int tap)
{
    // Channel k has its input at 2k and its output at 2k + 1, so tap 1 in this order picks the
    // channels 5, 3, 1 and 7. The row's width is read after all sliders are added, since it
    // depends on them.
    const int u = BriskoLook::getInstance()->rowHeight;
    auto* row = new ContentSizedComponent (ContentSizedComponent::horizontal);
    for (int channel : {2, 1, 0, 3})
    {
        auto* slider =
            new ToolbarSlider (0, &r.getClientChannel (2 * channel + tap)->getEnableParameter(), {}, false);
        slider->setSize (u, u);
        row->addItem (slider);
    }
    row->setSize (row->getContentSize(), u);
    return row;
}
} // namespace

GraphButton::GraphButton (EQScenesInstanceReference* r)
    : EQReferenceButton ("graph", r, true)
{
}

void GraphButton::buildMenu (EQComponentMenu& built)
{
    auto* r = getReference();
    if (r == nullptr)
        return;

    const int u = BriskoLook::getInstance()->rowHeight;
    auto& menu = built.menu;

    addFollowItem (menu);
    menu.addSeparator();
    menu.addSectionHeader ("input analyser");
    auto* input = channelRow (*r, 0);
    built.addPart (inputChannelsId, input, input->getContentSize(), u);
    menu.addSectionHeader ("output analyser");
    auto* output = channelRow (*r, 1);
    built.addPart (outputChannelsId, output, output->getContentSize(), u);

    // isOwnInstance also holds when owner and target are both null, so the target is tested first.
    if (auto* target = r->getTarget(); target != nullptr && r->isOwnInstance())
    {
        menu.addSectionHeader ("analyser settings");
        auto* setup = new AnalyserSetupGUI (&target->getTaps().getSettings().getAnalyserSettings());
        setup->setSize (7 * u, u);
        built.addPart (settingsId, setup, 7 * u, u);
    }

    menu.addSeparator();
    menu.addItem (okId, "ok", true, false);
}
