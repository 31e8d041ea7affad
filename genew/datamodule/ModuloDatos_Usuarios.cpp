// The user table USUARIO: login, per-user configuration and access rights.
#include "genew/datamodule/ModuloDatos.h"
#include "genew/datamodule/DerivacionClave.h"

#include "genew/common/RutinasArchivos.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasOpciones.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TADOQuery.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumConv.h"

#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>


#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Decides who may log in and what each user may do, from his row in USUARIO. Reads take the row
// afresh by SQL; a setting is either a column of its own or a line inside the column
// Configuracion. Edits go through the module's Usuario table, except the failed-login counter,
// which has its own guarded UPDATE. Rights come from the profile's row when the user has one,
// while a few personal keys stay on his own row. The login counts an attempt before checking the
// password and sets CodigoUsuarioActual last, once everything else has passed.
const QString CRLF = QStringLiteral("\r\n");

// Password hashing: about 0.2 s per hash on a current machine.
const QString kPrefijoHash = QStringLiteral("pbkdf2-sha256");
// Written into each hash and also the highest count accepted when one is checked. Raising it keeps
// older hashes valid; lowering it makes those stored with a higher count match nothing.
constexpr int kIteracionesClaveAcceso = 100000;
// Must stay a multiple of 4: the salt is drawn as 32-bit words, here 16 / 4 = 4 of them.
constexpr int kBytesSal = 16;
// A stored hash of any other length is refused, so changing this invalidates every password
// already hashed.
constexpr int kBytesHash = 32;
constexpr int kBytesSalMaximos = 64;
// A hash made here takes 90 characters: 13 of prefix, 6 of iterations, 24 of salt and 44 of hash
// in Base64, plus three "$".
constexpr int kLongitudMaximaHash = 255; // the column's size
// Compared with the failures before the current attempt: with 0, 1 or 2 the password is still
// checked, with 3 the user is refused.
constexpr int kMaximoContadorAccesos = 3;
// The installation's administrator is never revoked: from the third failure
// on, each attempt first waits, twice as long each time, up to a bound.
constexpr int kEsperaAdministradorMs = 5000;
// The waits run 5, 10, 20, 40, 80 and 160 seconds, and then stay at 300.
constexpr int kEsperaAdministradorMaximaMs = 300000;

// Settings with a column of their own. The spelling matters, as it is handed to FieldByName when a
// setting is written.
const QStringList& ColumnasMemo()
{
    static const QStringList columnas = {QStringLiteral("ProgramasNoAccesibles"), QStringLiteral("ProgramasSoloLectura"),
                                         QStringLiteral("ProgramasActivos"), QStringLiteral("Favoritos"),
                                         QStringLiteral("Empresas")};
    return columnas;
}

// The column a key names, empty for a line of Configuracion.
QString ColumnaMemo(const QString& Nombre)
{
    // Gives back the listed spelling, not the caller's: "favoritos" answers "Favoritos".
    for (const QString& columna : ColumnasMemo())
        if (columna.compare(Nombre, Qt::CaseInsensitive) == 0)
            return columna;
    return QString();
}

// Keys a user keeps for himself even when he takes a profile.
bool EsClaveFilaPropia(const QString& Nombre)
{
    for (const char* clave : {"IndicesBusqueda", "ContadorAccesos", "DatosBusqueda", "DatosBusquedaG"})
        if (Nombre.compare(QLatin1String(clave), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The row where a key is read and written. For a user with a profile a shared key lives on the
// profile's row, so writing it changes the setting for everyone who takes that profile.
QString CodigoFila(const QString& CodUsuario, const QString& Nombre)
{
    return EsClaveFilaPropia(Nombre) ? CodUsuario : TModuloDatos::GetCodigoUsuarioPerfil(CodUsuario);
}

// Stored texts may hold "·" in place of a line break; without this step several lines would be
// read as one.
QString ConSaltos(QString Texto) { return Texto.replace(QChar(0x00B7), CRLF); }

// The platform's exceptions carry their text in Message(), the standard ones in what(), so one
// handler for both has to ask which it got.
QString Motivo(const std::exception& E)
{
    const auto* propia = dynamic_cast<const Exception*>(&E);
    return propia ? propia->Message() : QString::fromUtf8(E.what());
}

// Null while there is no data module; callers then answer as if the user did not exist or keep the
// default.
TKVOTable* TablaUsuario() { return ::ModuloDatos ? ::ModuloDatos->Usuario : nullptr; }

// One row of USUARIO read by SQL, so that every check sees the database as it is now.
struct TFilaUsuario {
    bool Existe = false;
    QHash<QString, QString> Valores; // by lower-case column name

    // A column that is missing and one that is NULL both give an empty text.
    QString Valor(const QString& Columna) const { return Valores.value(Columna.toLower()); }
};

// Existe turns true only after all the fields are copied, so a missing row, a failed query and an
// exception halfway all look like an unknown user, and the checks built on it deny.
TFilaUsuario LeerFilaUsuario(const QString& Codigo)
{
    TFilaUsuario fila;
    if (!TablaUsuario())
        return fila;
    auto consulta = std::make_unique<TKVOQuery>(::ModuloDatos);
    consulta->SetDatabaseName(QStringLiteral("DatabaseGeneral"));
    consulta->SQL().SetText(QStringLiteral("SELECT * FROM USUARIO WHERE Codigo = ") + EntrecomillarSQL(Codigo));
    try {
        if (!TModuloDatos::EjecutarQuery(consulta.get(), QStringLiteral("Open")) || consulta->Eof())
            return fila;
        for (int i = 0; i < consulta->FieldCount(); ++i) {
            const TField* campo = consulta->Fields(i);
            fila.Valores.insert(campo->FieldName().toLower(), campo->IsNull() ? QString() : campo->AsString());
        }
        fila.Existe = true;
    } catch (const std::exception& e) {
        MensajeAviso(QStringLiteral("¡No es posible leer el usuario! Motivo: ") + Motivo(e));
    }
    return fila;
}

// Locates the row in the module's Usuario table and runs Cambiar on it in
// edit mode; the edit is cancelled when it fails. The table is reopened
// afterwards whatever happened. False with Error set when the edit failed;
// false with Error empty when the row is missing.
bool EditarFilaUsuario(const QString& Codigo, const std::function<void(TKVOTable&)>& Cambiar, QString& Error)
{
    Error.clear();
    TKVOTable* tabla = TablaUsuario();
    if (!tabla)
        return false;
    bool grabado = false;
    try {
        // Fresh rows: another session may have changed this one since the table was opened.
        tabla->Close();
        tabla->Open();
        // The code is found without regard to case, so the caller's spelling need not be the
        // stored one.
        if (tabla->Locate(QStringLiteral("Codigo"), Variant(Codigo), loCaseInsensitive)) {
            try {
                tabla->Edit();
                Cambiar(*tabla);
                tabla->Post();
                // Reached only when Post did not throw; a failure in Cambiar or in Post leaves the
                // result false.
                grabado = true;
            } catch (const std::exception& e) {
                Error = Motivo(e);
                try {
                    // Cancel may fail as well; that second failure is swallowed so that Error
                    // keeps the reason of the first.
                    tabla->Cancel();
                } catch (const std::exception&) {
                }
            }
        }
    } catch (const std::exception& e) {
        Error = Motivo(e);
    }
    try {
        // Leaves the table in browse mode on current rows, even after a failed edit.
        tabla->Close();
        tabla->Open();
    } catch (const std::exception&) {
        // the next write opens it again; reads do not go through it
    }
    return grabado;
}

TStringList Lineas(const QString& Texto)
{
    TStringList lista;
    lista.SetText(Texto);
    return lista;
}

// Whole lines are compared, ignoring case but not blanks: "VENTAS" matches "Ventas", while "Ventas
// " with a trailing blank does not.
bool ContieneLinea(const TStringList& Lista, const QString& Linea)
{
    for (const QString& l : Lista)
        if (l.compare(Linea, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The program lists hold titles without the hot key mark, so a caption such as "&Ventas" has to
// lose it before it is looked up.
QString SinAmpersand(QString Titulo) { return Titulo.remove(u'&'); }

// Every byte is visited even after a difference, so the time taken does not tell how much of the
// start was right. One differing bit is enough: 0x41 ^ 0x43 = 0x02 stays in the accumulated value.
// Only a difference in length returns early.
bool IgualesTiempoConstante(const QByteArray& A, const QByteArray& B)
{
    if (A.size() != B.size())
        return false;
    unsigned char diferencia = 0;
    for (qsizetype i = 0; i < A.size(); ++i)
        diferencia |= static_cast<unsigned char>(A[i] ^ B[i]);
    return diferencia == 0;
}

// Tells a hash from an old password kept as typed; the "$" is part of the test, so the bare prefix
// word does not count as a hash.
bool EsHashClaveAcceso(const QString& Texto) { return Texto.startsWith(kPrefijoHash + u'$'); }

// An empty result matches no stored hash.
QByteArray DerivarClave(const QString& Clave, const QByteArray& Sal, int Iteraciones, int Bytes)
{
    return Pbkdf2HmacSha256(Clave.toUtf8(), Sal, Iteraciones, Bytes);
}

// Strict decoding: one character outside Base64 makes it fail instead of being skipped, and a part
// that decodes to nothing fails too.
bool DecodificarBase64(const QString& Texto, QByteArray& Datos)
{
    const auto resultado =
        QByteArray::fromBase64Encoding(Texto.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!resultado)
        return false;
    Datos = *resultado;
    return !Datos.isEmpty();
}

} // namespace

// --- Passwords ---

QString TModuloDatos::GenerarHashClaveAcceso(const QString& Clave)
{
    // No password gives an empty text and not the hash of an empty one, because
    // ClaveAccesoCoincide reads an empty column as "no password".
    if (Clave.isEmpty())
        return QString();
    quint32 palabras[kBytesSal / 4];
    // The salt comes from the system's random source and is new for each call, so two users with
    // the same password get different hashes.
    QRandomGenerator::system()->fillRange(palabras);
    const QByteArray sal(reinterpret_cast<const char*>(palabras), kBytesSal);
    const QByteArray hash = DerivarClave(Clave, sal, kIteracionesClaveAcceso, kBytesHash);
    // Four parts joined by "$": prefix, iterations, salt, hash. Base64 has no "$" in its alphabet,
    // so splitting at "$" recovers exactly these parts.
    return kPrefijoHash + u'$' + QString::number(kIteracionesClaveAcceso) + u'$' + QString::fromLatin1(sal.toBase64()) +
        u'$' + QString::fromLatin1(hash.toBase64());
}

// Three cases by what is stored: nothing, which only an empty password matches; an old password as
// typed, compared directly; and a hash, for which the typed password is derived again and the
// results compared.
bool TModuloDatos::ClaveAccesoCoincide(const QString& ClaveTecleada, const QString& ClaveAlmacenada)
{
    if (ClaveAlmacenada.isEmpty())
        return ClaveTecleada.isEmpty();
    if (!EsHashClaveAcceso(ClaveAlmacenada))
        return IgualesTiempoConstante(ClaveTecleada.toUtf8(), ClaveAlmacenada.toUtf8());
    // A damaged hash text matches nothing, not even itself typed, and is
    // refused before any derivation: no more work than a hash of ours asks.
    if (ClaveAlmacenada.size() > kLongitudMaximaHash)
        return false;
    const QStringList partes = ClaveAlmacenada.split(u'$');
    if (partes.size() != 4)
        return false;
    // No sign, no leading zero and at most nine digits: the largest value, 999999999, still fits
    // an int, so toInt cannot overflow.
    static const QRegularExpression entero(QStringLiteral("^[1-9][0-9]{0,8}$"));
    if (!entero.match(partes[1]).hasMatch())
        return false;
    const int iteraciones = partes[1].toInt();
    QByteArray sal;
    QByteArray hash;
    // The tests run left to right and stop at the first failure, so each part is decoded before
    // its size is looked at. A stored count of 100001 is already refused here.
    if (iteraciones > kIteracionesClaveAcceso || !DecodificarBase64(partes[2], sal) || sal.size() > kBytesSalMaximos ||
        !DecodificarBase64(partes[3], hash) || hash.size() != kBytesHash)
        return false;
    // Uses the salt and the count stored with the hash, not today's constants, so hashes made with
    // fewer iterations still match. A failed derivation is empty and differs in length from the 32
    // bytes.
    return IgualesTiempoConstante(DerivarClave(ClaveTecleada, sal, iteraciones, kBytesHash), hash);
}

// --- Configuration ---

QString TModuloDatos::GetCodigoUsuarioPerfil(const QString& CodUsuario)
{
    // Follows one step only: a profile that itself names another profile is not resolved further.
    const QString perfil =
        EjecutarSentenciaSQL(QStringLiteral("SELECT CodigoUsuarioPerfil FROM USUARIO   WHERE Codigo = ") +
                                 EntrecomillarSQL(CodUsuario),
                             QStringLiteral("DatabaseGeneral"), QString());
    // A failed statement answers its error text, which is no user code.
    if (perfil.isEmpty() || perfil.startsWith(QLatin1String("Error.")))
        return CodUsuario;
    return perfil;
}

QString TModuloDatos::LeerConfiguracionUsuario(const QString& CodUsuario, const QString& NombreVariable,
                                               const QString& ValorPorDefecto)
{
    if (!TablaUsuario())
        return ValorPorDefecto;
    const TFilaUsuario fila = LeerFilaUsuario(CodigoFila(CodUsuario, NombreVariable));
    if (!fila.Existe)
        return ValorPorDefecto;
    const QString columna = ColumnaMemo(NombreVariable);
    // A column's text is returned even when empty; the default serves here only for a missing row.
    // For a line of Configuracion an empty value also gives the default.
    if (!columna.isEmpty())
        return ConSaltos(fila.Valor(columna));
    const QString valor = LeerValorTexto(NombreVariable, ConSaltos(fila.Valor(QStringLiteral("Configuracion"))));
    return valor.isEmpty() ? ValorPorDefecto : valor;
}

void TModuloDatos::GrabarConfiguracionUsuario(const QString& CodUsuario, const QString& NombreVariable,
                                              const QString& Valor)
{
    if (!TablaUsuario())
        return;
    // SMTP passwords are stored protected, never as typed.
    QString valor = Valor;
    // Both mail password keys go through protection before anything is written. If that fails the
    // method leaves at once, so the typed text never reaches the row.
    if (NombreVariable.compare(QLatin1String("ClaveAccesoSMTP"), Qt::CaseInsensitive) == 0
        || NombreVariable.compare(QLatin1String("ClaveAccesoSMTP(Masivo)"), Qt::CaseInsensitive) == 0) {
        try {
            valor = ProtegerClaveCorreo(Valor);
        } catch (const Exception& e) {
            MensajeAviso(QStringLiteral("¡Imposible grabar la configuración del usuario!. Motivo: ") + e.Message());
            return;
        }
    }
    const QString columna = ColumnaMemo(NombreVariable);
    QString error;
    const bool grabado = EditarFilaUsuario(
        CodigoFila(CodUsuario, NombreVariable),
        [&](TKVOTable& tabla) {
            if (!columna.isEmpty()) {
                tabla.FieldByName(columna)->SetAsString(valor);
                return;
            }
            TField* campo = tabla.FieldByName(QStringLiteral("Configuracion"));
            // Lines kept with "·" are stored back as lines, or the first
            // (old) line of the key would still be the one read.
            TStringList lineas = Lineas(ConSaltos(campo->IsNull() ? QString() : campo->AsString()));
            // The remaining lines of Configuracion are written back together with the changed one,
            // as the column holds many settings in one text.
            GrabarValorLista(NombreVariable, valor, lineas);
            QString texto = lineas.Lines().join(CRLF);
            // One pass is not enough: three line breaks in a row become two after the first and a
            // single one after the second.
            while (texto.contains(CRLF + CRLF))
                texto.replace(CRLF + CRLF, CRLF);
            campo->SetAsString(texto);
        },
        error);
    // A missing row leaves the error empty and so gives no message; only a failed edit is told.
    if (!grabado && !error.isEmpty())
        MensajeAviso(QStringLiteral("¡Imposible grabar la configuración del usuario!. Motivo: ") + error);
}

// --- Rights ---

bool TModuloDatos::EsUsuarioAdministrador(const QString& CodUsuario, const QString& Opciones)
{
    // The profile's category decides, not the user's own, so taking an administrator profile makes
    // the user an administrator.
    const TFilaUsuario fila = LeerFilaUsuario(GetCodigoUsuarioPerfil(CodUsuario));
    const bool administrador = fila.Existe && fila.Valor(QStringLiteral("Categoria")) == QLatin1String("Administrador");
    if (!administrador && !Opciones.contains(QLatin1String("Silencio")))
        MensajeAviso(QStringLiteral(
            "¡Es necesario ser un usuario con categoría de Administrador para realizar este proceso!"));
    return administrador;
}

bool TModuloDatos::EsUsuarioConfigurador(const QString& CodUsuario, const QString& Opciones)
{
    // An administrator is a configurator as well. This inner check is silent, or a plain
    // configurator would be told he is no administrator.
    bool configurador = EsUsuarioAdministrador(CodUsuario, QStringLiteral("Silencio"));
    if (!configurador) {
        const TFilaUsuario fila = LeerFilaUsuario(GetCodigoUsuarioPerfil(CodUsuario));
        configurador = fila.Existe && fila.Valor(QStringLiteral("Categoria")) == QLatin1String("Configurador");
    }
    if (!configurador && !Opciones.contains(QLatin1String("Silencio")))
        MensajeAviso(QStringLiteral(
            "¡Es necesario ser un usuario con categoría de Configurador para realizar este proceso!"));
    return configurador;
}

bool TModuloDatos::AccesoEmpresaAutorizado(const QString& CodUsuario, int CodigoEmpresa)
{
    const TFilaUsuario fila = LeerFilaUsuario(GetCodigoUsuarioPerfil(CodUsuario));
    if (!fila.Existe)
        return false;
    // A text that begins with "(Memo)" loses those six characters, or the first company would
    // never match its line.
    QString texto = ConSaltos(fila.Valor(QStringLiteral("Empresas")));
    if (texto.startsWith(QLatin1String("(Memo)")))
        texto = texto.mid(6);
    const TStringList empresas = Lineas(texto);
    // Whole lines are compared, so company 1 is not admitted by a line "12".
    return empresas.Lines().contains(IntToStr(CodigoEmpresa));
}

// Answers "Ninguno", "Solo Lectura" or "Total". The closed list is looked at before the read-only
// one, so a title in both is closed.
QString TModuloDatos::TipoAccesoPrograma(const QString& CodUsuario, const QString& TituloPrograma,
                                         const QString& Opciones)
{
    const QString titulo = SinAmpersand(TituloPrograma);
    const TStringList noAccesibles =
        Lineas(LeerConfiguracionUsuario(CodUsuario, QStringLiteral("ProgramasNoAccesibles"), QString()));
    const TStringList soloLectura =
        Lineas(LeerConfiguracionUsuario(CodUsuario, QStringLiteral("ProgramasSoloLectura"), QString()));

    QString acceso;
    // A title whose value in this list holds a comma is a group, and the value names its programs;
    // anything else is treated as a single program.
    const QString grupo = ListaQuorixERPMAP.Values(titulo);
    if (grupo.contains(u',')) {
        // A group is closed only when every one of its programs is.
        acceso = QStringLiteral("Ninguno");
        // The first program that is not closed opens the group: with "A,B" and only A closed the
        // answer is "Total". The read-only list plays no part for groups.
        for (const QString& miembro : grupo.split(u',')) {
            if (!miembro.trimmed().isEmpty() && !ContieneLinea(noAccesibles, miembro.trimmed())) {
                acceso = QStringLiteral("Total");
                break;
            }
        }
    } else if (ContieneLinea(noAccesibles, titulo)) {
        acceso = QStringLiteral("Ninguno");
    } else if (ContieneLinea(soloLectura, titulo)) {
        acceso = QStringLiteral("Solo Lectura");
    } else {
        acceso = QStringLiteral("Total");
    }
    // The word that silences this message is "Silenciosa"; the "Silencio" used by the category
    // checks is not enough here.
    if (acceso == QLatin1String("Ninguno") && !Opciones.contains(QLatin1String("Silenciosa")))
        MensajeInformacion(QStringLiteral("Vd. no tiene acceso al programa ") + titulo);
    return acceso;
}

bool TModuloDatos::AccesoProgramaAutorizado(const QString& CodUsuario, const QString& TituloPrograma,
                                            const QString& Opciones)
{
    // The options are passed on, so a refusal also shows the message unless it was silenced.
    const QString acceso = TipoAccesoPrograma(CodUsuario, TituloPrograma, Opciones);
    return acceso == QLatin1String("Total") || acceso == QLatin1String("Solo Lectura");
}

bool TModuloDatos::EsProgramaDeActivacionInicial(const QString& CodUsuario, const QString& TituloPrograma)
{
    return ContieneLinea(Lineas(LeerConfiguracionUsuario(CodUsuario, QStringLiteral("ProgramasActivos"), QString())),
                         SinAmpersand(TituloPrograma));
}

// Entries hide every field whose name contains them, and an entry starting with "-" exempts the
// one field it names. With "Precio,-PrecioVenta", PrecioCompra is hidden and PrecioVenta is shown.
bool TModuloDatos::EsCampoNoVisibleUsuarioActual(const QString& NombreCampo)
{
    if (ListaCamposNoVisiblesUsuario.isEmpty())
        return false;
    QStringList entradas;
    for (const QString& entrada : ListaCamposNoVisiblesUsuario.split(u',')) {
        // The first empty entry ends the list, which is why the login squeezes repeated commas
        // before storing it.
        if (entrada.isEmpty())
            break;
        entradas << entrada;
    }
    // Exceptions are tried first, as the search by part of the name below would already hide the
    // exempted field.
    if (ListaCamposNoVisiblesUsuario.contains(u'-'))
        for (const QString& entrada : entradas)
            if (entrada.contains(u'-') && entrada.mid(1).compare(NombreCampo, Qt::CaseInsensitive) == 0)
                return false;
    const QString campo = NombreCampo.toUpper();
    for (const QString& entrada : entradas)
        if (campo.contains(entrada.toUpper()))
            return true;
    return false;
}

bool TModuloDatos::EsProcesoAutorizado(const QString& CodUsuario, const QString& IdProceso)
{
    // The setting lists what is forbidden, so a process without an identifier has nothing to be
    // found there.
    if (IdProceso.isEmpty())
        return true;
    return !LeerConfiguracionUsuario(CodUsuario, QStringLiteral("ProcesosNoAutorizados"), QString()).contains(IdProceso);
}

bool TModuloDatos::EsTablaAccesible(const QString& CodUsuario, const QString& NombreTabla)
{
    if (EsUsuarioConfigurador(CodUsuario, QStringLiteral("Silencio")))
        return true;
    // Table names are matched as SQL matches them: without regard to case.
    const QString cerradas =
        u',' + LeerConfiguracionUsuario(CodUsuario, QStringLiteral("TablasNoAccesibles"), QString()) + u',';
    // The commas put around the list and around the name make it a whole-name match: "Cli" is not
    // found in ",Clientes,". Blanks next to a comma would prevent the match.
    return !cerradas.contains(u',' + NombreTabla + u',', Qt::CaseInsensitive);
}

bool TModuloDatos::EsConsultaSQLAutorizada(const QString& Descripcion, const QString& CodUsuario)
{
    if (EsUsuarioConfigurador(CodUsuario, QStringLiteral("Silencio")))
        return true;
    auto consulta = std::make_unique<TADOQuery>(this);
    consulta->SQL().SetText(QStringLiteral("SELECT Instrucciones FROM FILTRO   WHERE NombreTabla = ") +
                            EntrecomillarSQL(QStringLiteral("SQL")) + QStringLiteral("    AND Descripcion = ") +
                            EntrecomillarSQL(Descripcion));
    QString instrucciones;
    try {
        // A query that cannot be read authorises nobody (its failure was shown).
        if (!EjecutarQuery(consulta.get(), QStringLiteral("Open")))
            return false;
        // Without a row or with NULL the text stays empty, which EsUsuarioAutorizado takes as no
        // restriction.
        if (!consulta->Eof()) {
            const TField* campo = consulta->FieldByName(QStringLiteral("Instrucciones"));
            instrucciones = campo->IsNull() ? QString() : campo->AsString();
        }
    } catch (const std::exception& e) {
        MensajeAviso(QStringLiteral("¡No es posible leer la consulta! Motivo: ") + Motivo(e));
        return false;
    }
    return EsUsuarioAutorizado(instrucciones, CodUsuario);
}

// Admits everybody when the text names no users; otherwise the user's code or his profile's must
// be in the list, ignoring case. Perfil lets a caller that checks many texts keep the profile
// between calls, so it is queried once. The kept value belongs to one user and must not be reused
// for another.
bool TModuloDatos::EsUsuarioAutorizado(const QString& Instrucciones, const QString& CodUsuario,
                                       std::optional<QString>* Perfil)
{
    QStringList autorizados;
    for (const QString& codigo : LeerValorTexto(QStringLiteral("UsuariosAutorizados"), Instrucciones).split(u','))
        if (!codigo.trimmed().isEmpty())
            autorizados << codigo.trimmed();
    if (autorizados.isEmpty())
        return true;
    // The report designer lists user codes, the query rows profile codes:
    // either admits the user.
    if (!CodUsuario.trimmed().isEmpty() && autorizados.contains(CodUsuario.trimmed(), Qt::CaseInsensitive))
        return true;
    std::optional<QString> leido;
    std::optional<QString>& perfil = Perfil ? *Perfil : leido;
    // The query runs only when the user's own code did not settle it and no profile was handed in.
    if (!perfil)
        perfil = GetCodigoUsuarioPerfil(CodUsuario);
    return !perfil->trimmed().isEmpty() && autorizados.contains(perfil->trimmed(), Qt::CaseInsensitive);
}

int TModuloDatos::IndiceBusquedaUsuario(const QString& NombreTabla)
{
    if (DesactivarIndicesPorUsuarioEnBusquedas)
        return -1;
    QString indices = LeerConfiguracionUsuario(CodigoUsuarioActual, QStringLiteral("IndicesBusqueda"), QString());
    // The setting is kept as "Tabla:2,Otra:0"; turned into lines "Tabla=2" and "Otra=0", it can be
    // read like any other list of values.
    indices.replace(u':', u'=');
    indices.replace(u',', CRLF);
    bool numero = false;
    const int indice = LeerValorTexto(NombreTablaReal(NombreTabla), indices).trimmed().toInt(&numero);
    // A table without an entry, or with one that is no number, gives -1, the same answer as when
    // the feature is off.
    return numero ? indice : -1;
}

// --- Login ---

namespace {

bool UsuarioYClaveEnParametros() { return !CodigoUsuarioParametro.isEmpty() && !ClaveUsuarioParametro.isEmpty(); }

// This is the one fixed account, not the category: other users of category Administrador are still
// revoked after too many failures.
bool EsAdministradorInstalacion(const QString& Codigo)
{
    return Codigo.compare(TModuloDatos::CodigoUsuarioAdministrador(), Qt::CaseInsensitive) == 0;
}

// The wait before the administrator's next attempt after that many failures.
int EsperaAdministrador(int Fallos)
{
    if (Fallos < kMaximoContadorAccesos)
        return 0;
    // Limiting the doublings to 6 keeps the shift small however high the counter goes. Three
    // failures give 5000 ms and five give 20000; from nine on, 5000 << 6 = 320000 is cut to
    // 300000.
    const int duplicaciones = std::min(Fallos - kMaximoContadorAccesos, 6);
    return std::min(kEsperaAdministradorMs << duplicaciones, kEsperaAdministradorMaximaMs);
}

// Raises the failed-login counter of the row by one; Antes gets the value
// it had. The row is written only where it still holds the text read, so
// programs failing at once cannot both write the same figure: the one that
// loses reads again. False when the row cannot be read or written.
bool SumarFalloAcceso(const QString& Codigo, int& Antes)
{
    // Bounds the retries, so constant changes by other sessions end in a refusal and not in an
    // endless loop.
    constexpr int kMaximosIntentos = 100;
    const QString clave = QStringLiteral("ContadorAccesos");
    for (int intento = 0; intento < kMaximosIntentos; ++intento) {
        TKVOQuery lectura(::ModuloDatos);
        lectura.SetDatabaseName(QStringLiteral("DatabaseGeneral"));
        lectura.SQL().SetText(QStringLiteral("SELECT Configuracion FROM USUARIO WHERE Codigo = :Codigo"));
        lectura.Parameters().CreateParameter(QStringLiteral("Codigo"), ftString, pdInput, 50, Variant(Codigo));
        if (!TModuloDatos::EjecutarQuery(&lectura, QStringLiteral("Open,Silencio")) || lectura.Eof())
            return false;
        const TField* campo = lectura.Fields(0);
        // NULL is kept apart from an empty text because "=" is never true for NULL in SQL; the
        // UPDATE needs IS NULL in that case.
        const bool nulo = campo->IsNull();
        const QString texto = nulo ? QString() : campo->AsString();
        lectura.Close();
        // A counter that is missing or no number counts as 0, so the first failure writes 1.
        Antes = StrToIntDef(LeerValorTexto(clave, ConSaltos(texto)), 0);
        TStringList lineas = Lineas(ConSaltos(texto));
        GrabarValorLista(clave, IntToStr(Antes + 1), lineas);
        QString nuevo = lineas.Lines().join(CRLF);
        while (nuevo.contains(CRLF + CRLF))
            nuevo.replace(CRLF + CRLF, CRLF);

        TKVOQuery escritura(::ModuloDatos);
        escritura.SetDatabaseName(QStringLiteral("DatabaseGeneral"));
        // The condition on the old text makes the write conditional: if two programs both read 1,
        // one writes 2, the other changes no row, reads 2 and writes 3.
        escritura.SQL().SetText(QStringLiteral("UPDATE USUARIO SET Configuracion = :Nuevo WHERE Codigo = :Codigo AND ") +
                                (nulo ? QStringLiteral("Configuracion IS NULL")
                                      : QStringLiteral("CAST(Configuracion AS NVARCHAR(MAX)) = :Anterior")));
        escritura.Parameters().CreateParameter(QStringLiteral("Nuevo"), ftMemo, pdInput, 0, Variant(nuevo));
        escritura.Parameters().CreateParameter(QStringLiteral("Codigo"), ftString, pdInput, 50, Variant(Codigo));
        if (!nulo)
            escritura.Parameters().CreateParameter(QStringLiteral("Anterior"), ftMemo, pdInput, 0, Variant(texto));
        if (!TModuloDatos::EjecutarQuery(&escritura, QStringLiteral("ExecSQL,Silencio")))
            return false;
        // No row changed means the text was altered since the read, so the loop starts again from
        // a fresh one.
        if (escritura.RowsAffected() == 1)
            return true;
    }
    return false;
}

// Only the hash reaches the column. As in EditarFilaUsuario, false with an empty Error means the
// row was not found.
bool GrabarClaveAcceso(const QString& Codigo, const QString& Clave, QString& Error)
{
    const QString hash = TModuloDatos::GenerarHashClaveAcceso(Clave);
    return EditarFilaUsuario(
        Codigo, [&](TKVOTable& tabla) { tabla.FieldByName(QStringLiteral("ClaveAcceso"))->SetAsString(hash); }, Error);
}

// An administrator never stays without a password: the first login sets it.
bool FijarClaveAdministrador(const QString& Codigo)
{
    const QString sinClave =
        QStringLiteral("¡El administrador debe tener una Clave de Acceso! No se ha iniciado la sesión.");
    QString clave;
    // A password given with the start parameters is taken as the new one, without asking or
    // repeating it.
    if (UsuarioYClaveEnParametros()) {
        clave = ClaveUsuarioParametro;
    } else if (ProcesoSilencioso()) {
        // A silent question keeps its proposed answer, which is no password.
        MensajeAviso(sinClave);
        return false;
    } else {
        clave = QStringLiteral("Password");
        MensajePregunta(QStringLiteral("El administrador no tiene Clave de Acceso. Introduzca la nueva Clave de Acceso:"),
                        clave);
        if (clave.isEmpty()) {
            MensajeAviso(sinClave);
            return false;
        }
        QString repetida = QStringLiteral("Password");
        MensajePregunta(QStringLiteral("Repita la nueva Clave de Acceso:"), repetida);
        // Compared exactly, including case, before anything is written, so a typing slip leaves
        // the administrator's row as it was.
        if (repetida != clave) {
            MensajeAviso(QStringLiteral("¡Las Claves de Acceso tecleadas no coinciden! No se ha iniciado la sesión."));
            return false;
        }
    }
    QString error;
    if (!GrabarClaveAcceso(Codigo, clave, error)) {
        MensajeAviso(QStringLiteral("¡Imposible grabar la Clave de Acceso del usuario!. Motivo: ") +
                     (error.isEmpty() ? QStringLiteral("el usuario no está definido") : error));
        return false;
    }
    ClaveAccesoUsuarioActual = clave;
    return true;
}

} // namespace

// CodUsuario is filled as soon as the row is found, even if the login is refused later, so callers
// must go by the result and not by the code.
bool TModuloDatos::AccesoAutorizado(QString& CodUsuario)
{
    QString codigo;
    if (AutenticacionWindows) {
        codigo = GetNombreUsuarioWindows();
        // With Windows authentication an unknown user is added with category "Normal". If that
        // fails the flow goes on, and the row read below refuses him as not defined.
        if (Usuario && !LeerFilaUsuario(codigo).Existe) {
            try {
                if (!Usuario->Active())
                    Usuario->Open();
                Usuario->Append();
                Usuario->FieldByName(QStringLiteral("Codigo"))->SetAsString(codigo);
                Usuario->FieldByName(QStringLiteral("Nombre"))->SetAsString(codigo);
                Usuario->FieldByName(QStringLiteral("Categoria"))->SetAsString(QStringLiteral("Normal"));
                Usuario->Post();
            } catch (const std::exception&) {
                try {
                    Usuario->Cancel();
                } catch (const std::exception&) {
                }
                MensajeAviso(QStringLiteral("¡Imposible dar de alta el usuario!"));
            }
        }
    } else if (UsuarioYClaveEnParametros()) {
        codigo = CodigoUsuarioParametro;
    } else {
        codigo = CodigoUsuarioParametro.isEmpty() ? GetNombreUsuarioWindows() : CodigoUsuarioParametro;
        MensajePregunta(QStringLiteral("Introduzca el Código de Usuario:"), codigo);
        if (codigo.isEmpty())
            return false;
    }

    // Read after the possible insertion above, so that a user just added is found.
    const TFilaUsuario fila = LeerFilaUsuario(codigo);
    if (!fila.Existe) {
        MensajeAviso(QStringLiteral("¡El usuario no está definido!"));
        return false;
    }
    // From here on the code is spelled as in the table, whatever case was typed.
    codigo = fila.Valor(QStringLiteral("Codigo"));
    CodUsuario = codigo;

    // The password column heads the list, so it is hidden from every user whatever his own setting
    // says.
    QString ocultos = QStringLiteral("ClaveAcceso,") +
        LeerConfiguracionUsuario(codigo, QStringLiteral("CamposNoVisibles"), QString());
    while (ocultos.contains(QLatin1String(",,")))
        ocultos.replace(QLatin1String(",,"), QLatin1String(","));
    ListaCamposNoVisiblesUsuario = ocultos;

    // This figure serves logins that check no password; for the others SumarFalloAcceso replaces
    // it with the count it found on the row just before adding one.
    int fallos =
        StrToIntDef(LeerConfiguracionUsuario(codigo, QStringLiteral("ContadorAccesos"), QStringLiteral("0")), 0);
    const bool administrador = EsAdministradorInstalacion(codigo);
    const QString almacenada = fila.Valor(QStringLiteral("ClaveAcceso"));
    // An attempt that checks a password counts as failed before the check, in
    // one step on the row: attempts made at once all count, and only a good
    // password takes the count back to 0.
    if (!AutenticacionWindows && !almacenada.isEmpty() && !SumarFalloAcceso(codigo, fallos)) {
        MensajeAviso(QStringLiteral("¡No es posible registrar el intento de acceso! Inténtelo de nuevo."));
        return false;
    }
    // The count is the one before this attempt, so a fourth attempt after three failures is
    // refused before the password is asked. It holds for Windows logins too.
    if (fallos >= kMaximoContadorAccesos && !administrador) {
        MensajeAviso(QStringLiteral(
            "¡Su derecho de acceso ha sido revocado!. Contacte con el administrador del sistema."));
        return false;
    }

    ClaveAccesoUsuarioActual.clear();
    if (!AutenticacionWindows) {
        if (almacenada.isEmpty()) {
            // Only users of category Administrador are made to set a password here; others without
            // one go straight in.
            if (EsUsuarioAdministrador(codigo, QStringLiteral("Silencio")) && !FijarClaveAdministrador(codigo))
                return false;
        } else {
            if (administrador && fallos >= kMaximoContadorAccesos) {
                const int espera = EsperaAdministrador(fallos);
                MensajeAviso(QStringLiteral("Tras ") + IntToStr(fallos) +
                             QStringLiteral(" intentos fallidos, la Clave de Acceso se pedirá dentro de ") +
                             IntToStr(espera / 1000) + QStringLiteral(" segundos."));
                // Waiting before the question slows each further attempt on the administrator's
                // account without ever closing it.
                Esperar(espera);
            }
            QString clave;
            if (UsuarioYClaveEnParametros()) {
                clave = ClaveUsuarioParametro;
            } else {
                clave = QStringLiteral("Password");
                MensajePregunta(QStringLiteral("Introduzca la Clave de Acceso:"), clave);
            }
            ClaveAccesoUsuarioActual = clave;
            if (!ClaveAccesoCoincide(clave, almacenada)) {
                MensajeAviso(QStringLiteral("¡La Clave de Acceso es incorrecta!"));
                if (administrador)
                    GeneracionIncidenciaAplicacion(QStringLiteral("Clave de Acceso incorrecta del administrador ") +
                                                       codigo + QStringLiteral(" (") + IntToStr(fallos + 1) +
                                                       QStringLiteral(" intentos fallidos seguidos)."),
                                                   QStringLiteral("Inicio de sesión"), nullptr);
                return false;
            }
            // If this write fails the user is told and still gets in, but the count stays raised
            // and bears on his next login.
            GrabarConfiguracionUsuario(codigo, QStringLiteral("ContadorAccesos"), QStringLiteral("0"));
            if (!EsHashClaveAcceso(almacenada)) {
                // An old password kept as typed: from now on only its hash.
                QString error;
                // A failure here does not stop the login: the old text stays in the row and the
                // change is tried again next time.
                if (!GrabarClaveAcceso(codigo, clave, error) && !error.isEmpty())
                    MensajeAviso(QStringLiteral("¡Imposible grabar la Clave de Acceso del usuario!. Motivo: ") + error);
            }
        }
    }

    // Set only on this path, so after a refused login the previous current user is still in place.
    CodigoUsuarioActual = codigo;
    return true;
}
