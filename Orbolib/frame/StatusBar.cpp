/*
 * Gives the bar its component ID, click handling and row height.
 */
#include "StatusBar.h"

#include "Orbolib/gui/BriskoLook.h"

StatusBar::StatusBar()
{
    setComponentID ("InlineHelpBar");
    setInterceptsMouseClicks (false, true);
    setSize (0, BriskoLook::getInstance()->rowHeight);
}
