/*
 * Builds the row with its fixed label and a weak reference to the database.
 */
#include "DatabaseFileRow.h"

DatabaseFileRow::DatabaseFileRow (FileReciever& database)
    : juce::PropertyComponent ("db")
    , receiver (&database)
{
}
