#pragma once
// The list of application incidents (INCAPLIC of the general database): a
// read-only grid with the description and conditions on one line each.
#include "platform/ui/TForm.h"

class TDataSet;
class TKVODBGrid;
class TKVODataSource;
class TKVOTable;
class TMenuItem;
class TPopupMenu;

class TfGENECINA : public TForm {
    Q_OBJECT
public:
    explicit TfGENECINA(TComponent* owner = nullptr);
    ~TfGENECINA() override;

    // A memo on one line: every CR LF becomes ". ".
    static QString EnUnaLinea(const QString& Texto);

    TKVOTable* Table1 = nullptr;
    TKVODataSource* DataSource1 = nullptr;
    TKVODBGrid* DBGrid1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* FiltrarRegistros = nullptr;
    TMenuItem* FiltrarRegistrosporValorIgualA = nullptr;
    TMenuItem* FiltrarRegistrosporValorDesde = nullptr;
    TMenuItem* FiltrarRegistrosporValorHasta = nullptr;

public slots:
    void FormShow(TComponent* Sender = nullptr);
    void FormActivate(TComponent* Sender = nullptr);

public:
    void Table1CalcFields(TDataSet* DataSet);
    void FiltrarRegistrosClick(TComponent* Sender);
    void FiltrarRegistrosporValorClick(TComponent* Sender);

private:
    void FormCreate();
};

inline TfGENECINA* fGENECINA = nullptr;
