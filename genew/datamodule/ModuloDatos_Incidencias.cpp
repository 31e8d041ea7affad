// Incidents of the application: one INCAPLIC row of the general database per
// error the frame records, and the optional notice to the technical service.
#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasOpciones.h"
#include "genew/common/RutinasSistema.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos_Ayudas.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumConv.h"
#include "platform/ui/TForm.h"

#include <QFileInfo>
#include <QMdiSubWindow>
#include <QUrl>
#include <QWidget>
#include <cmath>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The control that holds the widget, as a component: none for a window
// (a form's Parent is nil) or an MDI child (its frame is no control).
const TComponent* ControlPadre(const QWidget* Control)
{
    if (Control->isWindow())
        return nullptr;
    // Climbs to the nearest ancestor that has a component and skips plain widgets on the way. The
    // window test comes last in each round, so a window that is itself a component is still
    // returned, while one without a component ends the search.
    for (QWidget* padre = Control->parentWidget(); padre; padre = padre->parentWidget()) {
        if (qobject_cast<QMdiSubWindow*>(padre))
            return nullptr;
        if (const TComponent* componente = ComponentOf(padre))
            return componente;
        if (padre->isWindow())
            return nullptr;
    }
    return nullptr;
}

// The caller's text and a line for each of sender, parent and owner that exists.
QString DescripcionConObjetos(const QString& Descripcion, QObject* Sender)
{
    QString texto = Descripcion;
    const TComponent* emisor = Sender ? ComponentOf(Sender) : nullptr;
    // Without a sender, or with one that has no component, the caller's text goes back unchanged.
    if (!emisor)
        return texto;
    texto += CRLF + QStringLiteral("Sender: ") + emisor->Name() + QStringLiteral(" = ") + emisor->ClassName();
    if (const auto* control = qobject_cast<const QWidget*>(Sender))
        if (const TComponent* padre = ControlPadre(control))
            texto += CRLF + QStringLiteral("Parent: ") + padre->Name() + QStringLiteral(" = ") + padre->ClassName();
    if (const TComponent* propietario = emisor->Owner())
        texto += CRLF + QStringLiteral("Owner: ") + propietario->Name();
    return texto;
}

QString NombreEjecutable()
{
    return QFileInfo(TModuloDatos::EjecutablePrograma()).fileName();
}

// Text columns keep at most their width, as a string field does on
// assignment; the server would refuse the whole row otherwise.
void AsignarTexto(TKVOTable* Tabla, const char* Columna, const QString& Valor, int Ancho)
{
    // With a width of 30, a text of 34 characters loses its last 4; a shorter one is stored whole.
    Tabla->FieldByName(QString::fromLatin1(Columna))->SetAsString(Valor.left(Ancho));
}

QString Codificar(const QString& Valor)
{
    // Keeps a value from being read as part of the query: "A&B" becomes "A%26B". The encoded bytes
    // are plain ASCII, so the Latin-1 conversion loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(Valor));
}

// Asks (or not, by the setting) and hands the request to the service; its
// answer, if any, is shown unless the setting asks for silence.
void NotificarServicioTecnico(TKVOTable* Incidencia)
{
    const bool silencio = EnviarIncidenciasAKVO == QLatin1String("Silencio");
    const QString pregunta = QStringLiteral("¿Desea notificar de esta acción o incidencia al Servicio Técnico de KVO?");
    // "Silencio" sends without asking, "SI" sends only after the user agrees, and any other
    // setting sends nothing. The question appears only in the "SI" case, because the conditions
    // are evaluated from left to right.
    const bool enviar =
        silencio || (EnviarIncidenciasAKVO == QLatin1String("SI") && moduloDatos::Confirmado(pregunta));
    if (!enviar || !fGENEINIC)
        return;
    const QString respuesta =
        fGENEINIC->ObtenerRespuestaWebKVO(TModuloDatos::PeticionNotificacionIncidencia(Incidencia));
    if (!respuesta.isEmpty() && !silencio)
        MensajeInformacion(respuesta);
}

} // namespace

// Appends a row, fills it, posts it and only then offers the notice. A standard exception on the
// way to the post ends in a warning to the user and not in the caller, which may itself be
// handling an error.
void TModuloDatos::GeneracionIncidenciaAplicacion(const QString& Descripcion, const QString& Condiciones,
                                                  QObject* Sender)
{
    if (NivelCapturaIncidencias == QLatin1String("Ninguno"))
        return;
    TKVOTable* tabla = ::ModuloDatos ? ::ModuloDatos->IncAplicacion : nullptr;
    // Declared outside the try block, so it is destroyed only when the method ends, after the
    // notice has read its values from the row in tabla.
    const TCierreTabla cierre{tabla};
    bool grabada = false;
    try {
        // A missing data module takes the same path as a database failure, so the user gets the
        // same warning.
        if (!tabla)
            throw Exception(QStringLiteral("No data module"));
        tabla->Open();
        tabla->Append();
        const QString maximo = EjecutarSentenciaSQL(QStringLiteral("SELECT MAX(NumeroIncidencia) FROM INCAPLIC"),
                                                    QStringLiteral("DatabaseGeneral"), QString());
        // The next number is the highest one plus one: 41 gives 42. A result that isn't a number,
        // such as the empty text, counts as 0 and gives 1.
        tabla->FieldByName(QStringLiteral("NumeroIncidencia"))->SetAsInteger(StrToIntDef(maximo.trimmed(), 0) + 1);

        // One instant for both columns.
        const TDateTime ahora = Now();
        // A TDateTime counts days, with the time as the fraction: 45000.75 splits into the date
        // 45000 and the time 0.75, which is 18:00.
        const TDateTime hoy = std::floor(ahora);
        tabla->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(hoy);
        tabla->FieldByName(QStringLiteral("Hora"))->SetAsDateTime(ahora - hoy);
        AsignarTexto(tabla, "CodigoUsuario", CodigoUsuarioActual, 50);
        tabla->FieldByName(QStringLiteral("CodigoEmpresa"))->SetAsInteger(CodigoEmpresaActual);
        tabla->FieldByName(QStringLiteral("Descripcion"))->SetAsString(DescripcionConObjetos(Descripcion, Sender));
        tabla->FieldByName(QStringLiteral("Condiciones"))->SetAsString(Condiciones);
        tabla->FieldByName(QStringLiteral("NumeroUsuariosActivos"))->SetAsInteger(GetNumeroUsuariosActivos());
        AsignarTexto(tabla, "Aplicacion", NombreEjecutable(), 30);
        // Only a sender that is itself a form supplies a caption; for a control or no sender,
        // Programa is stored empty.
        const auto* formulario = qobject_cast<const TForm*>(Sender);
        AsignarTexto(tabla, "Programa", formulario ? formulario->Caption() : QString(), 100);
        AsignarTexto(tabla, "SistemaOperativo",
                     LeerValorTexto(QStringLiteral("Plataforma"), DescripcionSistemaOperativo()), 20);
        tabla->Post();
        // Set only after Post has returned, so a row that was refused is never notified.
        grabada = true;
    } catch (const std::exception&) {
        // Drops the half-filled row so that the table doesn't stay in insert or edit state. Cancel
        // may throw too; the inner catch makes sure the warning below still appears.
        try {
            if (tabla && (tabla->State() == dsInsert || tabla->State() == dsEdit))
                tabla->Cancel();
        } catch (...) {
        }
        MensajeAviso(QStringLiteral("¡Imposible grabar la incidencia de la aplicación!"));
    }
    // Outside the try block, because the row is already stored: an exception from the notice must
    // not be reported as a failure to record.
    if (grabada)
        NotificarServicioTecnico(tabla);
}

// Builds only the path and query, from the dataset's current row and two program globals; sending
// is left to the caller.
QString TModuloDatos::PeticionNotificacionIncidencia(TDataSet* Incidencia)
{
    const auto valor = [Incidencia](const char* columna) {
        return Incidencia->FieldByName(QString::fromLatin1(columna))->AsString();
    };
    const auto fecha = [Incidencia](const char* columna) {
        return Incidencia->FieldByName(QString::fromLatin1(columna))->AsDateTime();
    };
    // In this format "nn" means minutes. Date and time are formatted one by one because the row
    // keeps them in two columns.
    QString peticion = QStringLiteral("/RegistrarIncidenciaUsuario?Fecha=") + Codificar(DateToStr(fecha("Fecha"))) +
        QStringLiteral("&Hora=") + Codificar(FormatDateTime(QStringLiteral("hh:nn:ss"), fecha("Hora"))) +
        QStringLiteral("&VersionAplicacion=") + Codificar(EtiquetaVersion) + QStringLiteral("&TipoBaseDatos=") +
        Codificar(TipoBaseDatos);
    // Each name serves both as the column to read and as the parameter to send, so renaming one
    // here changes both.
    for (const char* columna : {"CodigoUsuario", "CodigoEmpresa", "Aplicacion", "Programa", "SistemaOperativo",
                                "NumeroUsuariosActivos", "Descripcion", "Condiciones"})
        peticion += u'&' + QString::fromLatin1(columna) + u'=' + Codificar(valor(columna));
    return peticion;
}
