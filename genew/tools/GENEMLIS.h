#pragma once
// The list form: a grid over a working table, for the frame's list and
// range dialogs. The frame creates it by class name (register it with
// RegisterClass<TfGENEMLIS>()), creates the working table on Temporal,
// fills it, shows the form modally and frees it. It opens with the
// remembered geometry and stores the geometry it ends up with.
#include "genew/frame/GENEINIC_Dialogos.h"
#include "platform/ui/TForm.h"

class TButton;
class TDataSet;
class TKVODataSource;
class TKVODBGrid;
class TKVOTable;
class TPanel;

class TfGENEMLIS : public TForm, public TDatosListaDialogo {
    Q_OBJECT
public:
    explicit TfGENEMLIS(TComponent* owner = nullptr);
    ~TfGENEMLIS() override;

    TKVOTable* Temporal;
    TKVODataSource* DataSource1;
    TKVODBGrid* DBGrid1;
    TPanel* Panel1;
    TButton* pbRestablecer;
    TButton* pbAceptar;
    TButton* pbCancelar;

private:
    void TemporalNewRecord(TDataSet* DataSet);
    int UltimaLinea = 0;
};

inline TfGENEMLIS* fGENEMLIS = nullptr;
