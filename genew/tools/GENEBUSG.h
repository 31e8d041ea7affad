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

class TADOQuery;
class TButton;
class TClientDataSet;
class TDataSetProvider;
class TEdit;
class TLabel;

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

    TEdit* TextoABuscar;
    TLabel* lbTipoBusqueda;
    TButton* pb_ConmutarBusqueda;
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

private:
    QString NombreObjeto() const;
    QString TipoCampo(const QString& Campo) const;
};

inline TfGENEBUSG* fGENEBUSG = nullptr;

// A small integer (-32768..32767); an invalid text is reported as
// ValidarEntero does.
bool ValidarEnteroCorto(const QString& Texto, const QString& NombreCampo);
// The date part of Texto (a date and time) as the server's date literal,
// unquoted; empty when Texto is no date.
void FechaTextoASQL(const QString& Texto, QString& Fecha);
