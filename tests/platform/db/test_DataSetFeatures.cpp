/*
 * Exercises a data set over recordsets held in memory: moving and searching, filtering, sharing
 * rows, writing back, and the fields that read and show the values. The tests work on the
 * fixture's data set, either with the three rows it starts with or with a recordset put in its
 * place. Most of them act through the data set and then check the current code, the list of
 * visible codes or the rows of the recordset itself. Posts and deletions go through a resolver
 * when the recordset has one, and a refusal there must leave the stored rows alone. Fields are
 * either made on opening and gone on closing, or created beforehand and bound to columns by name.
 */
#include "DataSetFixture.h"

#include "platform/rtl/NumConv.h"

#include <QTemporaryDir>

class DataSetFeatures : public DataSetFixture {};

TEST_F(DataSetFeatures, BookmarkSurvivesAReloadOfTheSameRows)
{
    ds->SetRecordset(ClientRows(5));
    ds->Open();
    // From the first row, three steps lead to code 4, which the mark must find again below.
    ds->MoveBy(3);
    const TBookmark mark = ds->GetBookmark();
    ASSERT_FALSE(mark.isEmpty());

    ds->Close();
    ds->Open();
    EXPECT_TRUE(ds->BookmarkValid(mark));
    ds->GotoBookmark(mark);
    EXPECT_EQ(Codigo(), "4");

    // Rows read again into a new recordset in the same order.
    ds->SetRecordset(ClientRows(5));
    // These are new row objects, so the mark cannot depend on the old ones; it has to name the row
    // by something that both recordsets share.
    ds->GotoBookmark(mark);
    EXPECT_EQ(Codigo(), "4");
    ds->FreeBookmark(mark);

    // Bytes that did not come from GetBookmark are reported as not valid instead of being taken
    // for a position.
    EXPECT_FALSE(ds->BookmarkValid(QByteArray("xx")));
    ds->Close();
    // A closed data set has no current row: it gives an empty mark, and a mark that was good while
    // open is no longer valid.
    EXPECT_TRUE(ds->GetBookmark().isEmpty());
    EXPECT_FALSE(ds->BookmarkValid(mark));
}

TEST_F(DataSetFeatures, RowsAppendedTogetherAreRowsAppendedOneByOne)
{
    // The rows go from complete to empty: one lacks the date, one has an Empty name, one has just
    // the code and the last has no values. The four columns must be filled in each of them.
    const std::vector<std::vector<Variant>> values = {
        {1, "Ana", 10.5}, {2, Variant(), 3.0, Variant::FromDateTime(45000)}, {3}, {}};
    auto oneByOne = ClientRows(0);
    for (const auto& v : values)
        oneByOne->AppendRow(v);
    auto together = ClientRows(0);
    const quint64 version = together->Version();
    together->AppendRows(values);
    // The version only has to differ; by how much it grows is not fixed here.
    EXPECT_NE(together->Version(), version);
    ASSERT_EQ(together->RowCount(), oneByOne->RowCount());
    for (int r = 0; r < together->RowCount(); ++r) {
        const TRecordRow& a = *oneByOne->Rows()[size_t(r)];
        const TRecordRow& b = *together->Rows()[size_t(r)];
        EXPECT_EQ(a.Id, b.Id);
        ASSERT_EQ(b.Values.size(), 4u); // one value per column, missing and Empty ones Null
        for (size_t c = 0; c < 4; ++c) {
            EXPECT_EQ(a.Values[c].VarType(), b.Values[c].VarType());
            // Null cells pass by the second half, as the type check above has already shown that
            // both sides are of the same kind.
            EXPECT_TRUE(a.Values[c] == b.Values[c] || b.Values[c].IsNull());
        }
    }
    // a bookmark of one names the same row in the other; rows are edited and removed one by one
    ds->SetRecordset(oneByOne);
    ds->Open();
    ds->MoveBy(1);
    const TBookmark mark = ds->GetBookmark();
    // The recordset is changed with the data set open. The mark was taken on the second row of the
    // other one and must lead to code 2 here.
    ds->SetRecordset(together);
    ds->GotoBookmark(mark);
    EXPECT_EQ(Codigo(), "2");
    ds->Delete();
    EXPECT_EQ(together->RowCount(), 3);
    // After a deletion the cursor stands on the row that followed, so the edit below changes code
    // 3, now at index 1 of the recordset.
    EXPECT_EQ(Codigo(), "3");
    ds->Edit();
    ds->FieldByName("Nombre")->SetAsString("Carmen");
    ds->Post();
    EXPECT_EQ(together->Rows()[1]->Values[1].AsString(), "Carmen");
    // a row held outlives its recordset
    const TRowPtr kept = together->Rows()[0];
    ds->Close();
    ds->SetRecordset(nullptr);
    together.reset();
    EXPECT_EQ(kept->Values[1].AsString(), "Ana");
}

TEST_F(DataSetFeatures, LocateOptionsOnTheRowsHeld)
{
    ds->SetRecordset(ClientRows(6));
    ds->Open();
    // Partial keys match from the start of the text: "Ele" finds "Elena", and "fer" needs the case
    // option as well. A partial key on a number still compares the number, and a text that is no
    // number, such as "x", is just not found. Several fields take an array with one value for
    // each, and all of them must match.
    struct Case {
        const char* fields;
        Variant values;
        TLocateOptions options;
        const char* found; // empty: not found, position unchanged
    } cases[] = {
        {"Nombre", "Carmen", 0, ""},
        {"Nombre", "Carmen", loCaseInsensitive, "3"},
        {"Nombre", "Ele", 0, ""},
        {"Nombre", "Ele", loPartialKey, "5"},
        {"Nombre", "fer", loPartialKey, ""},
        {"Nombre", "fer", loPartialKey | loCaseInsensitive, "6"},
        {"Codigo", "4", 0, "4"},
        {"Codigo", 2, loPartialKey, "2"},
        {"Codigo", "x", 0, ""},
        {"codigo;NOMBRE", VarArrayOf({5, "Elena"}), 0, "5"},
        {"Codigo;Nombre", VarArrayOf({5, "Ana"}), 0, ""},
        {"Importe", 31.5, 0, "3"},
        {"Fecha", "05/01/2024", 0, "4"},
        {"Nombre", Null(), 0, ""},
    };
    for (const Case& c : cases) {
        // Every search starts from code 1, so a failed one can be told by the cursor still being
        // there.
        ds->First();
        const bool found = ds->Locate(c.fields, c.values, c.options);
        EXPECT_EQ(found, *c.found != 0) << c.fields << " " << c.values.AsString().toStdString();
        EXPECT_EQ(Codigo(), found ? c.found : "1") << c.fields;
    }
    // A field that does not exist raises, unlike a value that does not exist, which returns false.
    EXPECT_THROW(ds->Locate("Nada", 1), EDatabaseError);

    EXPECT_EQ(ds->Lookup("Codigo", 2, "Nombre").AsString(), "Bruno");
    // Several result fields come back as an array in the order they were named, so the code is at
    // index 0. A single field gives a plain value, and a key without a row gives Null.
    const Variant both = ds->Lookup("Nombre", "Dario", "Codigo;Importe");
    ASSERT_TRUE(both.IsArray());
    EXPECT_EQ(both[0].AsInteger(), 4);
    EXPECT_TRUE(ds->Lookup("Codigo", 99, "Nombre").IsNull());
    EXPECT_EQ(Codigo(), "1"); // Lookup does not move
}

TEST_F(DataSetFeatures, FilterTextSelectsTheRowsHeld)
{
    ds->SetRecordset(ClientRows(6));
    ds->Open();
    // Some results depend on small rules. A trailing * matches any ending unless
    // foNoPartialCompare makes it a plain character. In LIKE, _ stands for one character, so '_n%'
    // leaves out only "Ana". Decimals may be written with a comma or a point: with amounts of
    // 10.5, 21 and 31.5 in the first rows, "< 21.5" keeps codes 1 and 2.
    struct Case {
        const char* filter;
        TFilterOptions options;
        QStringList codes;
    } cases[] = {
        {"Codigo > 3", 0, {"4", "5", "6"}},
        {"(Codigo >= 2) AND (Codigo <= 4)", 0, {"2", "3", "4"}},
        {"Codigo = 1 OR Codigo = 6", 0, {"1", "6"}},
        {"NOT (Codigo < 5)", 0, {"5", "6"}},
        {"Nombre = 'carmen'", 0, {"3"}},
        {"Nombre = 'CARMEN'", 0, {}},
        {"Nombre = 'CARMEN'", foCaseInsensitive, {"3"}},
        {"Nombre = 'B*'", 0, {"2"}},
        {"Nombre = 'B*'", foNoPartialCompare, {}},
        {"Nombre LIKE '%r%'", 0, {"2", "3", "4", "6"}},
        {"Nombre NOT LIKE '_n%'", 0, {"2", "3", "4", "5", "6"}},
        {"[Importe] >= 31,5", 0, {"3", "4", "5", "6"}},
        {"Importe < 21.5", 0, {"1", "2"}},
        {"Fecha >= '05/01/2024'", 0, {"4", "5", "6"}},
        {"Nombre IS NULL", 0, {}},
        {"Nombre IS NOT NULL AND Codigo <> 2", 0, {"1", "3", "4", "5", "6"}},
        {"", 0, {"1", "2", "3", "4", "5", "6"}},
    };
    for (const Case& c : cases) {
        // The filter is off while its text and options change, so a new text is not applied with
        // the options of the case before.
        ds->SetFiltered(false);
        ds->SetFilter(QString::fromUtf8(c.filter));
        ds->SetFilterOptions(c.options);
        ds->SetFiltered(true);
        EXPECT_EQ(Codes(), c.codes) << c.filter;
        EXPECT_EQ(ds->RecordCount(), c.codes.size()) << c.filter;
        EXPECT_EQ(ds->IsEmpty(), c.codes.isEmpty()) << c.filter;
        // With no visible row there is no current code to compare.
        if (!c.codes.isEmpty()) {
            EXPECT_EQ(Codigo(), c.codes.first()) << c.filter;
        }
    }
}

TEST_F(DataSetFeatures, WrongFilterTextsRaiseAndLeaveTheDatasetAsItWas)
{
    ds->Open();
    ds->SetFilter("Codigo > 1");
    ds->SetFiltered(true);
    // Positions count from 1. In the second text the error points at the opening quote, the 10th
    // character; in the last one it points at the semicolon, the 11th.
    struct Case {
        const char* filter;
        QString message;
    } cases[] = {
        {"Nada = 1", "Field 'Nada' not found"},
        {"Nombre = 'abierto", "Expresión de filtro no válida (posición 10): Nombre = 'abierto"},
        {"Codigo = 'uno'", "Type mismatch in expression"},
        {"Codigo = 1; DROP", "Expresión de filtro no válida (posición 11): Codigo = 1; DROP"},
    };
    for (const Case& c : cases) {
        try {
            ds->SetFilter(c.filter);
            // The walk is part of the attempt: the case fails only if neither setting the filter
            // nor reading the rows raises.
            Codes();
            ADD_FAILURE() << c.filter;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), c.message) << c.filter;
        }
    }
    // Every refused text leaves the former filter in force.
    EXPECT_EQ(ds->Filter(), "Codigo > 1");
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(Codes(), QStringList({"2", "3"}));
}

TEST_F(DataSetFeatures, FiltersNestedTooDeepAreRefusedAndTheFormerOneStays)
{
    ds->Open();
    ds->SetFilter("Codigo > 1");
    ds->SetFiltered(true);
    // Repeats the opening and closing texts around one comparison. A bare NOT has nothing to
    // close, so it passes an empty closing text.
    const auto nested = [](const QString& open, int levels, const QString& close) {
        return open.repeated(levels) + QStringLiteral("Codigo < 3") + close.repeated(levels);
    };
    // Parentheses and NOT each count as one level, and 256 are allowed. The error points at the
    // start of the 257th: at 257 for "(", at 256 * 4 + 1 = 1025 for "NOT ", and at 128 * 5 + 1 =
    // 641 for "NOT (", which adds two levels every five characters. A long chain of OR does not
    // nest, so its length is no reason to refuse it. The accepted cases have an even number of
    // NOTs, which cancel out.
    struct Case {
        QString filter;
        QStringList codes; // empty: refused at the given position
        int position;
    } cases[] = {
        {QStringLiteral("Codigo = 9 OR ").repeated(300000) + QStringLiteral("Codigo < 3"), {"1", "2"}, 0},
        {nested("(", 256, ")"), {"1", "2"}, 0},
        {nested("NOT NOT ", 128, ""), {"1", "2"}, 0},
        {nested("NOT (", 128, ")"), {"1", "2"}, 0},
        {nested("(", 257, ")"), {}, 257},
        {nested("(", 20000, ")"), {}, 257},
        {nested("NOT ", 20000, ""), {}, 1025},
        {nested("NOT (", 20000, ")"), {}, 641},
        {nested("(NOT ", 20000, ")"), {}, 641},
    };
    for (const Case& c : cases) {
        // Only the start of the text and its length go into the trace, as some filters run to
        // millions of characters.
        SCOPED_TRACE(c.filter.left(12).toStdString() + " x" + std::to_string(c.filter.size()));
        // An accepted case replaces the filter, so the former one is set again before each
        // attempt. It shows codes 2 and 3 and the accepted cases show 1 and 2, which tells the two
        // apart.
        ds->SetFilter("Codigo > 1");
        try {
            ds->SetFilter(c.filter);
            EXPECT_EQ(Codes(), c.codes);
        } catch (const EDatabaseError& e) {
            // Reaching this point is right only for the cases without codes. A text that should be
            // refused but is accepted fails above, where its rows do not match the empty list.
            EXPECT_TRUE(c.codes.isEmpty());
            EXPECT_EQ(e.Message(), QStringLiteral("Expresión de filtro no válida (posición %1): anida más de 256 "
                                                  "niveles de paréntesis o NOT")
                                       .arg(c.position));
            EXPECT_EQ(ds->Filter(), "Codigo > 1");
            EXPECT_EQ(ds->RecordCount(), 2);
        }
    }
}

TEST_F(DataSetFeatures, OnFilterRecordWorksWithTheFilterText)
{
    ds->SetRecordset(ClientRows(6));
    ds->SetFilter("Codigo > 1");
    // A row must pass both the text and the handler: of codes 2 to 6, the even ones are 2, 4 and
    // 6.
    ds->SetOnFilterRecord([](TDataSet* d, bool& accept) { accept = d->FieldByName("Codigo")->AsInteger() % 2 == 0; });
    ds->SetFiltered(true);
    ds->Open();
    EXPECT_EQ(ds->RecordCount(), 3);
    EXPECT_EQ(Codigo(), "2");
    // Taking the handler away has effect at once, without opening again: the text alone leaves
    // five rows.
    ds->SetOnFilterRecord(nullptr);
    EXPECT_EQ(ds->RecordCount(), 5);

    // A posted row that the filter rejects leaves the rows shown.
    ds->Locate("Codigo", 3);
    ds->Edit();
    // Code 0 no longer meets "Codigo > 1", so the post takes the row out of view and the cursor
    // goes on to code 4.
    ds->FieldByName("Codigo")->SetAsInteger(0);
    ds->Post();
    EXPECT_EQ(ds->RecordCount(), 4);
    EXPECT_EQ(Codigo(), "4");
}

TEST_F(DataSetFeatures, ACloneSharesTheRowsAndKeepsItsOwnCursor)
{
    ds->Open();
    TDataSet clone;
    clone.Clone(ds.get());
    // Only the clone moves; the original must still be on its first row.
    clone.Last();
    EXPECT_EQ(Codigo(), "1");
    EXPECT_EQ(clone.FieldByName("Codigo")->AsString(), "3");

    // Changes through either are seen by the other.
    clone.Edit();
    clone.FieldByName("Nombre")->SetAsString("Compartido");
    clone.Post();
    ds->Last();
    EXPECT_EQ(ds->FieldByName("Nombre")->AsString(), "Compartido");
    ds->First();
    // Deleting the first row through the original shortens the clone's view as well, but the clone
    // stays on code 3, the row it was on.
    ds->Delete();
    EXPECT_EQ(clone.RecordCount(), 2);
    EXPECT_EQ(clone.FieldByName("Codigo")->AsString(), "3");
    clone.Append();
    clone.FieldByName("Codigo")->SetAsInteger(8);
    clone.Post();
    EXPECT_EQ(Codes(), QStringList({"2", "3", "8"}));

    // A clone of a closed dataset is refused.
    ds->Close();
    TDataSet other;
    EXPECT_THROW(other.Clone(ds.get()), EDatabaseError);
}

namespace {

// Writes back to a "server" list; refuses a row named "Prohibido".
class FakeResolver : public TRecordsetResolver {
public:
    QStringList log;
    void InsertRow(const TRecordset&, std::vector<Variant>& values) override
    {
        // Checked before logging, so the log holds only the writes that were accepted.
        Check(values);
        log << "insert " + values[0].AsString();
    }
    void UpdateRow(const TRecordset&, const std::vector<Variant>& oldValues, std::vector<Variant>& newValues) override
    {
        Check(newValues);
        log << "update " + oldValues[1].AsString() + " -> " + newValues[1].AsString();
    }
    // Deletions are not checked: this resolver accepts them whatever the name.
    void DeleteRow(const TRecordset&, const std::vector<Variant>& values) override
    {
        log << "delete " + values[0].AsString();
    }

private:
    static void Check(const std::vector<Variant>& values)
    {
        if (values[1].AsString() == "Prohibido")
            throw EDatabaseError("Violation of PRIMARY KEY constraint 'CLIENTES_Clave1'");
    }
};

} // namespace

TEST_F(DataSetFeatures, PostedRowsAreWrittenBackAndARefusalChangesNothing)
{
    auto resolver = std::make_shared<FakeResolver>();
    ds->Recordset()->SetResolver(resolver);
    ds->Open();
    ds->Edit();
    ds->FieldByName("Nombre")->SetAsString("Prohibido");
    // The refusal comes out of Post with the data set still editing and the stored row untouched.
    // The name can therefore be corrected and posted again without another Edit.
    EXPECT_THROW(ds->Post(), EDatabaseError);
    EXPECT_EQ(ds->State(), dsEdit);
    EXPECT_EQ(ds->Recordset()->Rows()[0]->Values[1].AsString(), "Ana");
    ds->FieldByName("Nombre")->SetAsString("Anita");
    ds->Post();
    ds->Append();
    ds->FieldByName("Codigo")->SetAsInteger(4);
    // The name is left unset here, which the resolver does not refuse.
    ds->Post();
    ds->First();
    ds->Delete();
    // The old value logged is "Ana", not the refused name: the update starts from the stored row.
    // The refused attempt itself has no line.
    EXPECT_EQ(resolver->log, QStringList({"update Ana -> Anita", "insert 4", "delete 1"}));
    EXPECT_EQ(Codes(), QStringList({"2", "3", "4"}));
}

TEST_F(DataSetFeatures, CalculatedAndLookupFields)
{
    // Persistent fields, as a form declares them.
    TComponent* form = ds.get(); // any owner will do
    auto* codigo = new TIntegerField(form);
    codigo->SetFieldName("Codigo");
    codigo->SetDataSet(ds.get());
    auto* importe = new TFloatField(form);
    importe->SetFieldName("Importe");
    importe->SetDataSet(ds.get());
    auto* doble = new TFloatField(form);
    doble->SetFieldName("Doble");
    // No column is called "Doble", so the field has to be marked as calculated before opening; as
    // a data field it would be looked for among the columns.
    doble->SetFieldKind(fkCalculated);
    doble->SetDataSet(ds.get());

    // The lookup table has only ids 1 and 2, so the third client finds no match and its province
    // is null.
    TDataSet provincias;
    auto rows = std::make_shared<TRecordset>(std::vector<TColumnDef>{Col("Id", ftInteger), Col("Provincia", ftString, 30)});
    rows->AppendRow({1, "Madrid"});
    rows->AppendRow({2, "Sevilla"});
    provincias.SetRecordset(rows);
    provincias.Open();
    auto* provincia = new TStringField(form);
    provincia->SetFieldName("Provincia");
    provincia->SetFieldKind(fkLookup);
    provincia->LookupDataSet = &provincias;
    // The value of KeyFields in this data set is sought in LookupKeyFields of the other one, and
    // LookupResultField is what comes back: code 1 finds id 1 and gives "Madrid".
    provincia->KeyFields = "Codigo";
    provincia->LookupKeyFields = "Id";
    provincia->LookupResultField = "Provincia";
    provincia->SetDataSet(ds.get());

    int calls = 0;
    // Set before opening, so that the first row is already calculated. During the call the state
    // is dsCalcFields, which lets the handler write to "Doble" though nobody has called Edit.
    ds->OnCalcFields = [&](TDataSet* d) {
        ++calls;
        EXPECT_EQ(d->State(), dsCalcFields);
        d->FieldByName("Doble")->SetAsFloat(d->FieldByName("Importe")->AsFloat() * 2);
    };
    ds->Open();
    // Three fields and the lookup one. Once there are persistent fields, the remaining columns get
    // none, so "Nombre" cannot be found.
    EXPECT_EQ(ds->FieldCount(), 4); // only the persistent fields
    EXPECT_EQ(ds->FindField("Nombre"), nullptr);
    EXPECT_EQ(doble->AsFloat(), 21);
    EXPECT_EQ(provincia->AsString(), "Madrid");
    ds->Next();
    EXPECT_EQ(provincia->AsString(), "Sevilla");
    ds->Next();
    EXPECT_TRUE(provincia->IsNull());

    // AutoCalcFields: recalculated on every change while editing.
    ds->Edit();
    importe->SetAsFloat(5);
    EXPECT_EQ(doble->AsFloat(), 10);
    // With the option off, changing the amount to 6 calls nothing and the double stays at 10 from
    // the amount of 5. The post brings it up to 12.
    ds->SetAutoCalcFields(false);
    const int before = calls;
    importe->SetAsFloat(6);
    EXPECT_EQ(calls, before);
    EXPECT_EQ(doble->AsFloat(), 10);
    ds->Post();
    EXPECT_EQ(doble->AsFloat(), 12); // read again after the post
    EXPECT_THROW(provincia->SetAsString("x"), EDatabaseError);
}

TEST_F(DataSetFeatures, PersistentFieldsAreBoundByNameAndDynamicOnesRecreated)
{
    ds->Open();
    TField* first = ds->FieldByName("Codigo");
    EXPECT_EQ(ds->FieldCount(), 4);
    EXPECT_EQ(first->FieldNo(), 1);
    EXPECT_TRUE(first->Required());
    // Closing destroys the fields made on opening, so the pointer taken above must not be used
    // from here on.
    ds->Close();
    EXPECT_EQ(ds->FieldCount(), 0);
    ds->Open();
    EXPECT_EQ(ds->FieldCount(), 4);
    ds->Close();

    // A persistent field binds to its column by name, in any column order.
    auto* nombre = new TStringField(ds.get());
    nombre->SetFieldName("NOMBRE");
    nombre->SetDataSet(ds.get());
    ds->Open();
    EXPECT_EQ(ds->FieldCount(), 1);
    // The number is the position of the column in the recordset, counted from 1, not that of the
    // field, which is the only one here. The name matched in spite of its case.
    EXPECT_EQ(nombre->FieldNo(), 2);
    EXPECT_EQ(nombre->AsString(), "Ana");
    EXPECT_THROW(nombre->SetDataSet(nullptr), EDatabaseError); // not while open
    ds->Close();

    // Both fields are created at once, but each joins the data set only on its own pass, so each
    // error has a single cause.
    struct Case {
        TField* field;
        const char* name;
        QString message;
    } cases[] = {
        {new TStringField(ds.get()), "Falta", "Field 'Falta' not found"},
        {new TDateTimeField(ds.get()), "Nombre", "Field 'Nombre' is not of the expected type"},
    };
    for (const Case& c : cases) {
        c.field->SetFieldName(c.name);
        c.field->SetDataSet(ds.get());
        try {
            ds->Open();
            ADD_FAILURE() << c.name;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // A failed opening must leave the data set closed, not half open.
        EXPECT_FALSE(ds->Active());
        // Deleting the field also takes it out of the data set; otherwise it would make the next
        // opening fail too.
        delete c.field;
    }
    ds->Open();
    EXPECT_EQ(ds->FieldCount(), 1);
}

TEST_F(DataSetFeatures, MovingAFieldReordersTheFieldsAndKeepsEveryValue)
{
    // Joins every field as name=value in the present order, so one comparison checks both the
    // layout and that each field still reads its own column.
    auto nombres = [this] {
        QStringList l;
        for (int i = 0; i < ds->FieldCount(); ++i)
            l << ds->Fields(i)->FieldName() + "=" + ds->Fields(i)->AsString();
        return l.join(' ');
    };
    ds->Open();
    ds->Next(); // Bruno
    const QString fecha = ds->FieldByName("Fecha")->AsString();
    // Each case starts from the order the one before left. The first takes Fecha from last to
    // first, and the second then sends Codigo from index 1 to the end. Indexes out of range are
    // brought to the nearest end.
    struct {
        const char* campo;
        int hasta;
        QString orden; // names only
    } casos[] = {
        {"Fecha", 0, "Fecha Codigo Nombre Importe"},
        {"Codigo", 3, "Fecha Nombre Importe Codigo"},
        {"Nombre", 99, "Fecha Importe Codigo Nombre"},  // past the end: last
        {"Nombre", -4, "Nombre Fecha Importe Codigo"},  // before the start: first
        {"Importe", 2, "Nombre Fecha Importe Codigo"},  // where it is: nothing
    };
    for (const auto& c : casos) {
        events.clear();
        TField* campo = ds->FieldByName(c.campo);
        // Kept before the move, since the notice expected below depends on whether the index
        // really changed.
        const int antes = campo->Index();
        campo->SetIndex(c.hasta);
        QStringList orden;
        for (int i = 0; i < ds->FieldCount(); ++i)
            orden << ds->Fields(i)->FieldName();
        EXPECT_EQ(orden.join(' '), c.orden) << c.campo;
        EXPECT_EQ(ds->FieldByName(c.campo)->Index(), orden.indexOf(c.campo)) << c.campo;
        // The controls hear of the new layout only when something moved.
        EXPECT_EQ(events.contains("Data"), antes != campo->Index()) << c.campo;
    }
    EXPECT_EQ(nombres(), "Nombre=Bruno Fecha=" + fecha + " Importe=21 Codigo=2");

    // Editing writes each value to its own column whatever the order.
    ds->Edit();
    ds->FieldByName("Codigo")->SetAsInteger(7);
    ds->FieldByName("Nombre")->SetAsString("Berta");
    ds->Post();
    EXPECT_EQ(nombres(), "Nombre=Berta Fecha=" + fecha + " Importe=21 Codigo=7");

    // The dynamic fields are made again on opening, in the order left;
    // other columns give the column order.
    ds->Close();
    ds->Open();
    ds->Next();
    EXPECT_EQ(nombres(), "Nombre=Berta Fecha=" + fecha + " Importe=21 Codigo=7");
    auto otras = std::make_shared<TRecordset>(std::vector<TColumnDef>{Col("Codigo", ftInteger), Col("Nombre", ftString, 40)});
    otras->AppendRow({Variant(5), Variant("Eva")});
    ds->Close();
    ds->SetRecordset(otras);
    ds->Open();
    EXPECT_EQ(nombres(), "Codigo=5 Nombre=Eva");
    ds->Close();
    ds->SetRecordset(ClientRows());
    ds->Open();
    EXPECT_EQ(ds->Fields(0)->FieldName(), "Nombre"); // the same columns again
    ds->Close();
    ds->SetRecordset(otras);
    ds->Open();
    // This move replaces the order remembered for the other columns, so when those come back they
    // show in column order, with Codigo first.
    ds->Fields(1)->SetIndex(0);
    ds->Close();
    ds->SetRecordset(ClientRows());
    ds->Open();
    EXPECT_EQ(ds->Fields(0)->FieldName(), "Codigo"); // the last move was on other columns

    // Persistent fields keep their new order when the dataset opens again,
    // calculated ones included.
    ds->Close();
    ds->SetRecordset(ClientRows());
    auto* codigo = new TIntegerField(ds.get());
    codigo->SetFieldName("Codigo");
    codigo->SetDataSet(ds.get());
    auto* doble = new TFloatField(ds.get());
    doble->SetFieldName("Doble");
    doble->SetFieldKind(fkCalculated);
    doble->SetDataSet(ds.get());
    auto* importe = new TFloatField(ds.get());
    importe->SetFieldName("Importe");
    importe->SetDataSet(ds.get());
    ds->OnCalcFields = [](TDataSet* d) { d->FieldByName("Doble")->SetAsFloat(d->FieldByName("Importe")->AsFloat() * 2); };
    // Moved while closed: from Codigo, Doble, Importe to Importe, Codigo, Doble. The second row
    // then gives 21 and its double, 42.
    importe->SetIndex(0);
    ds->Open();
    ds->Next();
    EXPECT_EQ(nombres(), "Importe=21 Codigo=2 Doble=42");
    doble->SetIndex(0);
    EXPECT_EQ(nombres(), "Doble=42 Importe=21 Codigo=2");
    ds->Close();
    ds->Open();
    ds->Next();
    EXPECT_EQ(nombres(), "Doble=42 Importe=21 Codigo=2");

    // A field of no dataset has no place to move to.
    TStringField suelto;
    // Without a data set the call does nothing, and the index stays at -1.
    suelto.SetIndex(2);
    EXPECT_EQ(suelto.Index(), -1);
}

TEST_F(DataSetFeatures, FieldTextsAndDisplayProperties)
{
    auto rows = std::make_shared<TRecordset>(std::vector<TColumnDef>{
        Col("Importe", ftFloat), Col("Fecha", ftDateTime), Col("Notas", ftMemo), Col("Vacia", ftMemo),
        Col("Cantidad", ftInteger), Col("Activo", ftBoolean)});
    rows->AppendRow({1234.5, Variant::FromDateTime(EncodeDate(2024, 3, 9) + EncodeTime(14, 5, 0, 0)), "texto", Null(), 7, true});
    ds->SetRecordset(rows);
    ds->Open();
    auto* importe = static_cast<TFloatField*>(ds->FieldByName("Importe"));
    auto* fecha = static_cast<TDateTimeField*>(ds->FieldByName("Fecha"));
    EXPECT_EQ(importe->AsString(), "1234,5");
    // The format is written with a comma for thousands and a point for decimals, whatever the
    // separators of the result: 1234.5 shows as "1.234,50". Text, the form used for editing,
    // ignores the format.
    importe->SetDisplayFormat("#,##0.00");
    EXPECT_EQ(importe->DisplayText(), "1.234,50");
    EXPECT_EQ(importe->Text(), "1234,5");
    EXPECT_EQ(importe->Alignment(), taRightJustify);
    EXPECT_EQ(fecha->AsString(), "09/03/2024 14:05:00");
    // In these formats "nn" is minutes, as "mm" is the month.
    fecha->SetDisplayFormat("dd/mm/yy hh:nn");
    EXPECT_EQ(fecha->DisplayText(), "09/03/24 14:05");
    // A memo shows a mark in place of its content: in capitals when it has text, as "(Memo)" when
    // it is null. Text gives the content itself.
    EXPECT_EQ(ds->FieldByName("Notas")->DisplayText(), "(MEMO)");
    EXPECT_EQ(ds->FieldByName("Notas")->Text(), "texto");
    EXPECT_EQ(ds->FieldByName("Vacia")->DisplayText(), "(Memo)");
    EXPECT_EQ(ds->FieldByName("Cantidad")->AsFloat(), 7);
    EXPECT_EQ(ds->FieldByName("Activo")->AsString(), "True");
    EXPECT_THROW(ds->FieldByName("Activo")->AsDateTime(), EDatabaseError);

    // OnGetText and OnSetText replace the field's own conversions.
    importe->OnGetText = [](TField* f, QString& text, bool display) {
        text = (display ? "€ " : "") + FloatToStr(f->AsFloat());
    };
    // Dividing by 100 makes the handler's part visible: "250" is stored as 2.5.
    importe->OnSetText = [](TField* f, const QString& text) { f->SetAsFloat(StrToFloat(text) / 100); };
    EXPECT_EQ(importe->DisplayText(), "€ 1234,5");
    ds->Edit();
    importe->SetText("250");
    EXPECT_EQ(importe->AsFloat(), 2.5);

    // Display properties published by name, as the frame reads them.
    EXPECT_EQ(importe->AsQObject()->property("DisplayFormat").toString(), "#,##0.00");
    // Until a label is set, the field name serves as the label.
    EXPECT_EQ(importe->DisplayLabel(), "Importe");
    importe->SetDisplayLabel("Importe total");
    EXPECT_EQ(importe->DisplayName(), "Importe total");
    EXPECT_EQ(importe->DisplayWidth(), 10);
    EXPECT_EQ(ds->FieldByName("Cantidad")->DisplayWidth(), 11);
}

TEST_F(DataSetFeatures, BlobFieldsLoadAndSaveFiles)
{
    auto rows = std::make_shared<TRecordset>(std::vector<TColumnDef>{Col("Dato", ftBlob), Col("Texto", ftMemo)});
    // A row without values: both columns start as null.
    rows->AppendRow({});
    ds->SetRecordset(rows);
    ds->Open();
    QTemporaryDir dir;
    const QString in = dir.filePath("entrada.bin");
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length is given because the first byte is zero and would end a plain C string. The last
    // two bytes are not valid UTF-8, so any trip through text would change them.
    const QByteArray bytes("\x00\x01\xff\x81", 4);
    f.write(bytes);
    // Closed before loading, so that the bytes are in the file and not in a buffer.
    f.close();

    auto* dato = static_cast<TBlobField*>(ds->FieldByName("Dato"));
    ds->Edit();
    dato->LoadFromFile(in);
    ds->FieldByName("Texto")->SetAsString("Año ñ");
    ds->Post();
    // Read after the post, so the bytes come back from the stored row; the copy saved to a file
    // must match them too.
    EXPECT_EQ(dato->AsBytes(), bytes);
    const QString out = dir.filePath("salida.bin");
    dato->SaveToFile(out);
    QFile g(out);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), bytes);
    EXPECT_EQ(ds->FieldByName("Texto")->AsString(), "Año ñ");
    // Editing starts first, so that the error can only be due to the missing file and not to the
    // state of the data set.
    ds->Edit();
    EXPECT_THROW(dato->LoadFromFile(dir.filePath("no-existe")), EFOpenError);
}
