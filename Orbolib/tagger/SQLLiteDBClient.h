#pragma once

#include <juce_core/juce_core.h>

class SQLLiteDB;

/** An object that sends queries to a database and hears when it switched to another file. */
class SQLLiteDBClient
{
public:
    virtual ~SQLLiteDBClient() = default;

    /** Called on every client after the database switched to another file. */
    virtual void databaseChanged (SQLLiteDB& switched) { juce::ignoreUnused (switched); }

    /** Runs the query on the database; false when it failed or the database is gone. */
    bool query (const juce::String& sql, bool runNow, const juce::Array<juce::var>& values = {});

    /** Null once the database is gone. */
    SQLLiteDB* getClientDatabase() const { return database.get(); }

private:
    friend class SQLLiteDB;
    juce::WeakReference<SQLLiteDB> database;
};
