#pragma once

/** Plugs the widget kit's classes into the model's seams. The look calls it when it is created,
    before any editor shows; calling it again changes nothing. */
struct WidgetKit
{
    static void install();
};
