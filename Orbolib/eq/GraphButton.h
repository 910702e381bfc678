#pragma once

#include "EQReferenceButton.h"

/**
    A reference row's analyser button ("graph"): switches the reference in the owner's analyser
    selection; its menu holds "follow selection", the input and output tap channels and, for the
    own instance, the analyser settings.
*/
class GraphButton : public EQReferenceButton
{
public:
    explicit GraphButton (EQScenesInstanceReference* reference);

    void buildMenu (EQComponentMenu& menu) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphButton)
};
