/*
 * Grid maintenance of the CAMPOUSR table, where each row describes one user-defined field: its
 * table, order, name, type, length and connected table. The constructor builds the grid columns,
 * and FormCreatePropio then fills the table pick lists from the structure definition, so the
 * columns have to exist first. While a row is edited or inserted, ValidarColumna checks single
 * cells and ValidarRegistro checks the whole row, both through the same small validators. Those
 * validators read the current record of Table1 and show their own warning before returning false.
 */
#include "manager/GENECAUS.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasPalabras.h"
#include "genew/common/RutinasSQL.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TButton.h"

namespace {

// The values double as grid column indexes, so they must keep the order in which the constructor
// adds the columns.
enum Columna { ColTabla, ColOrden, ColCampo, ColTipo, ColLongitud, ColConexion };

// These texts are stored in TipoCampo as they stand. ConLongitud and ValoresDefecto repeat some of
// them, so a renamed type must be changed there too.
const QStringList TiposCampo = {QStringLiteral("Entero"), QStringLiteral("Numerico"),
                                QStringLiteral("Alfanumerico"), QStringLiteral("Fecha"), QStringLiteral("Texto")};

// Tells which types need a length; for the others AjustarLongitud forces it to 0.
bool ConLongitud(const QString& Tipo)
{
    return Tipo == QLatin1String("Alfanumerico") || Tipo == QLatin1String("Texto");
}

} // namespace

TfGENECAUS::TfGENECAUS(TComponent* owner) : TfMantenimientoEstandar(owner, TVariante::Rejilla)
{
    fGENECAUS = this;
    SetName(QStringLiteral("fGENECAUS"));
    SetCaption(QStringLiteral("Maestro de Campos de Usuario Personalizados"));
    Table1->SetTableName(QStringLiteral("CAMPOUSR"));
    Empresa = new TKVOTable(this);
    Empresa->SetName(QStringLiteral("Empresa"));
    Empresa->SetTableName(QStringLiteral("EMPRESA"));

    const std::pair<const char*, const char*> columnas[] = {
        {"NombreTabla", "Tabla"},       {"OrdenCampo", "Orden"},        {"NombreCampo", "Campo"},
        {"TipoCampo", "Tipo"},          {"LongitudCampo", "Longitud"}, {"NombreTablaConexion", "Tabla Conexión"},
    };
    // Columns are added in array order, which gives each one the index its Columna value expects:
    // "TipoCampo" is fourth, hence index 3, ColTipo.
    for (const auto& [campo, titulo] : columnas) {
        TColumn* c = DBGrid1->Columns()->Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(QString::fromUtf8(titulo));
    }
    DBGrid1->Columns()->Items(ColTipo)->PickList() = TiposCampo;
    resize(640, 420);

    CrearFormulario();
}

// The global pointer is cleared only while it still points to this form, so destroying an older
// instance does not lose a newer one.
TfGENECAUS::~TfGENECAUS()
{
    if (fGENECAUS == this)
        fGENECAUS = nullptr;
}

void TfGENECAUS::FormCreatePropio()
{
    CampoClave = QStringLiteral("OrdenCampo");
    IndiceBusqueda.clear();
    DocumentacionElectronica1->SetEnabled(false);
    CopiarRegistrosaOtrasEmpresas1->SetVisible(false);
    ListadoProgramable1->SetEnabled(false);
    EliminacionMultiple1->OnClick = nullptr;

    // The company tables of the structure definition, by their plain names.
    TStringList tablas;
    tablas.SetText(TfGENEINIC::GetTablasFromArchivoCfg(QStringLiteral("ExcluirTablasBDGeneral")));
    QStringList nombres;
    for (const QString& linea : tablas.Lines()) {
        const QString tabla = linea.trimmed();
        if (tabla.isEmpty() || tabla.contains(QLatin1String("INFORMATION_SCHEMA"), Qt::CaseInsensitive))
            continue;
        // Different entries can reduce to the same plain name, so repeated names are dropped
        // before the list is sorted.
        const QString nombre = TModuloDatos::NombreTablaOriginal(tabla);
        if (!nombres.contains(nombre))
            nombres << nombre;
    }
    nombres.sort();
    TablasDisponibles = nombres;
    DBGrid1->Columns()->Items(ColTabla)->PickList() = nombres;
    // The blank first entry lets the user leave the field without a connected table; the list of
    // ColTabla has no such entry.
    DBGrid1->Columns()->Items(ColConexion)->PickList() = QStringList{QString()} + nombres;
}

// Validation applies only to a row being edited or inserted. It is skipped while the cancel button
// has the focus, so that a half-filled row can be abandoned without first being made valid.
bool TfGENECAUS::EnValidacion() const
{
    return Table1->Active() && (Table1->State() == dsEdit || Table1->State() == dsInsert) &&
        focusWidget() != pbCancelar;
}

// The order of 10 is provisional: on an inserted row ValidarColumna replaces it once the table has
// been chosen.
void TfGENECAUS::ValoresDefecto()
{
    Table1->FieldByName(QStringLiteral("TipoCampo"))->SetAsString(QStringLiteral("Alfanumerico"));
    Table1->FieldByName(QStringLiteral("OrdenCampo"))->SetAsInteger(10);
    Table1->FieldByName(QStringLiteral("LongitudCampo"))->SetAsInteger(10);
}

// The check works on the selected field of the grid, so it runs only when Columna is the selected
// column and has a pick list. In any other case the column counts as valid.
bool TfGENECAUS::ValidarPickList(int Columna)
{
    const TColumn* columna = DBGrid1->Columns()->Items(Columna);
    if (DBGrid1->SelectedIndex() != Columna || !columna || columna->PickList().isEmpty())
        return true;
    return TModuloDatos::ValidacionPickList(DBGrid1, DBGrid1->SelectedField());
}

bool TfGENECAUS::ValidarNombreCampo()
{
    const QString nombre = Table1->FieldByName(QStringLiteral("NombreCampo"))->AsString().trimmed();
    if (nombre.isEmpty()) {
        MensajeAviso(QStringLiteral("¡No se puede definir un campo sin nombre!"));
        return false;
    }
    QString normalizado;
    // The name must come out of the normalizer unchanged, so one that would need altering is
    // refused instead of being silently corrected. A name of 25 characters passes this limit, one
    // of 26 does not.
    if (nombre.size() > 25 || !NormalizarIdentificador(nombre, normalizado) || normalizado != nombre) {
        MensajeAviso(QStringLiteral("¡El nombre de campo no es válido! Debe ser una combinación de dígitos "
                                    "a..z,A..Z,0..9 comenzando por letra y una longitud máxima de 25 caracteres."));
        return false;
    }
    return true;
}

// Clears a length left over from another type: a new row starts as "Alfanumerico" with 10, and
// changing it to "Fecha" sets the length to 0.
void TfGENECAUS::AjustarLongitud()
{
    if (!ConLongitud(Table1->FieldByName(QStringLiteral("TipoCampo"))->AsString()))
        Table1->FieldByName(QStringLiteral("LongitudCampo"))->SetAsInteger(0);
}

// A null length is treated like 0, and both are refused only for the types that carry a length.
bool TfGENECAUS::ValidarLongitud()
{
    const TField* longitud = Table1->FieldByName(QStringLiteral("LongitudCampo"));
    if (ConLongitud(Table1->FieldByName(QStringLiteral("TipoCampo"))->AsString()) &&
        (longitud->IsNull() || longitud->AsInteger() == 0)) {
        MensajeAviso(QStringLiteral("¡Debe introducir un valor distinto de 0!"));
        return false;
    }
    return true;
}

bool TfGENECAUS::ValidarNombreRepetido()
{
    const QString tabla = Table1->FieldByName(QStringLiteral("NombreTabla"))->AsString();
    const QString nombre = Table1->FieldByName(QStringLiteral("NombreCampo"))->AsString();
    // Every row of the table holding that name but the one being edited.
    QString sentencia = QStringLiteral("SELECT NombreCampo FROM CAMPOUSR   WHERE NombreTabla = ") +
        EntrecomillarSQL(tabla) + QStringLiteral("    AND NombreCampo = ") + EntrecomillarSQL(nombre);
    // A row being edited is already saved and would match its own name, so its order number is
    // excluded. An inserted row is not in the table yet, and there any match is a duplicate.
    if (Table1->State() == dsEdit) {
        // The key of a saved row does not change here.
        sentencia += QStringLiteral("    AND OrdenCampo <> ") +
            QString::number(Table1->FieldByName(QStringLiteral("OrdenCampo"))->AsInteger());
    }
    const QString resultado =
        TModuloDatos::EjecutarSentenciaSQL(sentencia, QStringLiteral("DatabaseGeneral"), QStringLiteral("Silenciosa"));
    // An empty reply means that no other row has the name. A reply starting with "Error" is not
    // taken for a duplicate either.
    if (!resultado.trimmed().isEmpty() && !resultado.startsWith(QLatin1String("Error"))) {
        MensajeAviso(QStringLiteral("¡Ya existe un campo con ese nombre para la tabla!"));
        return false;
    }
    return true;
}

bool TfGENECAUS::ValidarColumna(int Columna)
{
    if (!EnValidacion())
        return true;
    switch (Columna) {
    case ColTabla:
        if (!ValidarPickList(Columna))
            return false;
        // The order number is worked out only for new rows; editing the table of a saved row keeps
        // the number it has.
        if (Table1->State() == dsInsert)
            Table1->FieldByName(QStringLiteral("OrdenCampo"))
                ->SetAsInteger(TModuloDatos::ContadorLinea(Table1, 10, -1, -1));
        return true;
    case ColCampo: return ValidarNombreCampo();
    case ColTipo:
        if (!ValidarPickList(Columna))
            return false;
        AjustarLongitud();
        return true;
    case ColLongitud: return ValidarLongitud();
    case ColConexion: return ValidarPickList(Columna);
    default: return TfMantenimientoEstandar::ValidarColumna(Columna);
    }
}

// Repeats the column checks for the whole row, since cells the user never entered have not been
// checked. The length is adjusted before it is validated, and the duplicate query comes last so
// that it runs only when the rest is right.
bool TfGENECAUS::ValidarRegistro()
{
    if (!EnValidacion())
        return true;
    if (!ValidarPickList(DBGrid1->SelectedIndex()))
        return false;
    if (!ValidarNombreCampo())
        return false;
    AjustarLongitud();
    return ValidarLongitud() && ValidarNombreRepetido();
}

void TfGENECAUS::Table1AfterPost(TDataSet* DataSet)
{
    TfMantenimientoEstandar::Table1AfterPost(DataSet);
    if (isVisible())
        DBGrid1->setFocus();
}

QString TfGENECAUS::AvisoCierre() const
{
    return QStringLiteral("¡Atención!. Para hacer efectivos los cambios realizados debe actualizar la Base de Datos.");
}
