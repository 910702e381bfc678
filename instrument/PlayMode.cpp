/*
 * Defines the four choices of the mode parameter and turns its stored number into a PlayMode.
 */
#include "PlayMode.h"

PlayModeParameter::PlayModeParameter()
    : SimpleParameter ("mode", 0.0, 3.0, 0.0)
{
    addOption (new ParameterOption ("shot", "shot", 0.0));
    addOption (new ParameterOption ("loop", "loop", 1.0));
    addOption (new ParameterOption ("pingpong", "pingpong", 2.0));
    addOption (new ParameterOption ("scratch", "vinyl", 3.0));
}

PlayMode PlayModeParameter::getMode() const noexcept
{
    return modeOf (getValue());
}

PlayMode PlayModeParameter::modeOf (double value) noexcept
{
    // Limited before the cast, so the result is a declared mode: 2.7 gives pingPong, 7 gives
    // scratch.
    return (PlayMode)(int)Parameter::limitedValue (value, 0.0, 3.0, 0.0);
}
