#pragma once
// The suite's data source: besides linking a dataset to its controls it is
// the master/detail engine of the tables of its form. Every time the master
// record changes, each table whose MasterSource is this source is ranged on
// the master's MasterFields values (SetRange with both ends equal); the grid
// that shows the source (MyGrid) gets its scroll thumb placed; and the
// table shown is marked with this source (its MyDataSource), so the table
// finds its grid. The hooks are installed by Loaded.
#include "genew/kvo/KVOTable.h"
#include "platform/db/TDataSource.h"

#include <QPointer>

class TKVODBGrid;

class TKVODataSource : public TDataSource, public TKVOEnlaceFuente {
    Q_OBJECT
public:
    explicit TKVODataSource(TComponent* AOwner = nullptr);
    ~TKVODataSource() override;

    // The grid that shows this source; set and cleared by the grid.
    TKVODBGrid* MyGrid() const;
    void SetMyGrid(TKVODBGrid* value);
    TKVOGridTabla* GridTabla() const override;

    // Applies this source's master range to that one table now; the
    // form's data-change handler is not called.
    void actualizarTableDetail(TKVOTable* TableDetail) override;

    // The hooks installed in place of the form's handlers.
    void DataChangeInterno(TComponent* Sender, TField* Field);
    void StateChangeInterno(TComponent* Sender);
    // TableDetail null: every detail of the source's owner, then the form's handler.
    void AplicarMasterDetail(TComponent* Sender, TField* Field, TKVOTable* TableDetail);

protected:
    void Loaded() override;

private:
    QPointer<TKVODBGrid> FMyGrid;
    TDataChangeEvent FOldDataChangeEvent;
    TNotifyEvent FOldStateChangeEvent;
};
