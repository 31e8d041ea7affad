/*
 * Reads and writes the registry, recognises database errors, reaches component properties and
 * methods by name, runs programs and command files, and converts texts, colours and lists. The
 * functions are free and keep no changing state of their own; they lean on shared variables such
 * as the silent mode, the message text gathered under it and the user's list of hidden fields.
 * Many failures end as an empty or neutral result, some with a message, while ColorDeTexto raises
 * on a bad colour. Single programs and the lines of a command file go through the same launch
 * routine, one after another.
 */
#include "genew/frame/GENEINIC_Rutinas.h"

#include "genew/common/RutinasArchivos.h"
#include "genew/common/RutinasColores.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasOpciones.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/Published.h"
#include "platform/component/TApplication.h"
#include "platform/component/TComponent.h"
#include "platform/os/Dialogos.h"
#include "platform/os/Procesos.h"
#include "platform/os/TRegistro.h"
#include "platform/rtl/AnsiStrings.h"
#include "platform/rtl/NumConv.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TForm.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPageLayout>
#include <QPoint>
#include <QPrinter>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The frame's plain message (silent mode included), also before the frame exists.
void MensajeSimple(const QString& Texto)
{
    // The order matters: an existing frame handles the message itself. Without one, silent mode
    // adds the text to MensajeProceso on a new line and opens no dialog.
    if (fGENEINIC) {
        fGENEINIC->ShowMessage(Texto);
        return;
    }
    if (GradoSilencioProceso == QLatin1String("Silencioso")) {
        MensajeProceso += CRLF + Texto;
        return;
    }
    Dialogos().MostrarMensaje(Texto);
}

// Letters a to z only; accented letters stay as they are.
QString MayusculasASCII(QString texto)
{
    for (QChar& c : texto)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return texto;
}

// Gives an invalid QMetaProperty for a null component, an empty name or an unknown property, so
// callers need just one isValid test. Property names are case-sensitive.
QMetaProperty Propiedad(const TComponent* Componente, const QString& Nombre)
{
    if (!Componente || !Componente->AsQObject() || Nombre.isEmpty())
        return {};
    const QMetaObject* meta = Componente->AsQObject()->metaObject();
    const int indice = meta->indexOfProperty(Nombre.toUtf8().constData());
    return indice < 0 ? QMetaProperty() : meta->property(indice);
}

// A command file's line as a command; empty for what only the command
// interpreter reads (echo switch, remarks).
QString LineaDeOrden(QString linea)
{
    // "@echo off" loses its "@", compares as "ECHO OFF" and comes back empty. A line that is kept
    // returns in its own case, because the capitals serve the comparison only.
    linea = linea.trimmed();
    if (linea.startsWith(u'@'))
        linea = linea.mid(1).trimmed();
    const QString mayusculas = MayusculasASCII(linea);
    if (mayusculas == QLatin1String("ECHO OFF") || mayusculas == QLatin1String("ECHO ON")
        || mayusculas == QLatin1String("REM") || mayusculas.startsWith(QLatin1String("REM "))
        || linea.startsWith(QLatin1String("::")))
        return {};
    return linea;
}

bool EsArchivoOrdenes(const QString& Programa)
{
    // Goes by the extension alone, in any case; whether the file exists is checked when it is run.
    const QString extension = QFileInfo(Programa).suffix();
    return extension.compare(QLatin1String("bat"), Qt::CaseInsensitive) == 0
           || extension.compare(QLatin1String("cmd"), Qt::CaseInsensitive) == 0;
}

// The launch code of a failure; 0 once the program has ended.
int LanzarYEsperar(const QString& Programa, const QStringList& Argumentos)
{
    const int error = LanzadorProcesos().IniciarYEsperar(Programa, Argumentos);
    return error == 0 ? 0 : CodigoErrorLanzamiento(error, Programa);
}

// A command file's lines run one after another; stops at the first that
// cannot be started.
int EjecutarArchivoOrdenes(const QString& Archivo)
{
    // Checked before reading so that a missing file is reported as ENOENT, and a file that is
    // there but cannot be read as EACCES.
    if (!QFileInfo(Archivo).isFile())
        return CodigoErrorLanzamiento(ENOENT, Archivo);
    TStringList lineas;
    try {
        lineas.LoadFromFile(Archivo);
    } catch (const Exception&) {
        return CodigoErrorLanzamiento(EACCES, Archivo);
    }
    for (int i = 0; i < lineas.Count(); ++i) {
        const QString orden = LineaDeOrden(lineas[i]);
        if (orden.isEmpty())
            continue;
        // The first part is the program and the rest its arguments. A non-zero launch code leaves
        // the function, so the lines after it are not run.
        const QStringList partes = DividirLineaComandos(orden);
        if (const int codigo = LanzarYEsperar(partes.value(0), partes.mid(1)))
            return codigo;
    }
    return 0;
}

// The unprintable margin of the default printer, left and top, in its
// device units; a PDF printer has none.
QPoint DesplazamientoFisicoImpresora()
{
    // QPrinter needs a GUI application object; without one the margin counts as zero.
    if (!qGuiApp)
        return {};
    const QPrinter impresora(QPrinter::HighResolution);
    QPageLayout pagina = impresora.pageLayout();
    // The units must be set before the margins are read, as the result comes in the layout's
    // units. A point is 1/72 inch, so a margin of 12 points at 600 dots per inch gives 12 * 600 /
    // 72 = 100 device units.
    pagina.setUnits(QPageLayout::Point);
    const QMarginsF margenes = pagina.minimumMargins();
    const double puntosADispositivo = impresora.resolution() / 72.0;
    return {qRound(margenes.left() * puntosADispositivo), qRound(margenes.top() * puntosADispositivo)};
}

} // namespace

// ---- Registry ----

QString LeerValorRegistro(const QString& Opciones)
{
    // The options are "Name=value" lines in one text. An unknown root, an unknown type and a
    // failed read all give an empty text, so a caller cannot tell these from a value that is
    // empty.
    const QString raiz = LeerValorTexto(QStringLiteral("RootKey"), Opciones);
    const QString clave = LeerValorTexto(QStringLiteral("Clave"), Opciones);
    const QString nombre = LeerValorTexto(QStringLiteral("NombreValor"), Opciones);
    const QString tipo = LeerValorTexto(QStringLiteral("Tipo"), Opciones);
    if (!TRegistro::EsClaveRaiz(raiz))
        return {};
    try {
        TRegistro registro;
        const bool abierta = registro.AbrirClave(raiz, clave, false);
        // Raised from within the branches of the known types, so an unknown type ends with an
        // empty text and no message even when the key does not exist.
        auto exigirClave = [&] {
            if (!abierta)
                throw ERegistroError(QStringLiteral("No existe la clave '%1'.").arg(clave));
        };
        if (tipo == QLatin1String("dword")) {
            exigirClave();
            return QString::number(registro.LeerEntero(nombre));
        }
        if (tipo == QLatin1String("string")) {
            exigirClave();
            return registro.LeerTexto(nombre);
        }
        if (tipo == QLatin1String("binary")) {
            exigirClave();
            const QByteArray datos = registro.LeerBinario(nombre);
            // Only the first byte counts, given as a decimal number. The cast to unsigned keeps
            // 0xFF as "255" instead of "-1".
            return datos.isEmpty() ? QString() : QString::number(static_cast<quint8>(datos.at(0)));
        }
    } catch (const Exception& e) {
        // "Silenciosa" in the options holds back the message only; the result is empty either way.
        if (!LeerValorTexto(QStringLiteral("Opciones"), Opciones).contains(QLatin1String("Silenciosa")))
            MensajeSimple(nombre + QStringLiteral(" en ") + clave + QStringLiteral(",")
                          + QStringLiteral(" presenta el siguiente error: ") + e.Message());
    }
    return {};
}

QString LeerValorRegistroClave(const QString& RootKey, const QString& Clave, const QString& NombreValor,
                               const QString& Tipo)
{
    // Sends no "Opciones" line, so a failed read shows its message. Callers that want silence use
    // LeerValorRegistro directly.
    return LeerValorRegistro(QStringLiteral("RootKey=") + RootKey + CRLF + QStringLiteral("Clave=") + Clave + CRLF
                             + QStringLiteral("NombreValor=") + NombreValor + CRLF + QStringLiteral("Tipo=") + Tipo);
}

void GrabarValorRegistro(const QString& RootKey, const QString& Clave, const QString& NombreValor,
                         const QString& Valor, const QString& Tipo)
{
    // An unknown root is left without a message and without a write.
    if (!TRegistro::EsClaveRaiz(RootKey))
        return;
    TRegistro registro;
    // A second try, as the key may have been created by another program meanwhile.
    if (!registro.AbrirClave(RootKey, Clave, true) && !registro.AbrirClave(RootKey, Clave, true)) {
        MensajeSimple(QStringLiteral("Error creando la clave ") + Clave + QStringLiteral(" en el registro de Windows."));
        return;
    }
    // A text that is not a number is stored as 0. The binary form writes a single byte, the low
    // eight bits: "300" becomes 300 & 0xFF = 44. Another type writes no value, though the key has
    // been opened by then.
    if (Tipo == QLatin1String("dword"))
        registro.GrabarEntero(NombreValor, StrToIntDef(Valor, 0));
    else if (Tipo == QLatin1String("string"))
        registro.GrabarTexto(NombreValor, Valor);
    else if (Tipo == QLatin1String("binary"))
        registro.GrabarBinario(NombreValor, QByteArray(1, static_cast<char>(StrToIntDef(Valor, 0) & 0xFF)));
}

// ---- Database errors ----

bool EsErrorTablaInexistente(const QString& Texto)
{
    // Both sides are put in capitals, so case does not matter for plain letters; the "á" of the
    // Spanish message must match as written. That message is tested in two pieces because the
    // object's name stands between them.
    const QString texto = MayusculasASCII(Texto);
    auto contiene = [&texto](const QString& patron) { return texto.contains(MayusculasASCII(patron)); };
    return contiene(QStringLiteral("Table does not exist"))
           || (contiene(QStringLiteral("El nombre de objeto")) && contiene(QStringLiteral("no es válido")))
           || contiene(QStringLiteral("Table unknown")) || contiene(QStringLiteral("Invalid object name"));
}

QString SentenciaFormatoFechaSQL(const QString& Formato)
{
    // Without a day, a month and a year letter there is no order to state, and the result is
    // empty.
    const QString formato = Formato.toLower();
    if (!formato.contains(u'd') || !formato.contains(u'm') || !formato.contains(u'y'))
        return QString();
    // The letters in the order of their first appearance.
    QString orden = QStringLiteral("dmy");
    // "yyyy-mm-dd" has y at 0, m at 5 and d at 8, which gives "ymd"; "dd/mm/yyyy" gives "dmy". The
    // test above ensures that each letter has a position, so no two compare equal.
    std::sort(orden.begin(), orden.end(),
              [&formato](QChar a, QChar b) { return formato.indexOf(a) < formato.indexOf(b); });
    return QStringLiteral("SET DATEFORMAT ") + orden;
}

// ---- Properties and methods by name ----

bool ExistePropiedad(const TComponent* Componente, const QString& Nombre)
{
    return Propiedad(Componente, Nombre).isValid();
}

// A property that is missing, unreadable or fails while being read gives an empty string, not a
// null Variant.
Variant LeerPropiedad(const TComponent* Componente, const QString& Nombre)
{
    const QMetaProperty propiedad = Propiedad(Componente, Nombre);
    if (!propiedad.isValid() || !propiedad.isReadable())
        return Variant(QString());
    try {
        const QVariant valor = propiedad.read(Componente->AsQObject());
        if (!valor.isValid())
            return Variant(QString());
        // Enumerated values are returned by name, so they can be stored as text and given back to
        // GrabarPropiedad. Flags come as a comma list in place of Qt's "|"; a single value without
        // a name comes as its number.
        if (propiedad.isEnumType()) {
            const QMetaEnum enumeracion = propiedad.enumerator();
            bool ok = false;
            const int numero = valor.toInt(&ok);
            if (ok) {
                if (propiedad.isFlagType())
                    return Variant(QString::fromLatin1(enumeracion.valueToKeys(numero)).replace(u'|', u','));
                if (const char* clave = enumeracion.valueToKey(numero))
                    return Variant(QString::fromLatin1(clave));
                return Variant(numero);
            }
        }
        return Variant::FromQVariant(valor);
    } catch (...) {
        return Variant(QString());
    }
}

void GrabarPropiedad(TComponent* Componente, const QString& Nombre, const Variant& Valor)
{
    const QMetaProperty propiedad = Propiedad(Componente, Nombre);
    if (!propiedad.isValid() || !propiedad.isWritable())
        return;
    try {
        QVariant valor = Valor.ToQVariant();
        // Undoes the comma list of LeerPropiedad: "A, B" becomes "A|B", the form in which Qt reads
        // flag names. Only flag properties are treated so, since another text may hold commas and
        // spaces of its own.
        if (propiedad.isFlagType() && Valor.VarType() == TVarType::String)
            valor = Valor.AsString().remove(u' ').replace(u',', u'|');
        propiedad.write(Componente->AsQObject(), valor);
    } catch (...) {
    }
}

// Exceptions of the method reach the caller here; EjecutarMetodoConObjeto turns them into false.
void EjecutarMetodoPorNombre(TComponent* Objeto, const QString& Nombre)
{
    if (Objeto)
        CallPublishedMethod(Objeto->AsQObject(), Nombre);
}

bool EjecutarMetodoConObjeto(TComponent* Objeto, const QString& Nombre, TComponent* Argumento)
{
    if (!Objeto)
        return false;
    try {
        return CallPublishedMethod(Objeto->AsQObject(), Nombre, Argumento);
    } catch (...) {
        return false;
    }
}

bool ExisteMetodo(const TComponent* Objeto, const QString& Nombre)
{
    return Objeto && HasPublishedMethod(Objeto->AsQObject(), Nombre);
}

// Walks the components that Componente owns directly and does not go down into theirs. It only
// hides: nothing is made visible again if the list changes later. An empty list ends it at once.
void OcultarControlesNoVisiblesUsuario(TComponent* Componente)
{
    if (!Componente || ListaCamposNoVisiblesUsuario.isEmpty())
        return;
    // A component without the property gives an invalid value, which counts as not hidden, as does
    // an empty field name.
    const auto oculto = [](const QVariant& Valor) {
        return Valor.isValid() && !Valor.toString().isEmpty() &&
            TModuloDatos::EsCampoNoVisibleUsuarioActual(Valor.toString());
    };
    for (int i = 0; i < Componente->ComponentCount(); ++i) {
        TComponent* c = Componente->Components(i);
        QObject* objeto = c ? c->AsQObject() : nullptr;
        if (!objeto)
            continue;
        // The grid is tested before the general widget case because its fields belong to the
        // columns: the single columns are hidden and the grid stays.
        if (auto* grid = dynamic_cast<TDBGrid*>(c)) {
            for (int k = 0; k < grid->Columns()->Count(); ++k) {
                TColumn* columna = grid->Columns()->Items(k);
                if (TModuloDatos::EsCampoNoVisibleUsuarioActual(columna->FieldName()))
                    columna->SetVisible(false);
            }
        } else if (auto* control = qobject_cast<QWidget*>(objeto)) {
            if (oculto(objeto->property("DataField")))
                control->setVisible(false);
        } else if (c->ClassName().startsWith(QLatin1String("TQR"))) {
            // A report label that would print the field is left out of the page.
            if (oculto(objeto->property("DataField")) || oculto(objeto->property("Expression")) ||
                TModuloDatos::EsCampoNoVisibleUsuarioActual(c->Name()))
                objeto->setProperty("Enabled", false);
        }
    }
}

TForm* FormularioPropietario(const TComponent* Componente)
{
    // Starts at the owner, so a form passed in is not its own answer. The result is null when the
    // chain ends without a form.
    for (TComponent* c = Componente ? Componente->Owner() : nullptr; c; c = c->Owner())
        if (auto* formulario = dynamic_cast<TForm*>(c))
            return formulario;
    return nullptr;
}

std::unique_ptr<TForm> CrearFormularioRegistrado(const QString& Clase, bool Avisar)
{
    // The form is owned by the application as well, but the returned pointer frees it sooner. An
    // object that is not a TForm is deleted here, and the caller must be ready for null.
    TComponent* creado = CreateByName(Clase, Application());
    std::unique_ptr<TForm> form(dynamic_cast<TForm*>(creado));
    if (!form) {
        delete creado;
        if (Avisar)
            AvisarFormularioNoDisponible(Clase);
    }
    return form;
}

void AvisarFormularioNoDisponible(const QString& Clase)
{
    ::MensajeAviso(QStringLiteral("El formulario %1 no está disponible en este programa.").arg(Clase));
}

// ---- Programs and command files ----

void EjecutarProcesoYEsperar(const QString& Programa, const QString& LineaComandos)
{
    // The first part of LineaComandos is taken as the program's name even when Programa is given,
    // so it must be there: "prog a b" passes a and b. With Programa empty that first part is what
    // runs.
    const QStringList partes = DividirLineaComandos(LineaComandos);
    const QString programa = Programa.isEmpty() ? partes.value(0) : Programa;
    const int codigo = EsArchivoOrdenes(programa) ? EjecutarArchivoOrdenes(programa)
                                                  : LanzarYEsperar(programa, partes.mid(1));
    if (codigo != 0)
        Dialogos().MostrarMensaje(QStringLiteral("Error de Creación del Proceso: ") + QString::number(codigo));
}

bool CrearArchivoBat(const QString& Archivo, const QString& Texto)
{
    bool creado = false;
    try {
        TStringList lineas;
        lineas.SetText(Texto);
        lineas.SaveToFile(Archivo, TTextEncoding::Windows1252);
        // Reached only when the file has been saved. The wait below follows success and failure
        // alike.
        creado = true;
    } catch (const Exception& e) {
        Dialogos().MostrarMensaje(QStringLiteral("Error de Creación del Archivo (.bat). Motivo: ") + e.Message());
    }
    Esperar(1000);
    return creado;
}

// ---- Conversions ----

TFieldType TipoCampoDeNombre(const QString& Nombre)
{
    // Names must match in case. Two spellings have a second entry: ftAnsiString gives ftString,
    // and ftSmallInt gives the same type as ftSmallint. Other names end as ftUnknown.
    static const struct {
        const char16_t* nombre;
        TFieldType tipo;
    } kTipos[] = {
        {u"ftString", ftString},       {u"ftAnsiString", ftString},     {u"ftWideString", ftWideString},
        {u"ftSmallint", ftSmallint},   {u"ftSmallInt", ftSmallint},     {u"ftInteger", ftInteger},
        {u"ftWord", ftWord},           {u"ftBoolean", ftBoolean},       {u"ftFloat", ftFloat},
        {u"ftCurrency", ftCurrency},   {u"ftBCD", ftBCD},               {u"ftDate", ftDate},
        {u"ftTime", ftTime},           {u"ftDateTime", ftDateTime},     {u"ftBytes", ftBytes},
        {u"ftVarBytes", ftVarBytes},   {u"ftAutoInc", ftAutoInc},       {u"ftBlob", ftBlob},
        {u"ftMemo", ftMemo},           {u"ftGraphic", ftGraphic},       {u"ftFmtMemo", ftFmtMemo},
        {u"ftParadoxOle", ftParadoxOle}, {u"ftDBaseOle", ftDBaseOle}, {u"ftTypedBinary", ftTypedBinary},
    };
    for (const auto& t : kTipos)
        if (Nombre == QStringView(t.nombre))
            return t.tipo;
    return ftUnknown;
}

QString NombreColorVCL(TColor Color)
{
    // The numbers are ordered blue, green, red, so 0x0000FF is red and 0xFF0000 is blue. Only
    // exact values have a name; for the rest the result is empty.
    static const struct {
        TColor color;
        const char* nombre;
    } kColores[] = {
        {0x000000, "clBlack"},  {0x000080, "clMaroon"}, {0x0000FF, "clRed"},       {0x008000, "clGreen"},
        {0x008080, "clOlive"},  {0x00FF00, "clLime"},   {0x00FFFF, "clYellow"},    {0x800000, "clNavy"},
        {0x800080, "clPurple"}, {0x808000, "clTeal"},   {0x808080, "clDkGray"},    {0xC0C0C0, "clLtGray"},
        {0xFF0000, "clBlue"},   {0xFF00FF, "clFuchsia"}, {0xFFFF00, "clAqua"},     {0xFFFFFF, "clWhite"},
        {0xA4A0A0, "clMedGray"}, {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"}, {0xF0FBFF, "clCream"},
    };
    for (const auto& c : kColores)
        if (c.color == Color)
            return QString::fromLatin1(c.nombre);
    return {};
}

TColor ColorDeTexto(const QString& Texto)
{
    if (!Texto.startsWith(u'$'))
        return ColorDeNombre(Texto);
    // Characters 4-5, 6-7 and 8-9 of «$00BBGGRR».
    auto byte = [&Texto](qsizetype desde) {
        // The digits are checked by hand because toInt would turn a bad pair into 0 unnoticed. A
        // text that ends before the pair raises the error; one that ends in its middle is read as
        // a single digit.
        const QString par = Texto.mid(desde, 2);
        bool valido = !par.isEmpty();
        for (const QChar c : par)
            valido = valido && ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'));
        if (!valido)
            throw EConvertError(QStringLiteral("'$%1' no es un valor hexadecimal válido en el color '%2'.")
                                    .arg(par, Texto));
        return par.toInt(nullptr, 16);
    };
    // "$00FF8000" gives blue 255, green 128 and red 0, so the result is 0 + 128 * 256 + 255 *
    // 65536 = 16744448. The first pair after "$" is not read.
    const int azul = byte(3);
    const int verde = byte(5);
    const int rojo = byte(7);
    return rojo + verde * 256 + azul * 65536;
}

int VariantAEntero(const Variant& Valor)
{
    try {
        // An array is judged by its first element, and an empty one gives 0.
        switch (Valor.VarType()) {
        case TVarType::Array:
            return Valor.ArrayCount() > 0 ? StrToIntDef(Valor[0].AsString(), 0) : 0;
        default: {
            const int64_t numero = Valor.AsInteger();
            // A number outside the int range becomes 0 rather than being cut: 3000000000 gives 0.
            if (numero < std::numeric_limits<int>::min() || numero > std::numeric_limits<int>::max())
                return 0;
            return static_cast<int>(numero);
        }
        }
    } catch (const Exception&) {
        return 0;
    }
}

// The old section is taken out and the new one appended, so a replaced section moves to the end of
// the text. An empty section name leaves the text as it is.
QString ReemplazarSeccionTexto(const QString& Seccion, const QString& Texto, const QString& Contenido)
{
    if (Seccion.isEmpty())
        return Texto;
    QString seccion = Seccion;
    // The name may come with or without brackets; they are dropped here and put back in the
    // header.
    if (seccion.startsWith(u'['))
        seccion.remove(u'[').remove(u']');
    const QString cabecera = u'[' + seccion + u']' + CRLF;
    // The old content runs up to the next "[", so a bracket inside a value would end it early. The
    // header includes its line break and must match the text exactly to be found.
    const QString bloque = cabecera + ExtraerValorEntre(Texto, cabecera, QStringLiteral("["));
    QString resultado = Texto;
    resultado.remove(bloque);
    resultado += CRLF + cabecera + Contenido;
    const QString tres = CRLF + CRLF + CRLF;
    // Repeated until no three line breaks follow one another, so at most one blank line separates
    // sections.
    while (resultado.contains(tres))
        resultado.replace(tres, CRLF + CRLF);
    qsizetype inicio = 0;
    // Removes the leading breaks, among them the one put before the header: an empty text with
    // section "A" and content "x=1" gives "[A]", a line break and "x=1".
    while (inicio < resultado.size() && (resultado[inicio] == u'\r' || resultado[inicio] == u'\n'))
        ++inicio;
    return resultado.mid(inicio);
}

QString ExtraerElementoDesdeFinal(int N, const QString& Lista, const QString& Separador)
{
    // The number of separators is the index of the last element counted from 0. For "a,b,c" it is
    // 2: N = 0 asks for index 2, N = 1 for index 1, and N = 5 is capped and asks for index 0.
    const int k = NumeroApariciones(Separador, Lista);
    return ExtraerElemento(k - std::min(k, N), Lista, Separador);
}

QString EliminarDuplicadosLista(const QString& Lista, const QString& Separador)
{
    if (Separador.isEmpty())
        return Lista;
    QStringList elementos = Lista.split(Separador);
    // A closing separator ends the last element; it does not start another.
    const bool terminaEnSeparador = Lista.endsWith(Separador);
    // Splitting "a,b," leaves an empty third element, and splitting an empty list leaves one empty
    // element. Neither is a real element, so it is dropped.
    if (terminaEnSeparador || Lista.isEmpty())
        elementos.removeLast();
    QStringList vistos;
    QString resultado;
    for (qsizetype i = 0; i < elementos.size(); ++i) {
        const QString& elemento = elementos[i];
        bool repetido = false;
        // The comparison ignores case and the first spelling stays: "a,B,b,c" gives "a,B,c".
        for (const QString& visto : vistos)
            if (AnsiSameText(visto, elemento)) {
                repetido = true;
                break;
            }
        if (repetido)
            continue;
        vistos << elemento;
        resultado += elemento;
        if (i < elementos.size() - 1 || terminaEnSeparador)
            resultado += Separador;
    }
    return resultado;
}

// ---- Printer ----

int DesplazamientoFisicoImpresoraX() { return DesplazamientoFisicoImpresora().x(); }

// Like its X counterpart it sets up a new QPrinter on each call, so the value follows the default
// printer of that moment.
int DesplazamientoFisicoImpresoraY() { return DesplazamientoFisicoImpresora().y(); }

QString GetArchivoDATABASETXT() { return RutaArchivoDATABASETXT(); }
