#pragma once
// The record filter: the user composes an SQL condition over the fields of
// a form's data set, applies it and may keep it under a description in the
// company table FILTRO. One form lives for the whole run (created at
// start-up); the maintenance forms call FiltrarRegistros with their table.
#include "platform/ui/TForm.h"

#include <QString>
#include <memory>

class QPlainTextEdit;
class TButton;
class TComboBox;
class TDataSet;
class TDBLookupComboBox;
class TEdit;
class TKVODataSource;
class TKVOTable;
class TLabel;
class TMainMenu;
class TMenuItem;
class TPanel;
class TStringList;

class TfGENEFILT : public TForm {
    Q_OBJECT
public:
    explicit TfGENEFILT(TComponent* owner = nullptr);
    ~TfGENEFILT() override;

    // Owner of the FILTRO rows shown: the table name without qualifiers.
    QString NombreTabla;
    // The type name ("ftString", "ftFloat"...) of each field offered,
    // parallel to ListaCampos; it exists only during FiltrarRegistros.
    TStringList* ListaTiposCampo = nullptr;

    // FILTRO of the current company, open only while the form shows.
    TKVOTable* Table1;
    TKVODataSource* DataSource1;

    TPanel* PanelCondicion;
    TLabel* LabelCampo;
    TComboBox* ListaCampos;
    TLabel* LabelOperador;
    TComboBox* Operador;
    TLabel* LabelValor;
    TEdit* Valor;
    TButton* pbAgregar;
    TLabel* LabelFiltro;
    QPlainTextEdit* MemoFiltros;
    TLabel* LabelDescripcionFiltro;
    TDBLookupComboBox* EditDescripcionFiltro;
    TPanel* PanelBotones;
    TButton* pbAplicar;
    TButton* pbCancelar;
    TButton* pbRestablecer;
    TMainMenu* MainMenu1;
    TMenuItem* Archivo1;
    TMenuItem* Guardar1;
    TMenuItem* GuardarComo1;
    TMenuItem* EliminarFiltro1;
    TMenuItem* Salir1;

    // Edits the user filter of Tabla and applies it on "&Aplicar": a
    // TKVOTable through FiltroUsuario, any other data set through Filter;
    // an empty condition switches filtering off. Cancel changes nothing.
    void FiltrarRegistros(TDataSet* Tabla);

    // The memo's condition, lines joined by CR LF.
    QString TextoFiltro() const;
    void SetTextoFiltro(const QString& Texto);

    // The handlers of the buttons, the menu and the description combo.
    // Plain methods: the standard keys call "...Click" slots by name, and
    // F5/F6 must not add or delete here.
    void AgregarCondicion();
    void RestablecerFiltro();
    void GuardarFiltro();
    void GuardarFiltroComo();
    void EliminarFiltro();
    void ElegirDescripcion();

private:
    void MostrarFilaActual();
    bool IrAFila(const QString& Descripcion);
    void FormShow();
    void FormClose();
};

inline TfGENEFILT* fGENEFILT = nullptr;

// The program's filter dialog when there is one, else a new one that Propio
// keeps for the caller's use.
TfGENEFILT* DialogoFiltro(std::unique_ptr<TfGENEFILT>& Propio);
