/*
 * Empties both work lists, which deletes the WorkBuffer objects they own.
 */
#include "OverSampledBuffer.h"

OverSampledBuffer::~OverSampledBuffer()
{
    secondWorkList.clear();
    firstWorkList.clear();
}
