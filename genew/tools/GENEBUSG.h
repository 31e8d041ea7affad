#pragma once
// The record search: a table in the order of one of its indexes, a text
// that moves to the nearest record by the index's first field, and the
// choice of one record, whose key values are the answer.
#include "platform/rtl/Variant.h"
#include "platform/ui/TForm.h"

class TKVOTable;
class TKVODataSource;
class TKVODBGrid;
class TEdit;
class TButton;

class TfGENEBUSG : public TForm {
    Q_OBJECT
public:
    explicit TfGENEBUSG(TComponent* owner = nullptr);

    TKVOTable* Tabla;
    TKVODataSource* DataSource1;
    TKVODBGrid* DBGrid1;
    TEdit* EditBusqueda;
    TButton* pbAceptar;
    TButton* pbCancelar;

    // Opens NombreTabla on its database in the order of index Indice (0: the
    // primary key; n: the table's index "Clave" n+1). False, after the
    // frame's message, when the table cannot be opened.
    bool Preparar(const QString& NombreTabla, int Indice);
    // The key values of the current record in index order; Null without one.
    Variant ValoresClave();

public slots:
    void EditBusquedaChange(TComponent* Sender);
};

// The search as the lower units call it (OnBuscarDatos): shows the form
// modally; Null when cancelled or when the table has no record.
bool BuscarDatosGENEBUSG(const QString& NombreTabla, int Indice, const QString& Opciones, Variant& Valores);
// Installs it as the program's record search.
void RegistrarBusquedaDatos();
