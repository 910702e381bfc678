#pragma once

#include "Orbolib/core/SimpleParameter.h"

/** How a sound is played; the integer part of the "mode" value. */
enum class PlayMode
{
    shot = 0,
    loop = 1,
    pingPong = 2,
    scratch = 3
};

/**
    The "mode" parameter of a sound: 0..3 with the options "shot", "loop", "pingpong" and
    "scratch" (icon "vinyl").
*/
class PlayModeParameter : public SimpleParameter
{
public:
    PlayModeParameter();

    /** The mode a restored or modulated value stands for, limited to the four modes. Any thread. */
    PlayMode getMode() const noexcept;

    /** The mode of a value: its integer part, limited to the four modes (0 when not finite). */
    static PlayMode modeOf (double value) noexcept;
};
