#pragma once
// The list form: a grid over a working table, for the frame's list and
// range dialogs. The frame creates it by class name (register it with
// RegisterClass<TfGENEMLIS>()), creates the working table on Temporal,
// fills it and the TDatosListaDialogo fields, shows the form modally and
// frees it. While the user edits, the form keeps the rows consistent:
// calculation rules, lookups, range value checks, totals, a restore of the
// rows it was shown with, filters and a per-row style column.
#include "genew/frame/GENEINIC_Dialogos.h"
#include "platform/ui/TForm.h"

#include <QList>
#include <QStringList>

class QRect;
class TButton;
class TCanvas;
class TColumn;
class TDataSet;
class TDBGrid;
class TField;
class TKVODataSource;
class TKVODBGrid;
class TKVOTable;
class TLabel;
class TMenuItem;
class TPanel;
class TPopupMenu;

// The small calculator of the calculation rules. Variables: "name=value"
// lines, each name replaced by its value first. Groups in parentheses are
// worked out from the innermost one; an unmatched parenthesis gives 0.
double EvaluarExpresion(const QString& Expresion, const QString& Variables);
// Terms added and subtracted, factors multiplied ("*", "x"), divided ("/",
// ":"; a division by 0 gives 0) or rounded to a multiple ("#"); "." and ","
// both mark decimals; a factor that is not a number counts as 1.
double EvaluarTerminos(const QString& Expresion);
// Valor to the nearest multiple of Paso, halves away from zero; Valor
// itself for a step of 0.
double RedondearAMultiplo(double Paso, double Valor);

class TfGENEMLIS : public TForm, public TDatosListaDialogo {
    Q_OBJECT
public:
    explicit TfGENEMLIS(TComponent* owner = nullptr);
    ~TfGENEMLIS() override;

    TKVOTable* Temporal;
    TKVODataSource* DataSource1;
    TKVODBGrid* DBGrid1;
    TPanel* PanelTotales;
    TLabel* LBTextoTotales;
    TLabel* LBTotales;
    TPanel* Panel1;
    TButton* pbAceptar;
    TButton* pbRestablecer;
    TButton* pbCancelar;
    TPopupMenu* PopupMenu1;
    TMenuItem* FiltrarRegistrosporValorIgualA;
    TMenuItem* FiltrarRegistrosporValorDesde;
    TMenuItem* FiltrarRegistrosporValorHasta;
    TMenuItem* FiltrarRegistrosporValoresDesdeHasta;
    TMenuItem* CancelarFiltros;
    TMenuItem* VerDetalle;
    TMenuItem* ListadoProgramable;

    // The checks of the row being edited for the current grid column:
    // its calculation rules, its lookup, and in the range mode the value's
    // type. False (the user told) keeps the user in the row.
    bool ValidarFila();
    // The totals panel: one line per column of CamposTotalizadores.
    void ActualizarTotales();
    // A read-only grid picks the current row; otherwise the column's lookup.
    void DBGrid1DblClick();
    // "&Restablecer": the rows as they were shown (or, in the range mode and
    // when the user says so, the limits of each field).
    void Restablecer();
    // The current column left: the row is checked while being edited.
    bool DBGrid1ColExit();
    void DBGrid1DrawColumnCell(TDBGrid* Sender, TCanvas& Canvas, const QRect& Rect, int DataCol, TColumn* Column,
                               int State);
    // The context menu's commands.
    void FiltrarRegistrosporValorClick(TComponent* Sender);
    void FiltrarRegistrosporValoresDesdeHastaClick();
    void CancelarFiltrosClick();
    void VerDetalleClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TemporalBeforeInsert(TDataSet* DataSet);
    void TemporalNewRecord(TDataSet* DataSet);
    void TemporalBeforePost(TDataSet* DataSet);
    bool ModoRango() const;
    bool EnEdicion() const;
    bool AplicarReglas(TField* Actual);
    bool ComprobarConexiones(TField* Actual);
    bool ComprobarRango(TField* Actual);
    QString CampoDeFilaRango() const;
    void AjustarColumnas();
    void CargarFilas(const QList<QStringList>& Filas, const QString& Mensaje);
    QList<TColumn*> ColumnasVisibles() const;
    void Aceptar();

    // The rows as shown when the dialog opened: the visible columns'
    // values, in grid order.
    QList<QStringList> DatosOriginales;
    int PrevFormLeft = 0;
    int PrevFormTop = 0;
    int PrevFormWidth = 0;
    int PrevFormHeight = 0;
    // The geometry stored when created, to tell whether the user changed it.
    TGeometriaDialogo GeometriaCreacion;
    int UltimaLinea = 0;
    bool Cargando = false;
    bool Mostrado = false;
};

inline TfGENEMLIS* fGENEMLIS = nullptr;
