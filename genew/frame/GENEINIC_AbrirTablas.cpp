// Opening a form's tables in the right database, and refreshing them in place.
#include "genew/frame/GENEINIC.h"

#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVODatabase.h"
#include "genew/kvo/KVOTable.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/TApplication.h"
#include "platform/db/TADOQuery.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"

#include <QGuiApplication>
#include <vector>

namespace {

// The hourglass for the length of a scope, also when it ends by an error.
class CursorEspera {
public:
    // Qt keeps override cursors on a stack, so nested instances each add one and remove one, and
    // the pointer returns to normal when the outermost scope ends.
    CursorEspera() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QGuiApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time for a single set.
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};

QString NombreBaseDatos(const TfGENEINIC& Marco, const QString& Conexion)
{
    // Conexion is the name of a component on the frame, not of a database; when no such connection
    // is found the result is an empty name, not an error.
    const auto* db = ComponentCast<TKVODatabase>(Marco.FindComponent(Conexion));
    return db ? db->DatabaseName() : QString();
}

QString TextoError(const std::exception& e)
{
    // An Exception carries its own text in Message(); other standard exceptions only offer what(),
    // read here as UTF-8.
    if (const auto* ex = dynamic_cast<const Exception*>(&e))
        return ex->Message();
    return QString::fromUtf8(e.what());
}

// The engines' texts for a table that is not there.
bool TablaInexistente(const QString& Texto)
{
    return Texto.contains(QLatin1String("Table does not exist")) ||
        (Texto.contains(QLatin1String("El nombre de objeto")) && Texto.contains(QStringLiteral("no es válido"))) ||
        EsErrorTablaInexistente(Texto);
}

// The owned components of one type, taken before any of them can change the list.
template <class T> std::vector<T*> Propios(TComponent* Sender)
{
    // Opening, closing or refreshing may run code that adds or removes components, so callers loop
    // over this copy instead of the live list.
    std::vector<T*> lista;
    for (int i = 0; i < Sender->ComponentCount(); ++i)
        if (auto* c = dynamic_cast<T*>(Sender->Components(i)))
            lista.push_back(c);
    return lista;
}

} // namespace

// Points each named table at its database and opens it. A table reported missing is created and
// opened again; another failure is shown, recorded and queued for rebuilding, and the loop goes
// on. An abort, or a failed open after creation, leaves the method at once.
void TfGENEINIC::AbrirTablasForm(TComponent* Sender)
{
    if (!Sender)
        return;
    ConfigurarForm(Sender, QString());
    CursorEspera espera;
    auto* form = dynamic_cast<TForm*>(Sender);
    const TComponent* principal = Application()->MainForm();
    const bool menuGeneral = principal && principal->Name() == QLatin1String("fGENEMENU");

    for (TKVOTable* tabla : Propios<TKVOTable>(Sender)) {
        if (tabla->TableName().isEmpty())
            continue;
        // A company's general parameters need a company, and the general
        // menu works without any.
        if (tabla->TableName().contains(QLatin1String("PARAGENE")) && (CodigoEmpresaActual == 0 || menuGeneral))
            continue;

        // A table may arrive already open; it is closed first because its database name is about
        // to change.
        tabla->Close();
        // The structure files name general tables without their schema too.
        const bool general = EsTablaBaseDatosGeneral(tabla->TableName()) || EsTablaGeneral(tabla->TableName());
        tabla->SetDatabaseName(NombreBaseDatos(*this, general
                                                          ? QStringLiteral("DatabaseGeneral")
                                                          : QStringLiteral("Database")));
        QString texto;
        try {
            tabla->Open();
            continue;
        } catch (const EAbort&) {
            // This handler has to stay ahead of the general one, which would otherwise take an
            // abort for an opening error and carry on with the next table.
            throw;
        } catch (const std::exception& e) {
            // The text is kept outside the handler because the exception object is gone by the
            // time the messages below are built.
            texto = TextoError(e);
        }

        // Built before the creation attempt, so the incident tells the error of the first open.
        const QString descripcion = texto + QStringLiteral("\r\nTabla: ") + tabla->TableName() + u'(' +
            tabla->Name() + u')' + QStringLiteral(" DataBase: ") + tabla->DatabaseName();
        if (TablaInexistente(texto)) {
            tabla->Close();
            bool creada = false;
            try {
                // False and an exception end alike: creada stays false and the incident is
                // recorded.
                creada = CreacionTablaOK(tabla);
            } catch (const std::exception&) {
                // already told by the creation; the incident below records it
            }
            if (creada) {
                tabla->Open(); // a second failure is the caller's
                continue;
            }
            TModuloDatos::GeneracionIncidenciaAplicacion(
                descripcion,
                QStringLiteral("Al crear la tabla entrando en ") + Name() + QStringLiteral(" (AbrirTablasForm)"),
                Sender->AsQObject());
            // Sender may be another kind of component; form is then null and only the incident
            // remains.
            if (form)
                form->close();
            continue;
        }
        ShowMessage(QStringLiteral("TRADUCIR: ") + texto + QStringLiteral(" Tabla: ") + tabla->TableName() + u'(' +
                    tabla->Name() + u')' + QStringLiteral(" DataBase: ") + tabla->DatabaseName());
        TModuloDatos::GeneracionIncidenciaAplicacion(
            descripcion, QStringLiteral("Al entrar en ") + Name() + QStringLiteral(" (AbrirTablasForm)"),
            Sender->AsQObject());
        // A new Exception is made from the saved text, since the original ended with its handler.
        RegistrarTablaPendienteDeReconstruir(tabla, Exception(texto), Sender->AsQObject());
    }

    SetInternacionalizacion(Sender, QString());
    for (TKVODBGrid* grid : Propios<TKVODBGrid>(Sender))
        TModuloDatos::AjustarUltimaColumna(grid, QString());
}

// Tables are closed and reopened at their position. For other datasets Modo decides:
// "Apertura/Cierre" fetches the whole set again, and another value, the empty one included, only
// moves off the current record and back.
void TfGENEINIC::RefrescarTablasForm(TComponent* Sender, const QString& Modo)
{
    if (!Sender)
        return;
    CursorEspera espera;
    for (TDataSet* ds : Propios<TDataSet>(Sender)) {
        // Closed datasets stay closed, and one in edit or insert is left alone, since moving or
        // closing it would disturb the unsaved record.
        if (ds->State() != dsBrowse)
            continue;
        if (auto* tabla = dynamic_cast<TKVOTable*>(ds)) {
            // The position must be read before Close(). This branch catches nothing, so a failed
            // reopen reaches the caller, unlike the branches below.
            const Variant posicion = TModuloDatos::GetPosicion(tabla);
            tabla->Close();
            tabla->Open();
            TModuloDatos::GotoPosicion(tabla, posicion);
        } else if (Modo != QLatin1String("Apertura/Cierre")) {
            // Stepping away and back makes the dataset fetch the record again.
            const TBookmark marca = ds->GetBookmark();
            try {
                // On the last of 10 records Next() stays at 10 and Prior() goes to 9, hence the
                // bookmark to come back.
                ds->Next();
                ds->Prior();
            } catch (const std::exception&) {
            }
            // A separate try, so that the return is attempted even when the stepping failed.
            try {
                ds->GotoBookmark(marca);
            } catch (const std::exception&) {
            }
            ds->FreeBookmark(marca);
        } else {
            try {
                if (auto* ado = dynamic_cast<TADOQuery*>(ds)) {
                    const TBookmark marca = ado->GetBookmark();
                    ado->Requery();
                    ado->GotoBookmark(marca);
                    ado->FreeBookmark(marca);
                } else {
                    // Datasets other than ADO queries are closed and opened without restoring
                    // their position.
                    ds->SetActive(false);
                    ds->SetActive(true);
                }
            } catch (const std::exception&) {
            }
        }
    }
}

void TfGENEINIC::RefrescarTablasAplicacion()
{
    TComponent* app = Application();
    // The count is read again at each step because a refresh may destroy components: with i at 4
    // and only three left, 4 and 3 are skipped and the loop resumes at 2.
    for (int i = app->ComponentCount() - 1; i >= 0; --i) {
        if (i >= app->ComponentCount())
            continue;
        if (auto* form = dynamic_cast<TForm*>(app->Components(i)))
            RefrescarTablasForm(form, QString());
    }
}

// Finds the form class tied to the field's table and name, reuses or creates that form, checks the
// user's access and looks the value up in its Table1. True means the record was found and the form
// is showing.
bool TfGENEINIC::IrARegistroRelacionado(TField* Field, TForm* Formulario)
{
    const QString sinAcceso = QStringLiteral("No hay acceso al registro solicitado desde este contexto");
    if (!Field || !Field->DataSet())
        return false;
    TDataSet* ds = Field->DataSet();
    // Stays empty for a dataset that is neither a TKVOTable nor an ADO query, so only a "*." entry
    // can realistically match its fields.
    QString tabla;
    if (auto* kvo = dynamic_cast<TKVOTable*>(ds)) {
        tabla = kvo->TableName().toUpper();
        // "dbo.Clientes" becomes "CLIENTES", the form in which the references are looked up.
        const int i = tabla.indexOf(QLatin1String("DBO."));
        if (i >= 0)
            tabla.remove(i, 4);
    } else if (auto* query = dynamic_cast<TADOQuery*>(ds)) {
        tabla = TModuloDatos::GetMainSQLTable(query->SQL().Text()).toUpper();
    }
    // The entry for this table wins over the "*." entry for the field name in all tables. "NIL"
    // marks a field without a related form and also keeps the general entry from applying.
    QString valor = ListaReferenciasForaneas.Values(tabla + u'.' + Field->FieldName());
    if (valor == QLatin1String("NIL"))
        valor.clear();
    else if (valor.isEmpty())
        valor = ListaReferenciasForaneas.Values(QStringLiteral("*.") + Field->FieldName());
    // "TfFICHA:EMPRESA" gives class TfFICHA and second key EMPRESA; without a colon the search
    // uses a single value.
    const QString clase = valor.section(u':', 0, 0);
    const QString segundaClave = valor.contains(u':') ? valor.section(u':', 1) : QString();
    if (clase.isEmpty()) {
        MensajeInformacion(sinAcceso);
        return false;
    }

    TComponent* app = Application();
    TForm* relacionado = nullptr;
    for (int i = 0; i < app->ComponentCount() && !relacionado; ++i) {
        TComponent* c = app->Components(i);
        if (c->AsQObject()->metaObject()->className() == clase.toLatin1())
            relacionado = dynamic_cast<TForm*>(c);
    }
    if (!relacionado) {
        try {
            // A component that is not a TForm gives null here, and so ends in the same message as
            // a class that cannot be created.
            relacionado = dynamic_cast<TForm*>(CreateByName(clase, app));
        } catch (const std::exception&) {
            relacionado = nullptr;
        }
    }
    if (!relacionado) {
        MensajeInformacion(sinAcceso);
        return false;
    }
    // Access is looked up by the form's caption, so the form has to exist before the check. A
    // refusal returns false without a message of its own.
    if (!ModuloDatos ||
        ModuloDatos->TipoAccesoPrograma(CodigoUsuarioActual, relacionado->Caption(), QString()) ==
            QLatin1String("Ninguno"))
        return false;

    relacionado->show();
    // The target form must own a TKVOTable with exactly this name to be reachable.
    auto* tabla1 = ComponentCast<TKVOTable>(relacionado->FindComponent(QStringLiteral("Table1")));
    if (!tabla1) {
        relacionado->close();
        return false;
    }
    bool encontrado = false;
    if (!segundaClave.isEmpty()) {
        TField* segundo = ds->FindField(segundaClave);
        if (!segundo) {
            relacionado->close();
            return false;
        }
        // The second key comes from the same source record and goes first, as FindKey matches
        // values to the index fields in order: EMPRESA 3 and code 250 are searched as {3, 250}.
        encontrado = tabla1->FindKey({Variant(segundo->AsString()), Variant(Field->AsString())});
    } else {
        encontrado = tabla1->FindKey({Variant(Field->AsString())});
    }
    if (!encontrado) {
        MensajeInformacion(QStringLiteral("El registro solicitado no existe"));
        relacionado->close();
        return false;
    }
    Q_UNUSED(Formulario);
    return true;
}
