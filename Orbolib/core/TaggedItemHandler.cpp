/*
 * Holds the handler interface's destructor, which has no work of its own.
 */
#include "TaggedItemHandler.h"

TaggedItemHandler::~TaggedItemHandler() = default;
