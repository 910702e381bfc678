/*
 * Forwards a query to the database while it exists, otherwise answers false.
 */
#include "SQLLiteDBClient.h"
#include "SQLLiteDB.h"

bool SQLLiteDBClient::query (const juce::String& sql, bool runNow, const juce::Array<juce::var>& values)
{
    if (auto* db = database.get())
        return db->runQuery (sql, runNow, values);

    return false;
}
