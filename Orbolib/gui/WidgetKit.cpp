#include "WidgetKit.h"

#include "QuickEditorFloatingWindow.h"

void WidgetKit::install()
{
    QuickEditorFloatingWindow::install();
}
