/*
 * Answers a double click on an edit by searching the table associated with that control and
 * writing the result into it. The association is read under a key made from the control's name;
 * when there is none, the user is asked to choose a table, take the texts table or stop being
 * asked. The search then runs with whatever table results, and its answer goes into the edit
 * directly or, for the texts table, by way of the text stored under that code.
 */
#include "genew/frame/GENEINIC.h"

#include "genew/common/RutinasBusqueda.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasNumeros.h"
#include "genew/common/RutinasPalabras.h"
#include "genew/common/RutinasSQL.h"
#include "genew/datamodule/ModuloDatos.h"
#include "platform/ui/TEdit.h"

#include <QFileInfo>

namespace {

const QString CRLF = QStringLiteral("\r\n");
// These three options are both the text shown and the value compared with the answer, so display
// and comparison must keep sharing the constant.
const QString OpcionLocalizar = QStringLiteral("Localizar una tabla adecuada ahora");
const QString OpcionTextos = QStringLiteral("Asociar permanentemente la tabla de Textos");
const QString OpcionNinguna = QStringLiteral("No preguntar nunca más para este control");
const QString TablaTextos = QStringLiteral("TEXTO");
// Stored in place of a table name; when read back it is not empty, so the question is skipped, and
// the search is skipped too.
const QString TablaNinguna = QStringLiteral("Ninguna");

// Operator fields mean a different thing in each program, so their table
// is kept per program: "<PROGRAM>.<control>".
QString ClaveControl(const QString& Nombre)
{
    // The match ignores case, but the name enters the key as it is written.
    if (!Nombre.toUpper().contains(QLatin1String("OPERARIO")))
        return Nombre;
    QString programa = QFileInfo(TModuloDatos::EjecutablePrograma()).fileName().toUpper();
    // Cut at the first dot: for ventas.exe and a control EditOperario the key is
    // "VENTAS.EditOperario". A file name without a dot is used whole.
    const int punto = programa.indexOf(u'.');
    if (punto >= 0)
        programa.truncate(punto);
    return programa + u'.' + Nombre;
}

} // namespace

void TfGENEINIC::OnDblClick(TComponent* Sender)
{
    auto* edit = dynamic_cast<TEdit*>(Sender);
    if (!edit)
        return;
    const QString nombre = edit->Name();
    const QString clave = ClaveControl(nombre);
    QString tabla = TModuloDatos::GetTablaBusqueda(clave);

    if (tabla.isEmpty()) {
        const QString nombreControl = u'\'' + SepararPalabras(nombre) + u'\'';
        const QString eleccion = SeleccionOpciones(
            QStringLiteral("Titulo=Seleccione una opción") + CRLF + QStringLiteral("Formato=0,0,300,0") + CRLF +
                QStringLiteral("Descripcion=Actualmente no existe una tabla de búsqueda asociada al control ") +
                nombreControl + QStringLiteral(". ") +
                QStringLiteral("Escoja la opción adecuada entre las siguientes:") + CRLF + QStringLiteral("Opciones="),
            u'*' + OpcionLocalizar + CRLF + OpcionTextos + CRLF + OpcionNinguna);
        // Every association goes under the key the lookup reads, so that
        // "never ask again" also holds for operator fields.
        if (eleccion == OpcionLocalizar) {
            tabla = SeleccionOpciones(QStringLiteral("Titulo=Selección de Tabla") + CRLF +
                                          QStringLiteral("Formato=0,0,300,0") + CRLF +
                                          QStringLiteral("Opciones=Ordenada"),
                                      GetTablasFromArchivoCfg(QStringLiteral("ExcluirTablasBDGeneral")));
            if (!tabla.isEmpty()) {
                QString respuesta;
                MensajeConfirmacion(QStringLiteral("El control ") + nombreControl +
                                        QStringLiteral(" se asociará con la tabla ") + tabla +
                                        QStringLiteral(" de forma permanente. ") + QStringLiteral("¿Está conforme?"),
                                    QStringLiteral("NO"), respuesta);
                // Declining only prevents the association from being saved: tabla keeps the chosen
                // table, so this search still runs and the next double click asks again.
                if (respuesta == QLatin1String("SI"))
                    TModuloDatos::SetTablaBusqueda(clave, tabla);
            }
        } else if (eleccion == OpcionTextos) {
            tabla = TablaTextos;
            TModuloDatos::SetTablaBusqueda(clave, tabla);
        } else if (eleccion == OpcionNinguna) {
            tabla = TablaNinguna;
            TModuloDatos::SetTablaBusqueda(clave, tabla);
        }
    }
    // Still empty when the user left either selection without choosing.
    if (tabla.isEmpty() || tabla.compare(TablaNinguna, Qt::CaseInsensitive) == 0)
        return;

    Variant valores;
    BuscarDatos(tabla, 0, QString(), valores);
    const QString respuesta = VariantATexto(valores);
    // Without an answer from the search, the edit keeps its current text.
    if (respuesta.isEmpty())
        return;
    if (tabla.compare(TablaTextos, Qt::CaseInsensitive) != 0) {
        edit->SetText(respuesta);
        return;
    }
    // Here the answer is a code, not the text itself: the edit receives the Texto column of the
    // row with that Codigo.
    const QString texto = TModuloDatos::EjecutarSentenciaSQL(
        QStringLiteral("SELECT Texto FROM TEXTO WHERE Codigo = ") + EntrecomillarSQL(respuesta),
        QStringLiteral("Database"), QString());
    // A failed read has been told; its error text is no text for the edit.
    if (!texto.startsWith(QLatin1String("Error. ")))
        edit->SetText(texto);
}
