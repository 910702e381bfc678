#pragma once

#include <juce_core/juce_core.h>

class SQLLiteDB;

/**
    Runs a text of one or more SQL statements on its database's main connection and keeps every
    row of every statement as texts. The system runs it on the asking thread (run is called
    directly); started as a thread, it ends between two statements once asked to exit.
*/
class QueryThread : public juce::Thread
{
public:
    explicit QueryThread (SQLLiteDB& database);
    ~QueryThread() override;

    /** The text to run next and the values bound to its first statement. */
    void setQuery (const juce::String& sql, const juce::Array<juce::var>& values);

    void run() override;

    /** Whether the last run prepared every statement and stepped each to its end. */
    bool lastRunSucceeded() const { return succeeded; }

private:
    SQLLiteDB& database;
    juce::String pendingSql;
    juce::Array<juce::var> pendingValues;
    bool succeeded = false;

    JUCE_DECLARE_NON_COPYABLE (QueryThread)
};
