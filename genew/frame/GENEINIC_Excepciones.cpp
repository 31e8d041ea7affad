/*
 * Turns the texts of database and class library exceptions into Spanish messages and acts on how
 * serious they are. An ordered chain of text rules yields a message, a class and a rebuild flag,
 * and the handler branches on the class. A warning is shown and work goes on; an ignored text just
 * resets the cursor; an error is shown, tables are closed and transactions undone, the incident is
 * recorded and the application is asked to end. Whether a rule stands among the warnings or the
 * errors thus decides if the program survives that exception.
 */
#include "genew/frame/GENEINIC.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "platform/component/TApplication.h"
#include "platform/db/TADOConnection.h"
#include "platform/db/TDataSet.h"
#include "platform/ui/ApplicationTerminate.h"
#include "platform/ui/TScreen.h"

#include <QtDebug>
#include <unordered_set>

namespace {

const QString Advertencia = QStringLiteral("Advertencia");
const QString Error = QStringLiteral("Error");
// Serves both as the class and as the message of an ignored text.
const QString Ignorar = QStringLiteral("IGNORAR");

// The no-drop cursor of the screen while an error's message is up.
constexpr auto crNoDrop = static_cast<TCursor>(-13);

// The caller must have found the phrase already, since its position is used unchecked. "Field 'X'
// must have a value" loses its first 6 characters and the 17 of the phrase from position 10 on,
// which leaves 'X' and the blank behind it.
QString SinCampoObligatorio(const QString& texto)
{
    // "Field 'X' must have a value": the text without "Field " and without
    // the phrase, wherever it is.
    static const QString frase = QStringLiteral("must have a value");
    const qsizetype p = texto.indexOf(frase);
    QString resto;
    for (qsizetype i = 0; i < texto.size(); ++i)
        if (i >= 6 && (i < p || i >= p + frase.size()))
            resto += texto[i];
    return resto;
}

// "Token not found. Token: FROM. Line Number: 3" becomes "¡La sentencia utilizada es incorrecta!
// Palabra: FROM en la línea número: 3". A piece that does not occur is left as it was.
QString SentenciaIncorrecta(const QString& texto, const QString& prefijo)
{
    return QString(texto)
        .replace(prefijo, QStringLiteral("¡La sentencia utilizada es incorrecta! Palabra: "))
        .replace(QStringLiteral(". Line Number: "), QStringLiteral(" en la línea número: "));
}

// Every component of the tree under each root, each once.
std::vector<TComponent*> ComponentesDe(std::initializer_list<TComponent*> raices)
{
    std::vector<TComponent*> todos;
    std::unordered_set<TComponent*> vistos;
    std::vector<TComponent*> pendientes(raices);
    while (!pendientes.empty()) {
        TComponent* c = pendientes.back();
        pendientes.pop_back();
        // Checking on removal covers both a null root and a component reached twice, such as a
        // root that another root also owns.
        if (!c || !vistos.insert(c).second)
            continue;
        todos.push_back(c);
        for (int i = 0; i < c->ComponentCount(); ++i)
            pendientes.push_back(c->Components(i));
    }
    return todos;
}

} // namespace

// The rules run in sequence and do not exclude each other, so their order matters: warnings, then
// errors, then the texts to ignore, then a default. The class is fixed after each group, while the
// message can still be replaced by a later one.
TTraduccionExcepcion TfGENEINIC::TraducirExcepcion(const QString& Texto)
{
    const auto igual = [&Texto](const char* s) { return Texto == QLatin1String(s); };
    const auto contiene = [&Texto](const char* s) { return Texto.contains(QLatin1String(s)); };
    // Both sides are put in capitals, so these rules match in any case; the ones using igual and
    // contiene are case-sensitive.
    const QString mayusculas = Texto.toUpper();
    const auto contieneMayusculas = [&mayusculas](const char* s) {
        return mayusculas.contains(QString::fromLatin1(s).toUpper());
    };
    TTraduccionExcepcion t;
    QString& M = t.Mensaje;

    // Warnings; a later rule that matches replaces the text of an earlier one.
    if (igual("Unable to insert a line"))
        M = QStringLiteral("¡La cantidad de información es excesiva! Seleccione menos datos o segrégelos en varios "
                           "bloques diferentes.");
    if (igual("Record already locked by this session"))
        M = QStringLiteral("¡El registro esta bloqueado en esta sesion!");
    if (igual("Dataset not in edit or insert mode"))
        M = QStringLiteral("¡Debe estar en modo edición!");
    if (igual("Cannot perform this operation on an empty dataset"))
        M = QStringLiteral("¡Es imposible realizar esta operación! La Tabla está vacía.");
    if (igual("Type mismatch in expression"))
        M = QStringLiteral("¡La sentencia tiene un error de sintaxis!");
    if (igual("No SQL statement available"))
        M = QStringLiteral("¡No hay ninguna sentencia SQL disponible!");
    if (contiene("Cannot modify a read-only dataset") || contiene("Table is read only"))
        M = QStringLiteral("¡Ud. no tiene autorización para realizar modificaciones!");
    if (contieneMayusculas("PRIMARY KEY") || contiene("Key violation"))
        M = QStringLiteral("¡Ya existe el registro!");
    if (contieneMayusculas("Record/Key Deleted"))
        M = QStringLiteral("¡Este registro ya no está disponible en la vista actual! Para ver la nueva situación "
                           "vuelva a seleccionar o filtrar los datos que desee.");
    if (contiene("Record locked by another user"))
        M = QStringLiteral("¡El registro esta siendo bloqueado por otro usuario!");
    if (contiene("already has an active transaction"))
        M = QStringLiteral("¡Hay una transaccion activa en la Base de Datos!");
    if (contiene("A deadlock was detected"))
        M = QStringLiteral("¡El registro ha sido modificado por otro usuario! Debe cancelar la edición, salir e "
                           "intentarlo de nuevo.");
    // Being a partial match, it also takes "is not a valid date and time", hence the mention of
    // the hour in the message.
    if (contiene("is not a valid date"))
        M = QStringLiteral("¡La fecha (u hora) introducida no es válida! Repita por favor.");
    if (contiene("is not a valid time"))
        M = QStringLiteral("¡La hora introducida no es válida! Repita por favor.");
    // Three separate tests, because "is not a valid integer value" does not contain "is not a
    // valid value".
    if (contiene("is not a valid value") || contiene("is not a valid integer value") ||
        contiene("is not a valid floating point value"))
        M = QStringLiteral("¡El dato introducido no es válido! Repita por favor.");
    if (contiene("No index currently active"))
        M = QStringLiteral("¡La tabla no está disponible. Cierre la ventana e inténtelo de nuevo.");
    // The field's name stands between the two fragments, so they are looked for separately.
    if (contiene("Field") && contiene("must have a value"))
        M = QStringLiteral("¡Debe introducir un valor en el campo ") + SinCampoObligatorio(Texto) + u'!';
    if (contiene("Invalid use of keyword"))
        M = SentenciaIncorrecta(Texto, QStringLiteral("Invalid use of keyword. Token: "));
    if (contiene("Token not found"))
        M = SentenciaIncorrecta(Texto, QStringLiteral("Token not found. Token: "));
    // From here on the text is a warning for good unless the ignore rules take it; an error rule
    // can change its message but not its class.
    if (!M.isEmpty())
        t.Clase = Advertencia;

    // Errors; a text already classed as a warning stays one.
    if (contiene("Cannot lock network file"))
        M = QStringLiteral("¡Es imposible iniciar la aplicación en este momento! Inténtelo de nuevo.");
    if (igual("Cannot perform this operation on a closed dataset"))
        M = QStringLiteral("¡Es imposible realizar esta operación! La Tabla está cerrada.");
    if (contiene("Table does not exist"))
        M = QStringLiteral("¡La tabla no existe¡ Compruebe la Base de Datos por favor.");
    if (contiene("Path not found"))
        M = QStringLiteral("¡La dirección (path) de la Base de Datos es incorrecta!");
    if (contiene("Field") && contiene("is not of the expected type"))
        M = QStringLiteral("TRADUCIR: ") + Texto;
    if (contiene("At beginning of table"))
        M = QStringLiteral("Al principio de la tabla.");
    if (contiene("Some internal limit"))
        M = QStringLiteral("¡Se ha producido un error de límite interno! Cierre alguna aplicación e inténtelo de "
                           "nuevo.");
    if (contiene("Access violation"))
        M = QStringLiteral("¡Se ha producido un error indeterminado en el sistema! En estas condiciones es "
                           "recomendable reiniciar la computadora.");
    if (contiene("Index is out of date")) {
        M = QStringLiteral("TRADUCIR: ") + Texto;
        t.Reconstruir = true;
    }
    // The same text has already matched the warning rule for this phrase. The message is replaced
    // and a rebuild is flagged, but the class stays Advertencia, so the application is not ended.
    if (igual("No index currently active")) {
        M = QStringLiteral("No hay un índice activo en la tabla");
        t.Reconstruir = true;
    }
    if (!M.isEmpty() && t.Clase.isEmpty())
        t.Clase = Error;

    // Noise of the class library that the user never needs to see.
    if (igual("Cannot focus a disabled or invisible window") || igual("Error creating cursor handle") ||
        contiene("Table is busy") || contiene("Cursor unknown") || contiene("'0.0' is not a valid")) {
        // Placed after both groups so that it overrides them: "'0.0' is not a valid floating point
        // value" has been classed as a warning by now and is silenced here.
        M = Ignorar;
        t.Clase = Ignorar;
    }

    // A text that no rule knows is shown untranslated and as a warning, so an unforeseen exception
    // does not end the application.
    if (M.isEmpty()) {
        M = Texto;
        t.Clase = Advertencia;
    }
    return t;
}

void TfGENEINIC::GestionExcepciones(QObject* Sender, const Exception& E)
{
    const QString& texto = E.Message();
    // Handled ahead of the translation and left at once: no incident is recorded and the
    // application goes on. If the sender is a TKVODBGrid whose owner is a form, that form is
    // closed.
    if (texto.contains(QLatin1String("Invalid BLOB handle in record buffer"))) {
        ShowMessage(QStringLiteral("¡El número de campos Memo que se intenta manejar es excesivo!. Acote la consulta."));
        TComponent* componente = Sender ? ComponentOf(Sender) : nullptr;
        if (componente && componente->ClassName() == QLatin1String("TKVODBGrid"))
            if (auto* formulario = dynamic_cast<TForm*>(componente->Owner()))
                formulario->close();
        return;
    }

    const TTraduccionExcepcion t = TraducirExcepcion(texto);
    const bool esError = t.Clase == Error;
    if (t.Clase == Ignorar) {
        // Nothing is shown; the cursor is put back in case the interrupted operation had changed
        // it.
        Screen()->SetCursor(crDefault);
    } else if (esError) {
        Screen()->SetCursor(crNoDrop);
        MensajeError(t.Mensaje);
        // There is no way back to the form that failed: its work is left as
        // the database last saw it before anything else runs.
        CerrarTablasYTransacciones();
    } else {
        MensajeAviso(t.Mensaje);
    }

    if (t.Reconstruir)
        RegistrarTablaPendienteDeReconstruir(nullptr, E, Sender);
    // Errors are recorded at any capture level, warnings and ignored texts only at "Maximo". The
    // original text is recorded, not the translation.
    if (esError || NivelCapturaIncidencias == QLatin1String("Maximo"))
        TModuloDatos::GeneracionIncidenciaAplicacion(texto, QString(), Sender);
    // The message service asks for the end once its box is shown; silent and
    // list modes show none, and asking twice is harmless.
    if (esError)
        ApplicationTerminate();
}

void TfGENEINIC::CerrarTablasYTransacciones()
{
    // The module and this object are given as roots too, so they are covered even if the
    // application does not own them; ComponentesDe drops the repeats. The list is complete before
    // the first table is closed.
    const std::vector<TComponent*> componentes = ComponentesDe({Application(), this, ModuloDatos});
    // Tables first, so that nothing half edited is posted later by a form
    // that closes on the way out.
    for (TComponent* c : componentes)
        if (auto* tabla = ComponentCast<TDataSet>(c); tabla && tabla->Active()) {
            // Each table has its own try, so one that fails to close is logged and the rest are
            // still closed.
            try {
                tabla->Close();
            } catch (const std::exception& e) {
                qWarning().noquote() << "No se pudo cerrar" << c->Name() << ':' << e.what();
            }
        }
    for (TComponent* c : componentes)
        if (auto* conexion = ComponentCast<TADOConnection>(c)) {
            // The try surrounds the whole loop: a rollback that throws ends the attempts on this
            // connection, and the next one is still handled.
            try {
                // Nested levels are all undone; a session that will not leave
                // its transaction must not hold the way out.
                for (int i = 0; i < 100 && conexion->InTransaction(); ++i)
                    conexion->RollbackTrans();
            } catch (const std::exception& e) {
                qWarning().noquote() << "No se pudo deshacer la transacción de" << c->Name() << ':' << e.what();
            }
        }
}

void TfGENEINIC::RegistrarTablaPendienteDeReconstruir(TDataSet*, const Exception&, QObject*) {}
