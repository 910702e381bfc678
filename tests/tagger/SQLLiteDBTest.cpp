/*
 * Runs the SQLite wrapper against a small real database file and checks multi-statement runs,
 * bound values, transactions, client notification and threaded runs. The tests act through the
 * wrapper and often read the file back through a separate SideConnection, so that work still
 * waiting for a commit can't pass as written. The fixture builds a new table for every test, which
 * lets a test delete or add rows freely. Lifetimes matter in several tests: inner blocks and
 * resets decide when a database or transaction ends, and the checks after them depend on that.
 */
#include "TaggerTestTypes.h"

#include "Orbolib/tagger/SQLLiteDBClient.h"
#include "Orbolib/tagger/SQLLiteTransaction.h"

namespace
{
// A database file in a fresh folder with a table t of three rows (a, b, c).
class LayerTest : public ::testing::Test
{
protected:
    // The members declared further down are built before this body runs, so db already exists for
    // the file when the side connection creates the table.
    LayerTest()
    {
        SideConnection side (file);
        side.exec ("CREATE TABLE t (a INTEGER, b TEXT, c NUMERIC);"
                   "INSERT INTO t VALUES (1, 'one', 1.5);"
                   "INSERT INTO t VALUES (2, 'two', NULL);"
                   "INSERT INTO t VALUES (3, 'three', 3);");
    }

    // Opens a connection of its own for the one read, so it shows committed rows and nothing that
    // is still pending elsewhere.
    juce::StringArray rowsOfT()
    {
        return SideConnection (file).rows ("SELECT a, b, c FROM t ORDER BY rowid");
    }

    // The order of these three counts: file is derived from folders and db from file, and on
    // destruction db goes first.
    TestDataFolders folders;
    juce::File file{folders.user.getChildFile ("layer.db")};
    SQLLiteDB db{file};
};

// Adds one entry per notification to a list owned by the test. Clients that share a list thereby
// record the order in which they were told.
struct RecordingClient : SQLLiteDBClient
{
    RecordingClient (juce::StringArray& calls, juce::String name)
        : log (calls)
        , id (std::move (name))
    {
    }
    void databaseChanged (SQLLiteDB& d) override { log.add (id + ":" + d.getFile().getFileName()); }
    // Held by reference, so the list has to be declared before the client and outlive it.
    juce::StringArray& log;
    juce::String id;
};

struct QueryCase
{
    const char* what;
    const char* sql;
    // Expected return value. The test also expects an error text exactly when this is false.
    bool answer;
    // Row counts of the result tables in statement order: {3, 0} is a SELECT with three rows
    // followed by an INSERT, which gives an empty table.
    std::vector<int> tableSizes;
    bool completes; // a run that ends takes the main connection's insert id, else keeps the old one
};
} // namespace

TEST_F (LayerTest, queryRunsKeepOneTablePerStatementAndAnswerWhetherAllRan)
{
    // A statement that can't be prepared ends the run, so just the tables before it remain: {3}. A
    // statement that fails while stepping does not end it, hence {0, 0, 3}. White space after the
    // last semicolon still counts as a statement with an empty table.
    const QueryCase cases[] = {
        {"select then insert",
         "SELECT a FROM t ORDER BY a; INSERT INTO t VALUES (9, 'nine', 0)",
         true,
         {3, 0},
         true},
        {"second statement names a missing table",
         "SELECT a FROM t; INSERT INTO missing VALUES (1)",
         false,
         {3},
         false},
        {"white space after the last semicolon", "SELECT a FROM t; \n ", true, {3, 0}, true},
        {"a step that fails goes on with the next statement",
         "CREATE UNIQUE INDEX ua ON t (a); INSERT INTO t VALUES (1, 'again', 0); SELECT a FROM t",
         false,
         {0, 0, 3},
         true},
        {"a file without the table", "SELECT a FROM nothing", false, {}, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Rowid 100 is far from what a case can produce. Deleting the row brings the table back to
        // three rows and the highest rowid back to 3, so the next insert gets 4 and not 101.
        ASSERT_TRUE (db.runQuery ("INSERT INTO t (rowid, a, b, c) VALUES (100, 7, 'before', 0);"
                                  "DELETE FROM t WHERE a = 7",
                                  true));
        const int idBefore = db.getLastInsertId();

        EXPECT_EQ (db.runQuery (c.sql, true), c.answer);

        std::vector<int> sizes;
        for (auto* table : db.getResults())
            sizes.push_back (table->size());
        EXPECT_EQ (sizes, c.tableSizes);

        if (c.completes)
            EXPECT_NE (db.getLastInsertId(), idBefore);
        else
            EXPECT_EQ (db.getLastInsertId(), idBefore);

        EXPECT_EQ (db.getLastError().isNotEmpty(), !c.answer);
        // Must follow the checks, because a new run replaces the results. Without it the row with
        // a = 9 from the first case would turn the later counts of 3 into 4.
        db.runQuery ("DROP INDEX IF EXISTS ua; DELETE FROM t WHERE a > 3", true);
    }
}

TEST_F (LayerTest, theInsertIdIsTheRowOfTheInsertAndRowsHoldColumnTexts)
{
    ASSERT_TRUE (db.runQuery ("SELECT a, b, c FROM t ORDER BY a; INSERT INTO t VALUES (4, 'four', 4)", true));
    // The expected id is looked up in the file by the value of a, independently of the wrapper.
    EXPECT_EQ (db.getLastInsertId(),
               SideConnection (file).value ("SELECT rowid FROM t WHERE a = 4").getIntValue());

    // Table 0 belongs to the SELECT, which ran before the insert. Indexing goes table, row, column
    // text.
    const auto& first = *db.getResults()[0];
    EXPECT_EQ (first[0]->joinIntoString ("|"), "1|one|1.5");
    EXPECT_EQ (first[1]->joinIntoString ("|"), "2|two|") << "NULL reads as an empty text";
}

TEST_F (LayerTest, valuesAreBoundInOrderAndAMissingOneIsNull)
{
    // Two values for three placeholders leave the last one unbound, which SQLite stores as NULL.
    // The apostrophe would break the statement if the text were pasted into it.
    ASSERT_TRUE (db.runQuery ("INSERT INTO t VALUES (?, ?, ?)", true, {5, "fi've"}));
    ASSERT_TRUE (db.runQuery ("INSERT INTO t VALUES (?, ?, ?)", true, {6, "six", 6.25}));

    EXPECT_EQ (SideConnection (file).rows ("SELECT a, b, c FROM t WHERE a > 4 ORDER BY a"),
               juce::StringArray ("5|fi've|NULL", "6|six|6.25"));
}

TEST_F (LayerTest, queryIntAnswersMinusOneForNoRowAndAnyFailure)
{
    struct Case
    {
        const char* sql;
        juce::Array<juce::var> values;
        int expected;
    };
    // A NULL column reads as 0, while a missing row, a syntax error and a missing table share -1,
    // so the number alone doesn't tell these three apart.
    const Case cases[] = {
        {"SELECT a FROM t WHERE b = ?", {"three"}, 3},
        {"SELECT a FROM t WHERE b = ?", {"none"}, -1},
        {"SELECT c FROM t WHERE a = 2", {}, 0},
        {"SELEKT nothing", {}, -1},
        {"SELECT a FROM missing", {}, -1},
    };

    for (const auto& c : cases)
        EXPECT_EQ (db.queryInt (c.sql, c.values), c.expected) << c.sql;
}

TEST_F (LayerTest, testQueryCompilesOnlyAndTouchesNothing)
{
    EXPECT_TRUE (db.testQuery ("SELECT a, b FROM t"));
    EXPECT_FALSE (db.testQuery ("SELECT a, quality FROM t"));
    EXPECT_FALSE (db.testQuery ("SELECT a FROM missing"));
    EXPECT_TRUE (db.testQuery ("DELETE FROM t")) << "compiles";
    EXPECT_EQ (rowsOfT().size(), 3) << "and is never stepped";
}

TEST_F (LayerTest, aTransactionBindsIntegersAndTextsAndLeavesOtherValuesBound)
{
    {
        // One statement serves the three calls and its bindings persist. A double is not bound, so
        // c keeps its earlier state: nothing for row 10, then 42 for row 11, and 42 again for row
        // 12 despite the 3.75.
        auto transaction = db.createTransaction ("INSERT INTO t VALUES (?, ?, ?)");
        EXPECT_TRUE (transaction->execute ({10, "ten", 2.5})) << "a double first leaves NULL";
        EXPECT_TRUE (transaction->execute ({11, "eleven", 42}));
        EXPECT_TRUE (transaction->execute ({12, "twelve", 3.75})) << "keeps 42";
        EXPECT_TRUE (transaction->commit());
    }

    EXPECT_EQ (SideConnection (file).rows ("SELECT a, b, c FROM t WHERE a >= 10 ORDER BY a"),
               juce::StringArray ("10|ten|NULL", "11|eleven|42", "12|twelve|42"));
}

TEST_F (LayerTest, aTextLeftBoundOutlivesItsValueList)
{
    auto transaction = db.createTransaction ("INSERT INTO t VALUES (?, ?, 0)");
    {
        // A text long enough to live on the heap, in a list that goes before the next step.
        juce::Array<juce::var> values{20, juce::String::repeatedString ("kick ", 40)};
        EXPECT_TRUE (transaction->execute (values));
    }
    // Binds just the first placeholder. The second still holds the long text, although the list it
    // came from is gone.
    EXPECT_TRUE (transaction->execute ({21}));

    EXPECT_EQ (db.queryInt ("SELECT count(*) FROM t WHERE a >= 20"), 0) << "invisible before the commit";
    EXPECT_TRUE (transaction->commit());
    transaction.reset();

    EXPECT_EQ (SideConnection (file).rows ("SELECT b FROM t WHERE a >= 20 ORDER BY a"),
               juce::StringArray (juce::String::repeatedString ("kick ", 40),
                                  juce::String::repeatedString ("kick ", 40)));
}

TEST_F (LayerTest, aTransactionWithoutCommitCommitsWhenDeleted)
{
    // The count falls from 3 to 2 at the reset, so dropping the object is no way to cancel a
    // transaction.
    auto transaction = db.createTransaction ("DELETE FROM t WHERE a = ?");
    EXPECT_TRUE (transaction->execute ({1}));
    EXPECT_EQ (db.queryInt ("SELECT count(*) FROM t"), 3);

    transaction.reset();
    EXPECT_EQ (db.queryInt ("SELECT count(*) FROM t"), 2);
}

TEST_F (LayerTest, aTransactionWhoseStatementFailsToPrepareAnswersFalse)
{
    // An object comes back even for a statement that can't be prepared; the failure shows in
    // execute and getError.
    auto transaction = db.createTransaction ("UPDATE missing SET a = ?");
    EXPECT_FALSE (transaction->execute ({1}));
    EXPECT_TRUE (transaction->getError().contains ("missing"));
}

TEST_F (LayerTest, aSwitchTellsTheClientsLastRegisteredFirst)
{
    juce::StringArray calls;
    RecordingClient first (calls, "first"), second (calls, "second");
    db.addClient (&first);
    db.addClient (&second);
    // Registering a client twice neither adds an entry nor moves it: first is still told once, and
    // after second.
    db.addClient (&first);

    const auto other = folders.user.getChildFile ("other.db");
    EXPECT_TRUE (db.acceptsFile (other));
    EXPECT_TRUE (db.switchToFile (other));

    EXPECT_EQ (db.getFile(), other);
    EXPECT_EQ (calls, juce::StringArray ("second:other.db", "first:other.db"));
    EXPECT_EQ (first.getClientDatabase(), &db);
}

TEST_F (LayerTest, aFileInAMissingFolderIsRefusedKeepingTheFileAndTellingNoClient)
{
    juce::StringArray calls;
    RecordingClient client (calls, "client");
    db.addClient (&client);

    const auto unreachable = folders.user.getChildFile ("no such folder").getChildFile ("x.db");
    EXPECT_FALSE (db.acceptsFile (unreachable));
    EXPECT_FALSE (db.switchToFile (unreachable));
    // Gives no answer to test, so the refusal is judged by the unchanged file and the empty call
    // list.
    db.receiveFile (unreachable);

    EXPECT_EQ (db.getFile(), file);
    EXPECT_TRUE (calls.isEmpty());
    EXPECT_EQ (rowsOfT().size(), 3);
}

TEST_F (LayerTest, aClientOfADeletedDatabaseQueriesNothing)
{
    juce::StringArray calls;
    RecordingClient client (calls, "client");
    {
        // Dies before the client does, while the client is still registered. The client must then
        // hold a null database.
        SQLLiteDB shortLived (file);
        shortLived.addClient (&client);
        EXPECT_TRUE (client.query ("SELECT a FROM t", true));
    }
    EXPECT_EQ (client.getClientDatabase(), nullptr);
    EXPECT_FALSE (client.query ("DELETE FROM t", true));
    EXPECT_EQ (rowsOfT().size(), 3);
}

TEST_F (LayerTest, textsFromADamagedFileReadAsWellFormedUtf8)
{
    struct Case
    {
        const char* bytes;
        const wchar_t* expected;
    };
    // An invalid sequence gives one U+FFFD per byte: three for the surrogate, two for the cut one.
    // The literal with \xff is split because a following b would be read as another hex digit.
    const Case cases[] = {
        {"kick", L"kick"},
        {"caf\xc3\xa9 \xf0\x9f\xa5\x81", L"caf\u00e9 \U0001F941"},
        {"a\xff"
         "b",
         L"a\ufffd"
         "b"},
        {"overlong \xc0\x80!", L"overlong \ufffd\ufffd!"},
        {"surrogate \xed\xa0\x80", L"surrogate \ufffd\ufffd\ufffd"},
        {"cut \xe2\x82", L"cut \ufffd\ufffd"},
        {"beyond \xf4\x90\x80\x80", L"beyond \ufffd\ufffd\ufffd\ufffd"},
    };

    SideConnection side (file);
    side.exec ("CREATE TABLE texts (k INTEGER, v TEXT)");
    for (int i = 0; i < (int)std::size (cases); ++i)
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2 (side.db, "INSERT INTO texts VALUES (?, ?)", -1, &st, nullptr);
        // k is the index of the case, so sorting by it pairs row i with case i.
        sqlite3_bind_int (st, 1, i);
        sqlite3_bind_text (st, 2, cases[i].bytes, -1, SQLITE_TRANSIENT);
        sqlite3_step (st);
        sqlite3_finalize (st);
    }

    ASSERT_TRUE (db.runQuery ("SELECT v FROM texts ORDER BY k", true));
    const auto& rows = *db.getResults()[0];
    ASSERT_EQ (rows.size(), (int)std::size (cases));
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ ((*rows[i])[0], juce::String (cases[i].expected)) << i;
}

TEST_F (LayerTest, aQueryRunOnItsThreadEndsBeforeTheNextAndBeforeTheDatabaseGoes)
{
    {
        SQLLiteDB threaded (file);
        EXPECT_FALSE (threaded.runQuery ("INSERT INTO t VALUES (8, 'eight', 0)", false)) << "no answer yet";
        // The second run waits for the first; the destructor waits for the second.
        threaded.runQuery ("INSERT INTO t VALUES (9, 'nine', 0)", false);
    }

    const auto rows = rowsOfT();
    EXPECT_TRUE (rows.contains ("8|eight|0"));
    // Three rows plus the 8 make four. The check leaves open whether the 9 was written as well.
    EXPECT_GE (rows.size(), 4);
}
