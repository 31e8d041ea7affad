#pragma once
// The user SQL query window: runs a stored "SQL" row of FILTRO, asking first
// for the values of its markers; a query fills a grid, any other statement runs
// as a process. An MDI child created by class name (RegisterClass<TfGENEUSQL>())
// and filled by EjecutarConsultaSQL.
#include "platform/ui/TForm.h"

#include <QList>
#include <QString>
#include <QStringList>

class TButton;
class TCanvas;
class TClientDataSet;
class TColumn;
class TDBGrid;
class TDataSetProvider;
class TEdit;
class TKVODataSource;
class TKVODBGrid;
class TKVOQuery;
class TLabel;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TStatusBar;
class QToolButton;

class TfGENEUSQL : public TForm {
    Q_OBJECT
public:
    explicit TfGENEUSQL(TComponent* owner = nullptr);
    ~TfGENEUSQL() override;

    QString SentenciaSQL;
    QString Instrucciones;
    // The stored name of the query.
    QString NombreConsulta;

    TKVOQuery* QryConsultasSQL;
    TDataSetProvider* DataSetProvider1;
    TClientDataSet* ClientDataSet1;
    TKVODataSource* DataSource1;
    TKVODBGrid* DBGrid1;
    TPanel* PanelParametros;
    TPanel* PanelInterior;
    TLabel* LabelParametros;
    TButton* pbAplicar;
    TStatusBar* StatusBar1;
    QToolButton* pbEditar;
    QToolButton* pbImprimir;
    QToolButton* pbImprimirApaisado;
    QToolButton* pbEjecutar;
    QToolButton* pbExportar;
    QToolButton* pbImportar;
    QToolButton* pbExcel_Exportar;
    QToolButton* pbGuardar_Cambios;
    QToolButton* pbFont;
    QToolButton* pbSalir;
    TPopupMenu* PopupMenu1;
    TMenuItem* FiltrarRegistrosporValorIgualA;
    TMenuItem* FiltrarRegistrosporValorDesde;
    TMenuItem* FiltrarRegistrosporValorHasta;
    TMenuItem* CancelarFiltros1;
    QList<TLabel*> lbParametros;
    QList<TEdit*> edParametros;
    // The markers with their starting values ("marker=value" lines).
    QStringList Parametros;
    bool EsPrimeraConsulta = true;
    bool EsConsultaInteractiva = false;
    // False when the query could not be loaded or the user may not run it.
    bool Cargado = false;

    // A query (SELECT or WITH first) rather than a process.
    static bool EsSentenciaConsulta(const QString& Sentencia);

    Q_INVOKABLE void EjecutarConsultaSQL(const QString& Descripcion);
    void EjecutarConsultaInteractiva(const QString& Sentencia, const QString& Opciones);
    // Empty on success, else "Error: ..." text.
    QString EjecutarConsulta(const QString& Sentencia, const QString& Opciones);
    bool ValidarParametros();
    void ConfigurarRejilla();
    void ActivarModificacionDatos();
    // The "Font" setting of the options on the grid: name, style name,
    // colour name and size separated by ","; what cannot be read stays.
    void AplicarFuente(const QString& Fuente);
    // After a query's run: the first run widens the window to its columns;
    // narrow columns share the grid's width.
    void AjustarVentana();
    void DBGrid1DrawColumnCell(TDBGrid* Sender, TCanvas& Canvas, const QRect& Rect, int DataCol, TColumn* Column,
                               int State);
    void DBGrid1EditButtonClick(TComponent* Sender);
    void FiltrarRegistrosporValorClick(TComponent* Sender);

public slots:
    void pbEjecutarClick();
    void pbImprimirClick();
    // The grid's edits reach their tables, stopping at the first refused one.
    void pbGuardar_CambiosClick();
    void pbExportarClick();
    void CancelarFiltros1Click();
    void pbImportarClick();
    void pbExcel_ExportarClick();
    // The grid and its title in a font of the user's choice.
    void pbFontClick();
    void pbSalirClick();
};

inline TfGENEUSQL* fGENEUSQL = nullptr;
