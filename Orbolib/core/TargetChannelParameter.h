#pragma once

#include "SimpleParameter.h"

/** The channel a unit works on: all, left, right, mid or side. */
class TargetChannelParameter : public SimpleParameter
{
public:
    TargetChannelParameter();
};
