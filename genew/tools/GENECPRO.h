#pragma once
// The programmable listing's SQL texts: a filter line typed on the "Filtros"
// page, the From/To range conditions and the listing statement over a table
// (with a record's analysis group per category as "GA_" columns).
#include <QString>
#include <QStringList>

// The date format of the listing's literals by source: the server's in query
// mode, day first when the rows are filtered client-side.
QString FormatoFechaListado(bool ModoDataSet);

// One "(field op 'value')" line; empty when a date value does not parse.
// Value is read by the field's type name ("ftDate", "ftFloat"...).
QString LineaFiltroListado(const QString& Campo, const QString& Operador, const QString& Valor,
                           const QString& TipoCampo, const QString& FormatoFecha);

// The memo with Linea added: " AND" closes the previous last line. An empty
// line leaves the memo as it is.
QString AgregarLineaFiltro(const QString& Memo, const QString& Linea);

// A field of the range grid with its bounds as typed.
struct TRangoListado {
    QString Campo, TipoCampo, Desde, Hasta;
};
// "((a >= 'x') AND (a <= 'y') ...)" over the fields; empty with no bound.
// Calculados: the client-side form without parentheses, for calculated fields.
QString CondicionRangosListado(const QList<TRangoListado>& Rangos, const QString& FormatoFecha,
                               bool Calculados = false);

// What the listing statement is built from.
struct TConsultaListado {
    QStringList Seleccionados;  // in print order
    QStringList NoOrdenables;   // memo, graphic, BLOB and lookup fields of the table
    QStringList CategoriasGA;   // analysis-group categories offered
    QString NombreTablaGA;      // the table name of the analysis groups
    QString TablaSQL;           // the table's SQL name
    QString Filtros;            // the filter memo
    QString Rangos;             // CondicionRangosListado
    bool Clasificado = true;
};
QString SentenciaListado(const TConsultaListado& Consulta);

// The pseudo-field of an analysis-group category: "GA_" + the category without blanks.
QString CampoGrupoAnalisis(const QString& Categoria);
// The analysis-group profile of a plain table name; empty when it has none.
QString PerfilGrupoAnalisis(const QString& TablaPlana);

// --- The designer form ---
#include "platform/ui/TForm.h"

class QPlainTextEdit;
class QSpinBox;
class TButton;
class TCheckBox;
class TComboBox;
class TDataSet;
class TEdit;
class TKVODataSource;
class TPopupMenu;
class TKVODBGrid;
class TKVOQuery;
class TKVOTable;
class TListBox;
class TPageControl;
class TStringGrid;
class TTabSheet;

// The programmable listing designer: the user picks and orders the fields of
// a table (or of the caller's data set), ranges and filters them, saves the
// choices as named formats in FORMLIST and prints or exports the rows. The
// program creates it once, by class name (RegisterClass<TfGENECPRO>()).
class TfGENECPRO : public TForm {
    Q_OBJECT
public:
    explicit TfGENECPRO(TComponent* owner = nullptr);
    ~TfGENECPRO() override;

    TPageControl* PageControl1;
    TTabSheet *TabSeleccion, *TabDesdeHasta, *TabFiltros, *TabAjustar;
    TListBox* LBDisponible;
    TListBox* LBSeleccionado;
    // The lists' and the filter memo's menu.
    TPopupMenu* PopupMenu1;
    TStringGrid* StringGrid;
    TComboBox* ListaCamposFiltros;
    TComboBox* Operador;
    TEdit* Valor;
    TButton* pbAgregar;
    QPlainTextEdit* MemoFiltros;
    TKVODataSource* DSAjustar;
    TKVODBGrid* DBGrid1;
    TCheckBox* FormatoFicha;
    QSpinBox* NumeroColumnasFicha;
    QSpinBox* NumeroLineasMemoFicha;
    TCheckBox* SepararPorPagina;
    TComboBox* NombreFormato;
    TEdit* Titulo;
    TCheckBox* Apaisado;
    TComboBox* cbTamanio;
    TCheckBox* VisualizacionPrevia;
    TCheckBox* Clasificado;
    TCheckBox* LimitarPalabras;
    TButton* pbExcel_Exportar;
    TButton* pbDatabase_TablaLogica;
    TButton *pbGuardar, *pbGuardar2_Como, *pbEliminar, *pbRestablecer_Standard;
    TButton *pbPrimero, *pbAnterior, *pbSiguiente, *pbUltimo;
    TButton *pbFont, *pbAyuda;
    TButton* pbConforme;
    TButton* pbSalir;
    TKVOTable* Formato;
    TKVOQuery* Query1;
    // The caller's rows sorted for a print in data set mode.
    TKVOTable* Temporal;

    // Opens the designer on Tabla; NombreTablaAlt keys the formats instead of
    // the table's name; "CamposOrdenadosOFF" in Opciones keeps the fields in
    // the data set's order.
    Q_INVOKABLE void ListadoProgramable(TKVOTable* Tabla, QString NombreTablaAlt, QString TituloListado,
                                        QString Opciones);

    void InicializarListado(bool Estandar = false);
    void pbAgregarClick();
    QString CondicionRangos(bool Calculados = false) const;
    bool AbrirConsultaListado();
    // False when the filter memo is refused (the user has been told).
    bool AplicarFiltrosTabla();
    void Borrarfiltros1Click();
    void SeleccionarTodoslosCamposDisponibles1Click();
    void DeseleccionarTodoslosCamposSeleccionados1Click();
    void SincronizarListaRejilla(const QString& Modo);
    void pbGuardarClick();
    void pbGuardar2_ComoClick();
    void pbEliminarClick();
    void NombreFormatoChange();
    void FormatoFichaClick();
    void pbConformeClick();
    // The grid's font, chosen by the user; the report prints with it.
    void pbFontClick();
    // The help file, opened by the button or F1.
    void pbAyudaClick();
    // A cell of the range grid as drawn: titles translated, field names
    // abbreviated and translated, values as typed.
    static QString TextoCeldaRangos(int ACol, int ARow, const QString& Texto);
    // Copies the caller's rows into Temporal, keyed by the first ten sortable
    // fields and then the row's place, so equal rows keep their order.
    bool ClasificarRegistros();
    static QString EstructuraClasificacion(TDataSet* Datos);
    // Moves the selected items of one list to the other, as a drop does.
    void ArrastrarCampos(TListBox* Origen, TListBox* Destino);

    bool ModoDataSet() const;
    // The data set the listing reads: the caller's, or the query.
    TDataSet* DatosListado() const;
    // The plain table name the formats of the current source belong to.
    QString PrefijoFormatos() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* Objeto, QEvent* Evento) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TKVOTable* TablaOrigen = nullptr;
    TKVOTable* LaTabla = nullptr;
    QString NombreTablaAlternativo, TituloListadoPorDefecto;
    QString FiltrosAnteriores, FiltrosAnterioresCalculados;
    bool FilteredAnterior = false;
    QStringList ListaCampos, ListaTiposCampo, ListaClasesCampo, ListaCamposGA;
    QString NombreTablaGA;
    int PaginaAnterior = 0;

    QString TipoCampo(const QString& Campo) const;
    QString TablaPlana() const;
    void CargarNombresFormato();
    bool AbrirFuentes();
    void PaginaCambiada(int Indice);
    void Navegar(int Paso);
    void AnchosRejillaRangos();
};

inline TfGENECPRO* fGENECPRO = nullptr;
