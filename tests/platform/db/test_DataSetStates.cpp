/*
 * Pins down how a dataset behaves as seen by its callers: which events an operation fires and in
 * what order, which state and row it leaves behind, and which text a refused operation throws. The
 * tests share the fixture's `ds`, which starts closed over rows 1, 2 and 3, and its `events` list,
 * which collects dataset and source notifications as strings. A test opens the dataset, clears
 * `events` so that the opening does not count, acts, and then compares. Tables whose cases disturb
 * the dataset call SetUp() again before each case, whereas the navigation steps run on from one
 * another.
 */
#include "DataSetFixture.h"

#include <functional>

namespace {

// One row of the event-order table. `run` gets a dataset that is already open on its first row,
// and `expected` must hold every event it causes, in order.
struct Sequence {
    const char* name;
    std::function<void(TDataSet&)> run;
    QStringList expected;
    TDataSetState endState;
};

} // namespace

class DataSetStates : public DataSetFixture {};

TEST_F(DataSetStates, OpeningNotifiesStateThenDataThenScroll)
{
    ds->Open();
    EXPECT_EQ(events, QStringList({"State:Browse", "Data", "AfterScroll"}));
    EXPECT_TRUE(ds->Bof());
    EXPECT_FALSE(ds->Eof());
    EXPECT_EQ(ds->RecordCount(), 3);
    EXPECT_EQ(Codigo(), "1");
    // Without this the opening's three entries would still be in the list. Closing then adds its
    // state change alone, with no data notification.
    events.clear();
    ds->Close();
    EXPECT_EQ(events, QStringList({"State:Inactive"}));
    EXPECT_EQ(ds->FieldCount(), 0); // dynamic fields go with the rows
}

// A bare "Data" stands for the whole record, "Data:Nombre" for one field. A Locate that finds
// nothing logs only BeforeScroll: that event has already fired when the search fails, and no Data
// or AfterScroll follows.
TEST_F(DataSetStates, EventOrderOfEachOperation)
{
    const Sequence cases[] = {
        {"edit and post",
         [](TDataSet& d) {
             d.Edit();
             d.FieldByName("Nombre")->SetAsString("Anabel");
             // BeforePost still runs in the edit state; the change to browse and the data
             // notification both come before AfterPost.
             d.Post();
         },
         {"BeforeEdit", "State:Edit", "Data", "Data:Nombre", "BeforePost", "State:Browse", "Data", "AfterPost"},
         dsBrowse},
        {"insert",
         [](TDataSet& d) { d.Insert(); },
         {"BeforeInsert", "BeforeScroll", "State:Insert", "OnNewRecord", "Data", "AfterInsert", "AfterScroll"},
         dsInsert},
        {"append, fill and post",
         [](TDataSet& d) {
             // Append logs the same opening events as Insert. OnNewRecord comes before "Data", so
             // controls first hear of the row when its defaults are in place.
             d.Append();
             d.FieldByName("Codigo")->SetAsInteger(9);
             d.Post();
         },
         {"BeforeInsert", "BeforeScroll", "State:Insert", "OnNewRecord", "Data", "AfterInsert", "AfterScroll",
          "Data:Codigo", "BeforePost", "State:Browse", "Data", "AfterPost"},
         dsBrowse},
        {"delete",
         [](TDataSet& d) { d.Delete(); },
         {"BeforeDelete", "BeforeScroll", "Data", "AfterDelete", "AfterScroll"},
         dsBrowse},
        {"edit then cancel", [](TDataSet& d) {
             d.Edit();
             d.Cancel();
         },
         {"BeforeEdit", "State:Edit", "Data", "State:Browse", "Data"}, dsBrowse},
        {"modified edit is posted before a move",
         [](TDataSet& d) {
             // Next settles the pending edit before it scrolls. The field was set, so the whole
             // Post sequence runs first, and BeforeScroll comes only after AfterPost.
             d.Edit();
             d.FieldByName("Importe")->SetAsFloat(1);
             d.Next();
         },
         {"BeforeEdit", "State:Edit", "Data", "Data:Importe", "BeforePost", "State:Browse", "Data", "AfterPost",
          "BeforeScroll", "Data", "AfterScroll"},
         dsBrowse},
        {"unmodified edit is cancelled before a move",
         [](TDataSet& d) {
             // Nothing was set, so the edit ends the way Cancel ends it: back to browse with no
             // BeforePost or AfterPost.
             d.Edit();
             d.Next();
         },
         {"BeforeEdit", "State:Edit", "Data", "State:Browse", "Data", "BeforeScroll", "Data", "AfterScroll"},
         dsBrowse},
        {"locate", [](TDataSet& d) { d.Locate("Codigo", 3); }, {"BeforeScroll", "Data", "AfterScroll"}, dsBrowse},
        {"locate not found", [](TDataSet& d) { d.Locate("Codigo", 99); }, {"BeforeScroll"}, dsBrowse},
    };
    for (const Sequence& c : cases) {
        // The framework runs SetUp() once per test, not per case. Without this call the "insert"
        // case would hand its pending row to the case after it.
        SetUp();
        ds->Open();
        events.clear();
        c.run(*ds);
        EXPECT_EQ(events, c.expected) << c.name;
        EXPECT_EQ(ds->State(), c.endState) << c.name;
    }
}

TEST_F(DataSetStates, PostedValuesReachTheRowsAndAnInsertTakesItsPlace)
{
    ds->Open();
    ds->Next(); // on 2
    // Insert puts the new row in front of the current one, here between 1 and 2, which gives the
    // order 1, 15, 2, 3 after the post.
    ds->Insert();
    ds->FieldByName("Codigo")->SetAsInteger(15);
    ds->FieldByName("Nombre")->SetAsString("Nuevo");
    EXPECT_EQ(ds->RecordCount(), 3); // the pending row is not counted yet
    ds->Post();
    EXPECT_EQ(Codigo(), "15");
    EXPECT_EQ(Codes(), QStringList({"1", "15", "2", "3"}));
    EXPECT_EQ(ds->RecordCount(), 4);

    // Post left the cursor on the new row, so this edits row 15 and not the row 2 that was current
    // before the insert.
    ds->Edit();
    ds->FieldByName("Nombre")->SetAsString("Cambiado");
    EXPECT_TRUE(ds->Modified());
    ds->Post();
    EXPECT_FALSE(ds->Modified());
    // Reads the stored row directly, past the dataset's fields: index 1 is the second row, code
    // 15, and Values[1] is its Nombre.
    EXPECT_EQ(ds->Recordset()->Rows()[1]->Values[1].AsString(), "Cambiado");
}

// The check for required fields runs after BeforePost but before anything is stored or the state
// changes, so a refused post can be corrected and tried again.
TEST_F(DataSetStates, FailedPostStaysInItsStateWithTheTypedValues)
{
    ds->Open();
    ds->Insert();
    ds->FieldByName("Nombre")->SetAsString("Sin código");
    events.clear();
    try {
        ds->Post();
        FAIL() << "Post without Codigo";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Field 'Codigo' must have a value");
    }
    EXPECT_EQ(events, QStringList({"BeforePost"}));
    EXPECT_EQ(ds->State(), dsInsert);
    EXPECT_EQ(ds->FieldByName("Nombre")->AsString(), "Sin código");
    // Counted in the recordset itself: the refused row has not reached the storage.
    EXPECT_EQ(ds->Recordset()->RowCount(), 3);

    // The label is what the message names.
    ds->FieldByName("Codigo")->SetDisplayLabel("Código");
    EXPECT_THROW(ds->Post(), EDatabaseError);
    // Filling in the missing field is enough. The insert is still pending with its Nombre, so Post
    // can be repeated without a new Insert.
    ds->FieldByName("Codigo")->SetAsInteger(4);
    ds->Post();
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(ds->Recordset()->RowCount(), 4);
}

TEST_F(DataSetStates, AbortInBeforePostCancelsThePostSilentlyAndKeepsTheEdit)
{
    ds->Open();
    // The assignment replaces the fixture's recording handler, which is why BeforePost itself
    // leaves no entry in `events` below.
    ds->BeforePost = [](TDataSet*) { Abort(); };
    ds->Edit();
    ds->FieldByName("Nombre")->SetAsString("Otro");
    events.clear();
    // Silent does not mean swallowed: EAbort still reaches the caller of Post, so code after a
    // Post call does not run when a handler aborts.
    EXPECT_THROW(ds->Post(), EAbort);
    EXPECT_TRUE(events.isEmpty()); // no AfterPost, no state change
    EXPECT_EQ(ds->State(), dsEdit);
    EXPECT_EQ(ds->FieldByName("Nombre")->AsString(), "Otro");
    // The typed "Otro" lives only in the pending edit; the stored row keeps "Ana" until a post
    // succeeds.
    EXPECT_EQ(ds->Recordset()->Rows()[0]->Values[1].AsString(), "Ana");

    // Abort in BeforeScroll stops the move; in BeforeInsert the insert.
    ds->Cancel();
    ds->BeforeScroll = [](TDataSet*) { Abort(); };
    EXPECT_THROW(ds->Next(), EAbort);
    EXPECT_EQ(Codigo(), "1");
    // With the scroll handler removed, the EAbort expected next can come only from BeforeInsert.
    ds->BeforeScroll = nullptr;
    ds->BeforeInsert = [](TDataSet*) { Abort(); };
    EXPECT_THROW(ds->Append(), EAbort);
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(ds->RecordCount(), 3);
}

TEST_F(DataSetStates, AnUntouchedInsertIsDroppedByAMoveEvenAfterOnNewRecordFilledIt)
{
    ds->Open();
    // Values set inside OnNewRecord count as defaults, not as user input: the field reads 77 but
    // Modified() stays false, and a move decides by that flag whether to post or drop the row.
    ds->OnNewRecord = [](TDataSet* d) { d->FieldByName("Codigo")->SetAsInteger(77); };
    ds->Append();
    EXPECT_EQ(Codigo(), "77");
    EXPECT_FALSE(ds->Modified());
    ds->First();
    EXPECT_EQ(ds->RecordCount(), 3);
    EXPECT_EQ(Codes(), QStringList({"1", "2", "3"}));

    // A failing OnNewRecord leaves no pending row behind.
    ds->OnNewRecord = [](TDataSet*) { throw EDatabaseError("falla"); };
    // Starts from the last row so that the check on Codigo below proves the cursor went back to
    // where it was, and not just to the first row.
    ds->Last();
    EXPECT_THROW(ds->Insert(), EDatabaseError);
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(Codigo(), "3");
    EXPECT_EQ(ds->RecordCount(), 3);
}

TEST_F(DataSetStates, CancelOfAnInsertReturnsToTheRecordItDisplaced)
{
    ds->Open();
    ds->Next();
    ds->Insert();
    ds->FieldByName("Codigo")->SetAsInteger(50);
    ds->Cancel();
    EXPECT_EQ(Codigo(), "2");
    // An appended row displaces no record, so cancelling it lands on the last row, 3, although the
    // cursor was on 2 before the append.
    ds->Append();
    ds->Cancel();
    EXPECT_EQ(Codigo(), "3");
    EXPECT_EQ(Codes(), QStringList({"1", "2", "3"}));
}

// The record after the deleted one becomes current. Deleting the last has no follower, so the
// cursor falls back: from row 3 it lands on 2, and Eof stays false even then.
TEST_F(DataSetStates, DeleteMovesToTheFollowingRecordAndEmptiesCleanly)
{
    struct Case {
        int startAt; // 1-based row
        const char* after;
        QStringList remaining;
    } cases[] = {{1, "2", {"2", "3"}}, {2, "3", {"1", "3"}}, {3, "2", {"1", "2"}}};
    for (const Case& c : cases) {
        SetUp();
        ds->Open();
        // Opening leaves the cursor on row 1, so the distance is one less than the row number: row
        // 3 needs a move of 2.
        ds->MoveBy(c.startAt - 1);
        ds->Delete();
        EXPECT_EQ(Codigo(), c.after) << c.startAt;
        EXPECT_EQ(Codes(), c.remaining) << c.startAt;
        EXPECT_FALSE(ds->Eof());
    }
    // Goes on with the dataset of the last case, which still holds rows 1 and 2; two more deletes
    // empty it.
    ds->Delete();
    ds->Delete();
    EXPECT_TRUE(ds->IsEmpty());
    EXPECT_TRUE(ds->Bof());
    EXPECT_TRUE(ds->Eof());
    EXPECT_TRUE(ds->FieldByName("Codigo")->IsNull());
    try {
        ds->Delete();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Cannot perform this operation on an empty dataset");
    }
    // Edit on an empty dataset inserts.
    ds->Edit();
    EXPECT_EQ(ds->State(), dsInsert);
}

// Each step starts where the one before it stopped, so the order of the table matters.
TEST_F(DataSetStates, NavigationAtBothEnds)
{
    ds->Open();
    struct Step {
        const char* name;
        std::function<int(TDataSet&)> move;
        // Rows really travelled, with sign: MoveBy(5) from row 2 of 3 gives 1, and MoveBy(-9) from
        // row 3 gives -2. The "last" and "first" steps return a fixed 0, which says nothing about
        // distance.
        int moved;
        const char* codigo;
        bool bof, eof;
        QStringList events;
    } steps[] = {
        {"prior on the first row", [](TDataSet& d) { return d.MoveBy(-1); }, 0, "1", true, false, {}},
        {"next", [](TDataSet& d) { return d.MoveBy(1); }, 1, "2", false, false, {"BeforeScroll", "Data", "AfterScroll"}},
        {"past the end", [](TDataSet& d) { return d.MoveBy(5); }, 1, "3", false, true, {"BeforeScroll", "Data", "AfterScroll"}},
        {"next at the end", [](TDataSet& d) { return d.MoveBy(1); }, 0, "3", false, true, {}},
        {"back to the start", [](TDataSet& d) { return d.MoveBy(-9); }, -2, "1", true, false,
         {"BeforeScroll", "Data", "AfterScroll"}},
        {"last", [](TDataSet& d) { d.Last(); return 0; }, 0, "3", false, true, {"BeforeScroll", "Data", "AfterScroll"}},
        {"first", [](TDataSet& d) { d.First(); return 0; }, 0, "1", true, false, {"BeforeScroll", "Data", "AfterScroll"}},
    };
    for (const Step& s : steps) {
        events.clear();
        EXPECT_EQ(s.move(*ds), s.moved) << s.name;
        EXPECT_EQ(Codigo(), s.codigo) << s.name;
        EXPECT_EQ(ds->Bof(), s.bof) << s.name;
        EXPECT_EQ(ds->Eof(), s.eof) << s.name;
        EXPECT_EQ(events, s.events) << s.name;
    }
    // The usual loop visits every row once.
    QStringList seen;
    // Landing on the last row does not set Eof; trying to go beyond it does. Next from 2 reaches 3
    // with Eof still false, so 3 is visited, and the following Next stays on 3 and ends the loop.
    for (ds->First(); !ds->Eof(); ds->Next())
        seen << Codigo();
    EXPECT_EQ(seen, QStringList({"1", "2", "3"}));
    EXPECT_EQ(ds->RecNo(), 3);
}

TEST_F(DataSetStates, ErrorsCarryThePlatformTexts)
{
    struct Case {
        const char* name;
        std::function<void(TDataSet&)> run;
        QString message;
    } cases[] = {
        {"move on a closed dataset", [](TDataSet& d) { d.Close(); d.Next(); },
         "Cannot perform this operation on a closed dataset"},
        {"edit on a closed dataset", [](TDataSet& d) { d.Close(); d.Edit(); },
         "Cannot perform this operation on a closed dataset"},
        {"field set while browsing", [](TDataSet& d) { d.FieldByName("Nombre")->SetAsString("x"); },
         "Dataset not in edit or insert mode"},
        {"post while browsing", [](TDataSet& d) { d.Post(); }, "Dataset not in edit or insert mode"},
        {"edit of read-only rows", [](TDataSet& d) { d.Recordset()->SetReadOnly(true); d.Edit(); },
         "Cannot modify a read-only dataset"},
        {"delete of read-only rows", [](TDataSet& d) { d.Recordset()->SetReadOnly(true); d.Delete(); },
         "Cannot modify a read-only dataset"},
        {"append to read-only rows", [](TDataSet& d) { d.Recordset()->SetReadOnly(true); d.Append(); },
         "Cannot modify a read-only dataset"},
        {"bad date", [](TDataSet& d) { d.Edit(); d.FieldByName("Fecha")->SetAsString("31/02/2024"); },
         "'31/02/2024' is not a valid date and time"},
        {"bad integer", [](TDataSet& d) { d.Edit(); d.FieldByName("Codigo")->SetAsString("12a"); },
         "'12a' is not a valid integer value for field 'Codigo'"},
        {"bad float", [](TDataSet& d) { d.Edit(); d.FieldByName("Importe")->SetAsString("1.5.3"); },
         "'1.5.3' is not a valid floating point value for field 'Importe'"},
        {"unknown field", [](TDataSet& d) { d.FieldByName("Nada"); }, "Field 'Nada' not found"},
        {"read-only field", [](TDataSet& d) { d.FieldByName("Nombre")->SetReadOnly(true); d.Edit();
             // The read-only flag does not stop Edit, only the assignment to that field.
             d.FieldByName("Nombre")->SetAsString("x"); },
         "Field 'Nombre' cannot be modified"},
        {"bookmark of a deleted row", [](TDataSet& d) { const TBookmark b = d.GetBookmark(); d.Delete(); d.GotoBookmark(b); },
         "Record not found"},
    };
    for (const Case& c : cases) {
        // Cases close the dataset or make its rows read-only, so each one needs a fresh start.
        SetUp();
        ds->Open();
        try {
            c.run(*ds);
            // ADD_FAILURE notes the problem and lets the remaining cases run, where FAIL would
            // leave the whole test.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message) << c.name;
        }
    }
}

TEST_F(DataSetStates, DateFieldsReadTheirOwnKindOfText)
{
    auto rs = std::make_shared<TRecordset>(std::vector<TColumnDef>{Col("Dia", ftDate), Col("Hora", ftTime),
                                                                   Col("Pequeno", ftSmallint), Col("Activo", ftBoolean)});
    // One row without values. With no row at all, Edit would start an insert instead.
    rs->AppendRow({});
    ds->SetRecordset(rs);
    ds->Open();
    ds->Edit();
    struct Case {
        const char* field;
        const char* text;
        QString error; // empty: accepted
        const char* shown;
    } cases[] = {
        {"Dia", "29/02/2024", "", "29/02/2024"},
        {"Dia", "30/02/2024", "'30/02/2024' is not a valid date", ""},
        {"Hora", "25:00", "'25:00' is not a valid time", ""},
        {"Hora", "7:05", "", "7:05:00"},
        {"Pequeno", "40000", "40000 is not a valid value for field 'Pequeno'. The allowed range is -32768 to 32767", ""},
        {"Activo", "t", "", "True"},
        {"Activo", "quizá", "'quizá' is not a valid boolean value for field 'Activo'", ""},
        {"Dia", "", "", ""},
    };
    // All cases share one pending edit: a refused text throws but does not end it, so the next
    // case can go on assigning.
    for (const Case& c : cases) {
        TField* f = ds->FieldByName(c.field);
        try {
            f->SetAsString(QString::fromUtf8(c.text));
            // Catches a wrong text that was let through. The opposite slip, a good text refused,
            // fails in the handler, where the message is compared with an empty one.
            EXPECT_TRUE(c.error.isEmpty()) << c.text;
            EXPECT_EQ(f->AsString(), c.shown) << c.text;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.error) << c.text;
        }
    }
    // The last case assigned an empty text to Dia, which clears the date accepted earlier instead
    // of being refused.
    EXPECT_TRUE(ds->FieldByName("Dia")->IsNull());
}
