/*
 * Gives each test a dataset with three clients, linked to a data source. SetUp loads the rows and
 * links the source before it hooks the handlers, so nothing raised while opening is logged.
 * Afterwards both objects append to the same events list, which shows how their events interleave.
 * Codigo reads the current row of ds, while Codes walks a second dataset so that neither the
 * cursor nor the log of ds is touched.
 */
#pragma once
// A small table of clients, a dataset over it and a log of every event the
// dataset and a data source raise, for tests written as tables.
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/rtl/DateTime.h"
#include "support/ColumnasPrueba.h"
#include "support/TestSupport.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// Row i holds code i, amount i * 10.5 and day i % 28 + 1 of January 2024: row 3 is carmen, 31.5, 4
// January. Names repeat after eight rows, and the remainder keeps the day between 1 and 28 for
// larger counts.
inline std::shared_ptr<TRecordset> ClientRows(int count = 3)
{
    TColumnDef codigo = Col("Codigo", ftInteger);
    codigo.Required = true;
    TColumnDef nombre = Col("Nombre", ftString, 40);
    TColumnDef importe = Col("Importe", ftFloat);
    TColumnDef fecha = Col("Fecha", ftDateTime);
    auto rs = std::make_shared<TRecordset>(std::vector<TColumnDef>{codigo, nombre, importe, fecha});
    const char* names[] = {"Ana", "Bruno", "carmen", "Dario", "Elena", "Fermín", "Gloria", "Héctor"};
    for (int i = 1; i <= count; ++i)
        rs->AppendRow({Variant(i), Variant(QString::fromUtf8(names[(i - 1) % 8])), Variant(i * 10.5),
                       Variant::FromDateTime(EncodeDate(2024, 1, i % 28 + 1))});
    return rs;
}

class DataSetFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds = std::make_unique<TDataSet>();
        ds->SetName("Table1");
        ds->SetRecordset(ClientRows());
        source = std::make_unique<TDataSource>();
        source->SetName("DataSource1");
        source->SetDataSet(ds.get());
        HookEvents();
    }

    void HookEvents()
    {
        // Builds a handler for each event name. The name is captured by value because the
        // parameter is gone when the handler runs.
        auto log = [this](const char* name) { return [this, name](TDataSet*) { events << name; }; };
        ds->BeforeInsert = log("BeforeInsert");
        ds->OnNewRecord = log("OnNewRecord");
        ds->AfterInsert = log("AfterInsert");
        ds->BeforeEdit = log("BeforeEdit");
        ds->BeforePost = log("BeforePost");
        ds->AfterPost = log("AfterPost");
        ds->BeforeDelete = log("BeforeDelete");
        ds->AfterDelete = log("AfterDelete");
        ds->BeforeScroll = log("BeforeScroll");
        ds->AfterScroll = log("AfterScroll");
        source->OnStateChange = [this](TComponent*) { events << "State:" + StateName(ds->State()); };
        // A null field is logged as plain "Data"; a change in one field is logged as
        // "Data:Nombre".
        source->OnDataChange = [this](TComponent*, TField* f) { events << (f ? "Data:" + f->FieldName() : QString("Data")); };
    }

    static QString StateName(TDataSetState s)
    {
        switch (s) {
        case dsInactive: return "Inactive";
        case dsBrowse: return "Browse";
        case dsEdit: return "Edit";
        case dsInsert: return "Insert";
        case dsSetKey: return "SetKey";
        case dsCalcFields: return "CalcFields";
        case dsFilter: return "Filter";
        }
        return {};
    }

    QString Codigo() const { return ds->FieldByName("Codigo")->AsString(); }

    // Codes of every row held, walking a second dataset on the same rows.
    QStringList Codes() const
    {
        // The walker takes over the filter settings before Clone gives it the rows, so it visits
        // the rows the filter of ds lets through.
        TDataSet walker;
        walker.SetFilter(ds->Filter());
        walker.SetFilterOptions(ds->FilterOptions());
        walker.SetFiltered(ds->Filtered());
        walker.Clone(ds.get());
        QStringList out;
        for (; !walker.Eof(); walker.Next())
            out << walker.FieldByName("Codigo")->AsString();
        return out;
    }

    std::unique_ptr<TDataSet> ds;
    // Declared after ds, so it is destroyed first, while the dataset it points to still exists.
    std::unique_ptr<TDataSource> source;
    QStringList events;
};
