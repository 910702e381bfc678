#pragma once

#include "FilePropertyComp.h"

/** The file row editing a path value is the kit's one file row. */
using FilePropertyComponent = FilePropertyComp;
