#pragma once
// The monitor of the sessions the mobile service records in MSESSION: the
// list, newest first, with user and company names, and the purge of the
// selected mobile sessions by an administrator.
#include "platform/ui/TForm.h"

class TButton;
class TCanvas;
class TColumn;
class TComboBox;
class TDataSet;
class TDBGrid;
class TKVODBGrid;
class TKVODataSource;
class TKVOQuery;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TStatusBar;

class TfGENESESS : public TForm {
    Q_OBJECT
public:
    explicit TfGENESESS(TComponent* owner = nullptr);
    ~TfGENESESS() override;

    // A session of one of the suite's mobile applications.
    static bool EsSesionMovilidad(const QString& Aplicacion);

    TKVOQuery* Query1 = nullptr;
    TKVODataSource* DataSource1 = nullptr;
    TPanel* PanelControl = nullptr;
    TComboBox* cbVista = nullptr;
    TButton* pbPurgar = nullptr;
    TButton* pbRefrescar = nullptr;
    TButton* pbSeleccionarTodo = nullptr;
    TButton* pbDeseleccionarTodo = nullptr;
    TButton* pbSalir = nullptr;
    TKVODBGrid* DBGrid1 = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* FiltrarRegistros = nullptr;
    TMenuItem* FiltrarRegistrosporValorIgualA = nullptr;
    TMenuItem* FiltrarRegistrosporValorDesde = nullptr;
    TMenuItem* FiltrarRegistrosporValorHasta = nullptr;

public slots:
    void CargarSesiones();
    void pbPurgarClick(TComponent* Sender = nullptr);
    void pbRefrescarClick(TComponent* Sender = nullptr);
    void pbSeleccionarTodoClick(TComponent* Sender = nullptr);
    void pbDeseleccionarTodoClick(TComponent* Sender = nullptr);
    void pbSalirClick(TComponent* Sender = nullptr);
    void FormShow(TComponent* Sender = nullptr);
    void FormActivate(TComponent* Sender = nullptr);

public:
    void FiltrarRegistrosClick(TComponent* Sender);
    void FiltrarRegistrosporValorClick(TComponent* Sender);
    void Query1CalcFields(TDataSet* DataSet);
    void DBGrid1DrawColumnCell(TDBGrid* Sender, TCanvas& Canvas, const QRect& Rect, int DataCol, TColumn* Column,
                               int State);

private:
    void FormCreate();
};

inline TfGENESESS* fGENESESS = nullptr;
