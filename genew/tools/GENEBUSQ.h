#pragma once
// The classic record search: one table searched by the fields of one of its
// indexes (or any single column) in approximate, partial or phonetic mode;
// the rows found in a grid, and the key of the chosen row as the answer.
#include "platform/ui/TForm.h"

#include <QString>
#include <QStringList>

class QRadioButton;
class QKeyEvent;
class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TField;
class TKVODBGrid;
class TKVODataSource;
class TKVOQuery;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TStatusBar;

enum class TModoBusqueda { Aproximada, Parcial, Fonetica };

// The statement of a search: the fields of Campos (";"-list) paired in order
// with the values of Texto ("," or ";" between them). Each value is put into
// its own literal with its operator: in approximate mode "=" for the leading
// fields and ">=" for the last; "LIKE" with a trailing "%" in partial mode,
// "%" on both sides in phonetic. In approximate mode a date is written in
// FormatoFechaSQLGeneral (a time too, for a field named "...Hora...").
// Filtro (the program's restrictive condition) is added in parentheses.
QString SentenciaBusqueda(const QString& Columnas, const QString& Tabla, const QString& Campos,
                          const QString& Texto, TModoBusqueda Modo, const QString& Filtro, bool Ordenados);
// The first "SELECT" becomes "SELECT TOP n" unless Maximo is "Ilimitado"
// (n: Maximo as a number, 1 when it is none or 0).
QString SentenciaConMaximo(const QString& Sentencia, const QString& Maximo);

class TfGENEBUSQ : public TForm {
    Q_OBJECT
public:
    explicit TfGENEBUSQ(TComponent* owner = nullptr);
    ~TfGENEBUSQ() override;

    // Set by the search routines before ShowModal.
    QString NombreTabla;
    QString Filtro;
    QString CamposVisibles;
    int IndiceBusqueda = 0;
    // The chosen row's key values, one a line ("NULL" for an empty last one).
    QString Resultado;

    TEdit* DatoABuscar;
    TStatusBar* StatusBar1;
    TButton* pbConfigurar_PersonalizarBusqueda;
    TPanel* PanelPersonalizarBusqueda;
    QRadioButton* BusquedaAproximada;
    QRadioButton* BusquedaParcial;
    QRadioButton* BusquedaFonetica;
    TComboBox* ListaCamposBusqueda;
    TComboBox* NumeroMaximoRegistros;
    TCheckBox* ResultadosOrdenados;
    TCheckBox* MostrarCamposMemo;
    TKVOQuery* Query1;
    TKVODataSource* DataSource1;
    TKVODBGrid* DBGrid1;
    TButton* pbConforme;
    TButton* pbCancelar;
    TPopupMenu* PopupMenu1;
    TMenuItem* LetraPequena1;
    TMenuItem* FiltrarIgual1;
    TMenuItem* FiltrarDesde1;
    TMenuItem* FiltrarHasta1;
    TMenuItem* FiltrarDesdeHasta1;
    TMenuItem* CancelarFiltros1;

    TModoBusqueda Modo() const;
    void SetModo(TModoBusqueda Modo);

    void FormShow();
    void FormClose();
    // Fills the field list once per showing and restores the user's settings.
    void pbConfigurar_PersonalizarBusquedaClick();
    // Sender null: no message when nothing is found.
    void pbBuscarClick(TComponent* Sender);
    bool AbrirConsultaBusqueda(const QString& Sentencia);
    void pbConformeClick();
    void GuardarConfiguracion();
    void MostrarModoBusqueda();
    // The grid filters: Operador "=", ">=" or "<=" on the selected field.
    void FiltrarPorValor(const QString& Operador);
    void FiltrarDesdeHasta();
    void CancelarFiltros();
    void LetraPequenaClick();
    // The ellipsis of a memo cell (also Ctrl+Enter through the frame's keys):
    // the memo of the current row, read-only.
    Q_INVOKABLE void DBGrid1EditButtonClick(TComponent* Sender);
    // The settings text of the current choices, as it is stored.
    QString TextoConfiguracion() const;
    // The stored settings of the current user for the table (empty: none).
    QString ConfiguracionGuardada() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AjustarColumnas();
    bool AplicarFiltroManual(const QString& Filtro);
    void CambioOpcion();
    void PreguntarValor(const QString& Texto, const QString& Operador, QString& Condicion, bool& Cancelado);

    QString FiltroManual;
    QString FiltroAutomatico;
    bool EsInicializacionControles = false;
};

inline TfGENEBUSQ* fGENEBUSQ = nullptr;
