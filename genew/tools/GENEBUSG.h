#pragma once
// The general search: one table, view or table-valued function searched by
// words typed in one box and by values per column; the search text, its mode
// and the column filters become one SELECT, and the user's settings per
// object are loaded and saved here.
#include "platform/ui/TForm.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QKeyEvent;
class TADOQuery;
class TButton;
class TCanvas;
class TClientDataSet;
class TColumn;
class TDataSetProvider;
class TDataSource;
class TDBGrid;
class TEdit;
class TKVODBGrid;
class TLabel;
class TPanel;
class TSpeedButton;

class TfGENEBUSG : public TForm {
    Q_OBJECT
public:
    explicit TfGENEBUSG(TComponent* owner = nullptr);
    ~TfGENEBUSG() override;

    // The object searched, without qualifiers.
    QString NombreTabla;
    // One line per column the user may see: name, field-type name, length.
    QStringList ListaCampos;
    // One "column=value" line per column of the object (empty value: no filter).
    QStringList FiltroCampos;
    // The empty filter set: one "column=" line per column of the object.
    QString FiltroCamposInicial;
    // The caller's condition, always part of the WHERE.
    QString FiltroRestrictivo;
    // Column list of the SELECT; empty means "*".
    QString CamposVisibles;
    // The five settings as name=value lines.
    QStringList Configuracion;
    // The mode in use while the mode setting is "Auto".
    QString CfgModalidadBusqueda;
    // The column of the limited mode.
    QString CfgBusquedaLimitada;
    // Saved grid layout, "column width" lines.
    QStringList CfgDBGridColumns;
    QString CamposIndice;
    QString NombreIndice;
    QString ProximaOrdenacion = QStringLiteral("Ascendente");
    QString Opciones;

    // The user moved a column during this showing.
    bool DBGrid1Modificado = false;

    TPanel* PanelToolBar;
    TSpeedButton* pbConfigurar;
    TSpeedButton* pbImprimir;
    TSpeedButton* pbAyuda_BusquedaGeneral;
    TSpeedButton* pbLimpiar;
    TPanel* PanelBuscar;
    TEdit* TextoABuscar;
    TSpeedButton* pbFiltrar;
    TButton* pbBuscar;
    TLabel* lbTipoBusqueda;
    TButton* pb_ConmutarBusqueda;
    TPanel* PanelControl;
    TButton* pbAceptar;
    TButton* pbCancelar;
    TKVODBGrid* DBGrid1;
    TDataSource* DataSource1;
    TADOQuery* Query1;
    // The result in memory, copied from Query1, sorted there by column.
    TDataSetProvider* DataSetProvider1;
    TClientDataSet* ClientDataSet1;

    // The defaults of the five settings, CRLF between them.
    static const QString ConfiguracionInicial;

    // "D" direct, "R" restrictive, "L" or "L>>" + column limited, anything
    // else comprehensive.
    void ConmutarATipoBusqueda(const QString& Tipo);
    // Lista := Inicial, then the values of Texto (after its "*", "," or ";"
    // between them) become the filters of the columns in order.
    void AsignarValoresDirectos(const QString& Texto, const QString& Inicial, QStringList& Lista);
    // Checks the filters against their column types; false stops the search.
    bool ValidarFiltroCampos();
    void CondicionFiltroCampos(QString& Condicion);
    // Campos: ListaCampos lines whose text is searched; Palabras: the words,
    // comma-separated, "&" first for AND.
    void CondicionTextoBusqueda(const QStringList& Campos, const QString& Palabras, QString& Condicion);
    // The statement of the current text, mode, filters and settings (the
    // direct values already applied).
    QString SentenciaBusqueda();
    // Validates, builds and runs the search. False when it did not run.
    bool pbBuscarClick();

    // The answer of the search from the current row of the result: for a
    // table ("Table" as Tipo) its key values one a line ("NULL" for a key
    // column not shown or empty); for another object "column=value" lines.
    // With Seleccionadas (the multi-selection) one line per selected row,
    // its key values joined by "|".
    QString TextoResultado(const QString& Tipo, const QList<QByteArray>& Seleccionadas);

    // The value of one setting.
    QString ValorConfiguracion(const QString& Nombre) const;
    void AsignarConfiguracion(const QString& Nombre, const QString& Valor);
    // Defaults, then the current user's saved settings for NombreTabla.
    void CargarConfiguracion();
    // The settings text as it is stored.
    QString TextoConfiguracion() const;
    void GuardarConfiguracion();

    // The form's handlers.
    void FormShow();
    void FormClose();
    // Next mode: direct, comprehensive, restrictive, limited, direct again.
    void pb_ConmutarBusquedaClick();
    // The mode button follows what the user types.
    void TextoABuscarChange();
    // F2: the limited search on the "Clave2" column, or on a column chosen
    // from the object's.
    void SeleccionarCampoLimitada();
    // Field filters and text emptied, comprehensive mode.
    void LimpiarBusqueda();
    void pbFiltrarClick();
    void pbConfigurarClick();
    void pbImprimirClick();
    void pbAyuda_BusquedaGeneralClick();
    void pbAceptarClick();
    void DBGrid1DrawColumnCell(TDBGrid* Sender, TCanvas& Canvas, const QRect& Rect, int DataCol, TColumn* Column,
                               int State);
    Q_INVOKABLE void DBGrid1EditButtonClick(TComponent* Sender);
    void DBGrid1TitleClick(TColumn* Column);
    void DBGrid1ColumnMoved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend void EjecutarBusquedaGeneral(const QString&, const QString&, const QString&, QString&);
    // The text is being set by the program, not typed.
    bool m_cambiandoModo = false;
    // The grid's columns after a search: titles, memo buttons, saved layout.
    void AjustarColumnas();
    // The mode of the mode setting (or of CfgModalidadBusqueda for "Auto").
    void AplicarModalidad(bool Configurando);
    QString NombreObjeto() const;
    QString TipoCampo(const QString& Campo) const;
};

inline TfGENEBUSG* fGENEBUSG = nullptr;

// Prepares fGENEBUSG for NombreTabla (Opciones: "Multiseleccion",
// "Simplificada", "Titulo=", "DatoABuscar="), shows it modally and gives the
// result text: the key lines of the chosen row of a table, "column=value"
// lines of another object, or one line per selected row. Empty when the
// user chose nothing.
void EjecutarBusquedaGeneral(const QString& NombreTabla, const QString& FiltroRestrictivo, const QString& Opciones,
                             QString& Resultado);

// A small integer (-32768..32767); an invalid text is reported as
// ValidarEntero does.
bool ValidarEnteroCorto(const QString& Texto, const QString& NombreCampo);
// The date part of Texto (a date and time) as the server's date literal,
// unquoted; empty when Texto is no date.
void FechaTextoASQL(const QString& Texto, QString& Fecha);
