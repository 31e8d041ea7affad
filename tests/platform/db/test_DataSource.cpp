#include "DataSetFixture.h"

namespace {

// A grid's side of the link: records what it is told and what it shows.
class RecordingLink : public TDataLink {
public:
    QStringList log;

    // Codes of the window's rows, the current one marked with ">".
    QString Window()
    {
        QStringList rows;
        TDataSet* ds = DataSet();
        const int active = ActiveRecord();
        for (int i = 0; i < RecordCount(); ++i) {
            SetActiveRecord(i);
            rows << (i == active ? ">" : "") + ds->FieldByName("Codigo")->AsString();
        }
        SetActiveRecord(active);
        return rows.join(' ');
    }

protected:
    void ActiveChanged() override { log << QString("Active:%1").arg(Active()); }
    void EditingChanged() override { log << QString("Editing:%1").arg(Editing()); }
    void DataSetChanged() override { log << "DataSetChanged"; }
    void DataSetScrolled(int distance) override { log << QString("Scrolled:%1").arg(distance); }
    void RecordChanged(TField* field) override { log << "Record:" + (field ? field->FieldName() : QString()); }
    void LayoutChanged() override { log << "Layout"; }
    void UpdateData() override { log << "UpdateData"; }
};

} // namespace

class DataSourceTest : public DataSetFixture {
protected:
    QStringList SourceEvents() const
    {
        QStringList out;
        for (const QString& e : events)
            if (e.startsWith("State:") || e.startsWith("Data"))
                out << e;
        return out;
    }
};

TEST_F(DataSourceTest, AttachingAnOpenDatasetNotifiesStateThenData)
{
    ds->Open();
    TDataSource other;
    QStringList log;
    other.OnStateChange = [&](TComponent*) { log << "State"; };
    other.OnDataChange = [&](TComponent*, TField* f) { log << (f ? "Data:" + f->FieldName() : QString("Data")); };
    other.SetDataSet(ds.get());
    EXPECT_EQ(log, QStringList({"State", "Data"}));
    EXPECT_EQ(other.State(), dsBrowse);

    log.clear();
    ds->Edit();
    ds->FieldByName("Nombre")->SetAsString("x");
    ds->Cancel();
    EXPECT_EQ(log, QStringList({"State", "Data", "Data:Nombre", "State", "Data"}));

    // A disabled source says nothing and reads inactive.
    log.clear();
    other.SetEnabled(false);
    EXPECT_EQ(other.State(), dsInactive);
    ds->Next();
    EXPECT_EQ(log, QStringList({"State"}));
    other.SetDataSet(nullptr);
    EXPECT_EQ(other.State(), dsInactive);
}

TEST_F(DataSourceTest, NothingFiresWhileControlsAreDisabledAndOneNotificationFollows)
{
    ds->Open();
    RecordingLink link;
    link.SetDataSource(source.get());
    struct Case {
        const char* name;
        std::function<void(TDataSet&)> work;
        QStringList sourceEvents;
        QStringList linkEvents;
    } cases[] = {
        {"moves", [](TDataSet& d) { d.Next(); d.Next(); d.Prior(); }, {"Data"}, {"DataSetChanged"}},
        {"nested", [](TDataSet& d) {
             d.DisableControls();
             d.Last();
             d.EnableControls();
             d.First();
         },
         {"Data"}, {"DataSetChanged"}},
        {"edit left pending", [](TDataSet& d) { d.Edit(); d.FieldByName("Nombre")->SetAsString("z"); },
         {"State:Edit", "Data"}, {"Editing:1", "DataSetChanged"}},
        {"closed meanwhile", [](TDataSet& d) { d.Close(); }, {"State:Inactive"}, {"Active:0"}},
        {"closed and opened again", [](TDataSet& d) { d.Close(); d.Open(); }, {"Data"}, {"Layout"}},
        {"nothing", [](TDataSet&) {}, {"Data"}, {"DataSetChanged"}},
    };
    for (const Case& c : cases) {
        if (ds->State() != dsBrowse) {
            ds->Cancel();
            ds->Open();
        }
        events.clear();
        link.log.clear();
        ds->DisableControls();
        EXPECT_TRUE(ds->ControlsDisabled());
        c.work(*ds);
        // The dataset's own events still run; the controls hear nothing.
        EXPECT_TRUE(SourceEvents().isEmpty()) << c.name;
        EXPECT_TRUE(link.log.isEmpty()) << c.name;
        ds->EnableControls();
        EXPECT_FALSE(ds->ControlsDisabled());
        EXPECT_EQ(SourceEvents(), c.sourceEvents) << c.name;
        EXPECT_EQ(link.log, c.linkEvents) << c.name;
    }
    ds->EnableControls(); // one too many does nothing
}

TEST_F(DataSourceTest, LinksFollowStateAndFieldChanges)
{
    RecordingLink link;
    link.SetDataSource(source.get());
    EXPECT_FALSE(link.Active());
    ds->Open();
    EXPECT_EQ(link.log, QStringList({"Active:1"}));
    link.log.clear();
    ds->Edit();
    ds->FieldByName("Codigo")->SetAsInteger(5);
    ds->Post();
    ds->Next();
    ds->FieldByName("Nombre")->SetDisplayWidth(30);
    EXPECT_EQ(link.log, QStringList({"Editing:1", "Record:", "Record:Codigo", "UpdateData", "Editing:0",
                                     "DataSetChanged", "Scrolled:1", "Layout"}));
    EXPECT_EQ(link.DataSet(), ds.get());

    // AutoEdit lets the control start editing; without it the link stays browsing.
    EXPECT_TRUE(link.Edit());
    ds->Cancel();
    source->SetAutoEdit(false);
    EXPECT_FALSE(link.Edit());
    EXPECT_EQ(ds->State(), dsBrowse);

    // Freeing the source or the dataset leaves the link inactive, not dangling.
    source.reset();
    EXPECT_FALSE(link.Active());
    EXPECT_EQ(link.DataSource(), nullptr);
}

TEST_F(DataSourceTest, TheWindowOfVisibleRowsFollowsTheCursor)
{
    ds->SetRecordset(ClientRows(20));
    RecordingLink grid;
    grid.SetBufferCount(8);
    grid.SetDataSource(source.get());
    ds->Open();
    EXPECT_EQ(grid.Window(), ">1 2 3 4 5 6 7 8");
    ds->MoveBy(7);
    EXPECT_EQ(grid.Window(), "1 2 3 4 5 6 7 >8");
    grid.log.clear();
    ds->Next();
    EXPECT_EQ(grid.Window(), "2 3 4 5 6 7 8 >9");
    EXPECT_EQ(grid.log, QStringList({"Scrolled:1"}));
    ds->MoveBy(-3);
    EXPECT_EQ(grid.Window(), "2 3 4 5 >6 7 8 9");
    ds->Last();
    EXPECT_EQ(grid.Window(), "13 14 15 16 17 18 19 >20");
    ds->MoveBy(-9);
    EXPECT_EQ(grid.Window(), ">11 12 13 14 15 16 17 18");
    ds->Locate("Codigo", 4);
    EXPECT_EQ(grid.Window(), "1 2 3 >4 5 6 7 8");
    ds->First();
    EXPECT_EQ(grid.Window(), ">1 2 3 4 5 6 7 8");
    EXPECT_EQ(ds->FieldByName("Codigo")->AsString(), "1"); // drawing left the cursor alone

    // A row inserted in the window shows at the cursor's place.
    ds->MoveBy(2);
    ds->Insert();
    ds->FieldByName("Codigo")->SetAsInteger(99);
    EXPECT_EQ(grid.Window(), "1 2 >99 3 4 5 6 7");
    ds->Cancel();
    EXPECT_EQ(grid.Window(), "1 2 >3 4 5 6 7 8");

    // A shorter table fills the window from the top.
    ds->SetRecordset(ClientRows(3));
    EXPECT_EQ(grid.Window(), ">1 2 3");
    ds->Last();
    EXPECT_EQ(grid.Window(), "1 2 >3");
}

TEST_F(DataSourceTest, ReplacingTheRowsWithControlsDisabledKeepsTheGridPage)
{
    // How a paging table loads the block after the rows it holds: the
    // window's top row becomes current, the new block starts after it, and
    // the cursor moves down again, all while the grid is not told.
    ds->SetRecordset(ClientRows(8));
    RecordingLink grid;
    grid.SetBufferCount(8);
    grid.SetDataSource(source.get());
    ds->Open();
    ds->Last();
    grid.log.clear();
    events.clear();

    ds->DisableControls();
    ds->MoveBy(-(grid.BufferCount() - 1));
    auto block = ClientRows(9);
    block->RemoveRow(block->Rows().front());
    TDataSet aux;
    aux.SetRecordset(block);
    aux.Open();
    ds->Clone(&aux);
    aux.Close();
    ds->MoveBy(grid.BufferCount() - 1);
    ds->EnableControls();

    EXPECT_EQ(grid.Window(), "2 3 4 5 6 7 8 >9");
    // Fields were recreated meanwhile: one layout change, one data change.
    EXPECT_EQ(grid.log, QStringList({"Layout"}));
    EXPECT_EQ(SourceEvents(), QStringList({"Data"}));
}

TEST_F(DataSourceTest, ComponentsOfAFormGoInAnyOrderWithoutDanglingLinks)
{
    // A form (here a plain component) owns a table, its fields, a source
    // and a second table; freeing the table first, or the form, is safe.
    for (int order = 0; order < 2; ++order) {
        auto* form = new TNonVisualComponent;
        auto* table = new TDataSet(form);
        table->SetName("Table1");
        auto* field = new TIntegerField(form);
        field->SetFieldName("Codigo");
        field->SetDataSet(table);
        auto* src = new TDataSource(form);
        src->SetDataSet(table);
        RecordingLink grid;
        grid.SetDataSource(src);
        table->SetRecordset(ClientRows());
        table->Open();
        table->Edit();
        EXPECT_TRUE(grid.Active());
        if (order == 0) {
            delete table;
            EXPECT_EQ(src->DataSet(), nullptr);
            EXPECT_FALSE(grid.Active());
            EXPECT_EQ(field->DataSet(), nullptr);
            EXPECT_TRUE(field->IsNull());
        }
        EXPECT_EQ(form->FindComponent("table1"), order == 0 ? nullptr : table);
        delete form;
        EXPECT_EQ(grid.DataSource(), nullptr);
    }
}
