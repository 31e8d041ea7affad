/*
 * Talks to the OpenAI HTTP API for questions, audio transcription, file uploads and vector stores,
 * and keeps two JSON caches on disk so that uploads and stores can be reused. Requests go through
 * Enviar, which raises on network failure and leaves the HTTP status to its caller. AskAI first
 * calls EnsureStoreFiles, which creates the store if needed and indexes the conversation's files,
 * and then sends the question with the store as a search tool. A core store can be prepared by
 * WarmUpCoreVectorStore, found by TryGetCoreVectorStore and handed to a client with
 * SeedCoreVectorStore before its first question. Both cache files are read and written under
 * TBloqueoCaches.
 */
#include "genew/ai/OpenAIClient.h"

#include "genew/common/VariablesGlobales.h"
#include "platform/net/ClienteHTTP.h"
#include "platform/rtl/DateTime.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <mutex>

using json = nlohmann::ordered_json;

namespace {

const QString kCRLF = QStringLiteral("\r\n");
const QString kFence = QStringLiteral("```");

// Times in milliseconds. The normal profile allows 30 seconds to connect and 180 for the answer;
// the one for checks allows 15 and 30.
struct TEsperas {
    int conexionMs;
    int respuestaMs;
};
constexpr TEsperas kEsperasNormales{30000, 180000};
constexpr TEsperas kEsperasComprobacion{15000, 30000};
constexpr TEsperas kEsperasCliente{0, 0};

// The HTTP status and the body as text, for error answers too: callers must test the status before
// they trust the body.
struct TRespuestaAPI {
    int estado = 0;
    QString texto;
};

// Codes 0 to 32 count, which covers space, tab, CR and LF. A non-breaking space, code 160, does
// not.
bool EsBlancoOControl(QChar c) { return c.unicode() <= 32; }

// Text made only of such characters gives an empty result: the first loop runs to the end and the
// second has nothing left to do.
QString Recortar(const QString& texto)
{
    qsizetype inicio = 0, fin = texto.size();
    while (inicio < fin && EsBlancoOControl(texto[inicio]))
        ++inicio;
    while (fin > inicio && EsBlancoOControl(texto[fin - 1]))
        --fin;
    return texto.mid(inicio, fin - inicio);
}

// The key must never show: a body that echoes it is masked before it goes into a message.
QString Ocultar(QString texto, const QString& clave)
{
    // An empty search text would match at every position and scatter the mask all through the
    // message.
    if (!clave.isEmpty())
        texto.replace(clave, QStringLiteral("********"));
    return texto;
}

// One request to the API, on a fresh client; network failures raise.
TRespuestaAPI Enviar(const QString& clave, const QByteArray& metodo, const QString& ruta, TEsperas esperas,
                     const json* cuerpo = nullptr, const QList<TParteFormulario>* partes = nullptr,
                     bool tipoJSONSinCuerpo = false)
{
    // The key travels in a header of every request, so plain HTTP is refused unless the address is
    // local.
    const QString base = TOpenAIClient::BaseAddress();
    if (!base.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) && !EsDireccionLocal(base))
        throw Exception(QStringLiteral("La dirección de la API de OpenAI debe usar HTTPS: %1").arg(base));
    // A line break would end the Authorization header early and turn the rest of the key into a
    // header line of its own.
    if (clave.contains(QLatin1Char('\r')) || clave.contains(QLatin1Char('\n')))
        throw Exception(QStringLiteral("La clave de la API de OpenAI contiene saltos de línea."));
    TPeticionHTTP peticion;
    peticion.metodo = metodo;
    peticion.url = base + ruta;
    peticion.esperaConexionMs = esperas.conexionMs;
    peticion.esperaRespuestaMs = esperas.respuestaMs;
    peticion.cabeceras.append(QPair<QByteArray, QByteArray>("Authorization", "Bearer " + clave.toUtf8()));
    // At most one kind of body is sent: JSON wins over form parts, and tipoJSONSinCuerpo matters
    // only when neither is given.
    if (cuerpo) {
        peticion.conCuerpo = true;
        peticion.cuerpo = EscribirJSON(*cuerpo);
        peticion.cabeceras.append(QPair<QByteArray, QByteArray>("Content-Type", "application/json"));
    } else if (partes) {
        QByteArray tipo;
        QString error;
        // CuerpoMultipart returns the content type together with the body, because the header has
        // to name the same boundary that separates the parts.
        if (!CuerpoMultipart(*partes, peticion.cuerpo, tipo, error))
            throw EFOpenError(error);
        peticion.conCuerpo = true;
        peticion.cabeceras.append(QPair<QByteArray, QByteArray>("Content-Type", tipo));
    } else if (tipoJSONSinCuerpo) {
        peticion.cabeceras.append(QPair<QByteArray, QByteArray>("Content-Type", "application/json"));
    }
    TRespuestaHTTP respuesta;
    QString error;
    // Only a failed exchange raises here. An answer such as 404 or 500 comes back as a normal
    // result, and some callers rely on that.
    if (!ClienteHTTP().Ejecutar(peticion, respuesta, error))
        throw Exception(Ocultar(error, clave));
    return {respuesta.estado, QString::fromUtf8(respuesta.cuerpo)};
}

bool EsExito(int estado) { return estado >= 200 && estado <= 299; }

// The template takes the status as %1 and the body as %2. The body is filled in last, so a "%1"
// that happens to be inside it is not replaced.
[[noreturn]] void Fallo(const QString& plantilla, const TRespuestaAPI& r, const QString& clave)
{
    throw Exception(plantilla.arg(r.estado).arg(Ocultar(r.texto, clave)));
}

// The answer's body as a JSON object; null when it is none.
bool LeerObjeto(const QString& texto, json& objeto)
{
    // The last argument turns parser exceptions off; bad JSON then gives a discarded value, which
    // the next line tests for.
    objeto = json::parse(texto.toStdString(), nullptr, false);
    return !objeto.is_discarded() && objeto.is_object();
}

// A member read as text: absent or null reads as empty.
QString Texto(const json& objeto, const char* nombre)
{
    const auto it = objeto.find(nombre);
    if (it == objeto.end() || it->is_null())
        return {};
    // Strings come back without quotes, other values as their JSON form: 12 reads as "12" and true
    // as "true".
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

// A member that must be there.
const json& Requerido(const json& objeto, const char* nombre)
{
    const auto it = objeto.find(nombre);
    if (it == objeto.end())
        throw Exception(QStringLiteral("No se encuentra el valor JSON \"%1\".").arg(QLatin1String(nombre)));
    return *it;
}

// Missing or non-numeric members count as 0, and a fraction is cut off: 12.7 gives 12.
qint64 Entero(const json& objeto, const char* nombre)
{
    const auto it = objeto.find(nombre);
    if (it == objeto.end() || !it->is_number())
        return 0;
    return it->is_number_integer() ? it->get<qint64>() : qint64(it->get<double>());
}

// Blank ids are dropped, and so are ids already listed, whatever their case. An accepted id is
// stored as it came, without trimming.
void Anadir(QStringList& lista, const QString& id)
{
    if (Recortar(id).isEmpty() || lista.contains(id, Qt::CaseInsensitive))
        return;
    lista.append(id);
}

// Chooses the instructions placed before the question. The full-access marker has to be tested
// first because it contains the shorter one, "GetTransactSQL", and would otherwise get the
// read-only text.
QString PrefijoPregunta(const QString& Options)
{
    if (Options.contains(QLatin1String("GetTransactSQL(FullAccess)")))
        return QStringLiteral("En base al archivo script adjunto, genera una consulta Transact-SQL de acuerdo a las "
                              "siguientes intrucciones: - No debe utilizar la cláusula WITHIN - No debe incluir "
                              "comentarios La consulta SQL debe responder a la siguiente pregunta: ");
    if (Options.contains(QLatin1String("GetTransactSQL")))
        return QStringLiteral("En base al archivo script adjunto, genera una consulta Transact-SQL de acuerdo a las "
                              "siguientes intrucciones: - Debe ser de solo lectura - Si no es de solo lectura debe "
                              "devolver el texto \"Error: en este contexto no es posible generar sentencias "
                              "Transact-SQL de inserción, modificación o eliminación.\" - No debe utilizar la "
                              "cláusula WITHIN - No debe incluir comentarios La consulta SQL debe responder a la "
                              "siguiente pregunta: ");
    return QStringLiteral("Responde a la siguiente cuestión en base al contexto disponible, pero teniendo en cuenta "
                          "el contexto de la conversación completa. Si incluyes diagramas, devuélvelos como bloque "
                          "Markdown en formato ```mermaid ... ```: ");
}

std::string U8(const QString& texto) { return texto.toStdString(); }

// --- Cache files ---

QString g_carpetaCache;

// Held for every access to either cache file: one mutex for this process's
// threads, a lock file for the user's other processes.
class TBloqueoCaches {
public:
    // Waits up to 30 seconds for other processes and then raises; the mutex is released in that
    // case, since the members already built are destroyed. The mutex is not recursive, so a method
    // holding this lock must not call another one that takes it.
    TBloqueoCaches()
        : m_hilos(Mutex()), m_archivo(TOpenAIClient::CacheFolder() + QStringLiteral("/openai_cache.lock"))
    {
        if (!m_archivo.tryLock(30000))
            throw Exception(QStringLiteral("No se puede bloquear la caché de archivos de OpenAI: %1")
                                .arg(m_archivo.fileName()));
    }

private:
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    // The declaration order matters: threads of this process queue on the mutex first, so only one
    // at a time tries the lock file. Destruction runs backwards and frees the file before the
    // mutex.
    std::lock_guard<std::mutex> m_hilos;
    QLockFile m_archivo;
};

// A cache file's object: false when it is missing, blank or not a JSON
// object; a file that exists but cannot be read raises.
bool LeerCache(const QString& ruta, json& objeto)
{
    // Set up front, so each false return leaves a valid empty object. Callers that want to add
    // entries can ignore the result and go on.
    objeto = json::object();
    QFile archivo(ruta);
    if (!archivo.exists())
        return false;
    if (!archivo.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("No se puede abrir el archivo %1: %2").arg(ruta, archivo.errorString()));
    QByteArray datos = archivo.readAll();
    // EscribirCache starts its files with a UTF-8 byte order mark; it is removed before the blank
    // test and the parsing.
    if (datos.startsWith("\xEF\xBB\xBF"))
        datos.remove(0, 3);
    if (Recortar(QString::fromUtf8(datos)).isEmpty())
        return false;
    json leido = json::parse(datos.constData(), datos.constData() + datos.size(), nullptr, false);
    if (leido.is_discarded() || !leido.is_object())
        return false;
    objeto = std::move(leido);
    return true;
}

// Written whole beside the old file and renamed over it, so a reader never sees half a file.
void EscribirCache(const QString& ruta, const json& objeto)
{
    QSaveFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly))
        throw EFCreateError(QStringLiteral("No se puede crear el archivo %1: %2").arg(ruta, archivo.errorString()));
    archivo.write("\xEF\xBB\xBF");
    archivo.write(EscribirJSON(objeto));
    // A write that failed earlier also shows up here: commit then returns false and the previous
    // file stays in place.
    if (!archivo.commit())
        throw EFCreateError(QStringLiteral("No se puede escribir el archivo %1: %2").arg(ruta, archivo.errorString()));
}

// Turns "name=value" lines into members of objeto, overwriting those of the same name. Only the
// first equals sign splits, so "a=b=c" gives the name "a" and the value "b=c"; a line without one
// is skipped. When a name is repeated, the last line wins.
json ObjetoDeLineas(const QStringList& lineas, json objeto = json::object())
{
    for (const QString& linea : lineas) {
        const qsizetype igual = linea.indexOf(QLatin1Char('='));
        if (igual < 0)
            continue;
        objeto[U8(linea.left(igual))] = U8(linea.mid(igual + 1));
    }
    return objeto;
}

// The way back from ObjetoDeLineas, in the object's own order. A null value becomes a line ending
// in the equals sign, which UploadFileCached treats as no entry.
QStringList LineasDeObjeto(const json& objeto)
{
    QStringList lineas;
    for (auto it = objeto.begin(); it != objeto.end(); ++it) {
        const QString valor = it->is_string() ? QString::fromStdString(it->get<std::string>())
                              : it->is_null() ? QString()
                                              : QString::fromStdString(it->dump());
        lineas.append(QString::fromStdString(it.key()) + QLatin1Char('=') + valor);
    }
    return lineas;
}

QString Sha256Hex(const QByteArray& datos)
{
    return QString::fromLatin1(QCryptographicHash::hash(datos, QCryptographicHash::Sha256).toHex());
}

} // namespace

// Understands digits as they stand and the Spanish words from one to ten. When it returns false,
// Digits keeps whatever it held before.
bool NumberWordToDigits(const QString& Word, QString& Digits)
{
    QString palabra = Word.trimmed().toLower();
    if (palabra.isEmpty())
        return false;
    static const QRegularExpression soloDigitos(QStringLiteral("^\\d+$"));
    if (soloDigitos.match(palabra).hasMatch()) {
        Digits = palabra;
        return true;
    }
    // The accented vowels á, é, í, ó and ú lose their accent, since the table holds plain
    // spellings: "séis" is found as "seis".
    palabra.replace(QChar(0xE1), QLatin1Char('a')).replace(QChar(0xE9), QLatin1Char('e'));
    palabra.replace(QChar(0xED), QLatin1Char('i')).replace(QChar(0xF3), QLatin1Char('o'));
    palabra.replace(QChar(0xFA), QLatin1Char('u'));
    static const QList<QPair<QStringList, QString>> tabla = {
        {{QStringLiteral("un"), QStringLiteral("uno"), QStringLiteral("una")}, QStringLiteral("1")},
        {{QStringLiteral("dos")}, QStringLiteral("2")},     {{QStringLiteral("tres")}, QStringLiteral("3")},
        {{QStringLiteral("cuatro")}, QStringLiteral("4")},  {{QStringLiteral("cinco")}, QStringLiteral("5")},
        {{QStringLiteral("seis")}, QStringLiteral("6")},    {{QStringLiteral("siete")}, QStringLiteral("7")},
        {{QStringLiteral("ocho")}, QStringLiteral("8")},    {{QStringLiteral("nueve")}, QStringLiteral("9")},
        {{QStringLiteral("diez")}, QStringLiteral("10")},
    };
    for (const auto& [palabras, digitos] : tabla)
        if (palabras.contains(palabra)) {
            Digits = digitos;
            return true;
        }
    return false;
}

// Returns the trimmed text between the first StartMarker and the next EndMarker, or nothing if
// either is missing. An empty result can thus also mean that the markers enclosed only blanks.
QString ExtractBetween(const QString& Text, const QString& StartMarker, const QString& EndMarker)
{
    const qsizetype inicio = Text.indexOf(StartMarker);
    if (inicio < 0)
        return {};
    // The search for the end begins after the start marker. AskAI uses a code fence for both, so
    // searching from the beginning could find the start marker itself.
    const qsizetype desde = inicio + StartMarker.size();
    const qsizetype fin = Text.indexOf(EndMarker, desde);
    if (fin < 0)
        return {};
    return Recortar(Text.mid(desde, fin - desde));
}

QString TOpenAIClient::BaseAddress() { return DireccionAPIOpenAI; }

// The address is one global value, so a change applies to the next request of each client,
// including those already created.
void TOpenAIClient::SetBaseAddress(const QString& address) { DireccionAPIOpenAI = address; }

TOpenAIClient::TOpenAIClient(const QString& AApiKey, const QString& ALangModel)
    : FApiKey(AApiKey), FLangModel(ALangModel)
{
    // Creating a client reads the disk and waits for the cache lock, so the constructor can raise
    // even if the client will only transcribe audio.
    LoadUploadCache();
}

TOpenAIClient::~TOpenAIClient() = default;

// Replaces the previous instructions as a whole; AskAI sends them again with each question. A
// leading byte order mark is removed so that it does not become part of the text.
void TOpenAIClient::LoadInstructions(const QString& FileName)
{
    QFile archivo(FileName);
    if (!archivo.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("No se puede abrir el archivo %1: %2").arg(FileName, archivo.errorString()));
    QByteArray datos = archivo.readAll();
    if (datos.startsWith("\xEF\xBB\xBF"))
        datos.remove(0, 3);
    FInstructions = QString::fromUtf8(datos);
}

// Forgets only the lists in memory. The store id is kept, and nothing is removed at OpenAI.
void TOpenAIClient::ClearConversationFiles()
{
    FConversationFileIds.clear();
    FDirectInputFileIds.clear();
    FIndexedFileIds.clear();
}

// The file is not attached here: the next EnsureStoreFiles indexes it in the store, where
// questions can search it.
void TOpenAIClient::AddConversationFile(const QString& FileId) { Anadir(FConversationFileIds, FileId); }

// These files skip the store; AskAI lists them as input parts of each question.
void TOpenAIClient::AddDirectInputFile(const QString& FileId) { Anadir(FDirectInputFileIds, FileId); }

// Makes FileId the only file of the conversation; the direct input files are dropped as well.
void TOpenAIClient::SetConversationFile(const QString& FileId)
{
    ClearConversationFiles();
    AddConversationFile(FileId);
}

// Judges by the last extension alone, in either case, so "A.PDF" passes; the content is not looked
// at.
bool TOpenAIClient::IsSupportedForRetrieval(const QString& FileName) const
{
    const QString ext = QFileInfo(FileName).suffix().toLower();
    return ext == QLatin1String("pdf") || ext == QLatin1String("txt") || ext == QLatin1String("md")
           || ext == QLatin1String("docx") || ext == QLatin1String("pptx");
}

// Loads the whole file into memory. The result begins with "base64," and carries no scheme or
// media type.
QString TOpenAIClient::FileToDataURI(const QString& FileName) const
{
    QFile archivo(FileName);
    if (!QFileInfo::exists(FileName) || !archivo.open(QIODevice::ReadOnly))
        throw EFileNotFoundException(QStringLiteral("No se encuentra el archivo: %1").arg(FileName));
    return QStringLiteral("base64,") + QString::fromLatin1(archivo.readAll().toBase64());
}

// Extensions outside the list go as plain binary; a .wav recording from dictation is one of them.
QString TOpenAIClient::GetMimeType(const QString& FileName) const
{
    const QString ext = QFileInfo(FileName).suffix().toLower();
    if (ext == QLatin1String("xlsx"))
        return QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    if (ext == QLatin1String("xls"))
        return QStringLiteral("application/vnd.ms-excel");
    if (ext == QLatin1String("pdf"))
        return QStringLiteral("application/pdf");
    if (ext == QLatin1String("csv"))
        return QStringLiteral("text/csv");
    if (ext == QLatin1String("txt"))
        return QStringLiteral("text/plain");
    if (ext == QLatin1String("docx"))
        return QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    return QStringLiteral("application/octet-stream");
}

// Walks the "output" list and, inside each element, its "content" parts, keeping those of type
// "output_text" and joining them with CR LF. Elements of other kinds are passed over without
// complaint. An answer with no text gives a fixed Spanish sentence instead of an exception, so
// callers never get an empty string.
QString TOpenAIClient::ExtractOutputText(const QString& Data) const
{
    json raiz;
    if (!LeerObjeto(Data, raiz))
        throw Exception(QStringLiteral("La respuesta de OpenAI no contiene JSON válido."));
    const auto salida = raiz.find("output");
    if (salida == raiz.end() || !salida->is_array())
        throw Exception(QStringLiteral("La respuesta no contiene el campo \"output\"."));
    QString resultado;
    for (const json& elemento : *salida) {
        if (!elemento.is_object())
            continue;
        const auto contenido = elemento.find("content");
        if (contenido == elemento.end() || !contenido->is_array())
            continue;
        for (const json& parte : *contenido) {
            if (!parte.is_object()
                || Texto(parte, "type").compare(QLatin1String("output_text"), Qt::CaseInsensitive) != 0)
                continue;
            if (!resultado.isEmpty())
                resultado += kCRLF;
            resultado += Texto(parte, "text");
        }
    }
    if (resultado.isEmpty())
        return QStringLiteral("OpenAI no ha devuelto una respuesta de texto.");
    return resultado;
}

// ConversationId goes in as the id of the previous answer, empty for a new conversation, and comes
// out as the id of this one. The request is tried a second time only when the vector store turns
// out to be lost; any other error raises at once.
QString TOpenAIClient::AskAI(const QString& Question, QString& ConversationId, const QString& Options)
{
    // Cleared first, so that a failed question does not leave the previous counts standing.
    FLastInputTokens = 0;
    FLastOutputTokens = 0;
    EnsureStoreFiles();
    for (int intento = 1;; ++intento) {
        // Built again on each attempt, because the second one must name the new store.
        json cuerpo = json::object();
        cuerpo["model"] = U8(FLangModel);
        cuerpo["instructions"] = U8(FInstructions);
        if (!ConversationId.isEmpty())
            cuerpo["previous_response_id"] = U8(ConversationId);
        // Without a store the search tool is left out and the model answers from the instructions,
        // the conversation and the direct files.
        if (!FVectorStoreId.isEmpty()) {
            json herramienta = json::object();
            herramienta["type"] = "file_search";
            herramienta["vector_store_ids"] = json::array({U8(FVectorStoreId)});
            cuerpo["tools"] = json::array({herramienta});
        }
        json partes = json::array();
        json texto = json::object();
        texto["type"] = "input_text";
        texto["text"] = U8(PrefijoPregunta(Options) + Question);
        // The question goes first and the direct files follow it, all in a single user message.
        partes.push_back(texto);
        for (const QString& id : FDirectInputFileIds) {
            json archivo = json::object();
            archivo["type"] = "input_file";
            archivo["file_id"] = U8(id);
            partes.push_back(archivo);
        }
        json mensaje = json::object();
        mensaje["role"] = "user";
        mensaje["content"] = partes;
        cuerpo["input"] = json::array({mensaje});

        const TRespuestaAPI r = Enviar(FApiKey, "POST", QStringLiteral("/v1/responses"), kEsperasNormales, &cuerpo);
        if (EsExito(r.estado)) {
            json raiz;
            if (!LeerObjeto(r.texto, raiz))
                throw Exception(QStringLiteral("La respuesta de OpenAI no contiene JSON válido."));
            const QString id = Texto(raiz, "id");
            Requerido(raiz, "id");
            const json& uso = Requerido(raiz, "usage");
            QString respuesta = ExtractOutputText(r.texto);
            // Assigned only after the id, the usage and the text have been read. If any of them
            // raises, the caller keeps the old id and can ask again from the same point.
            ConversationId = id;
            if (uso.is_object()) {
                FLastInputTokens = Entero(uso, "input_tokens");
                FLastOutputTokens = Entero(uso, "output_tokens");
            }
            // For SQL requests only the content of the sql code block is returned, and an answer
            // without such a block becomes empty. Text beginning with "Error:" passes unchanged,
            // which lets the refusal worded in PrefijoPregunta reach the user.
            if (Options.contains(QLatin1String("GetTransactSQL")) && !respuesta.startsWith(QLatin1String("Error:")))
                respuesta = ExtractBetween(respuesta, kFence + QStringLiteral("sql"), kFence);
            return respuesta;
        }
        // A lost store is recognised by the wording of the error body, in two spellings, since the
        // status alone does not tell it from other errors.
        const bool almacenPerdido = r.texto.contains(QLatin1String("vector_store"))
                                    || r.texto.contains(QLatin1String("Vector store"));
        if (intento == 1 && !FVectorStoreId.isEmpty() && almacenPerdido) {
            // The store is gone at OpenAI: forget its cache entry, build a new one once and ask again.
            if (!FCoreCacheKey.isEmpty())
                RemoveStoreCacheEntry(FCoreCacheKey);
            FCoreCacheKey.clear();
            FVectorStoreId.clear();
            // If the old list stayed, EnsureStoreFiles would consider the files already indexed
            // and leave the new store without them.
            FIndexedFileIds.clear();
            EnsureStoreFiles();
            continue;
        }
        Fallo(QStringLiteral("Error HTTP %1: %2"), r, FApiKey);
    }
}

// Turns a dictated "arroba" plus a number from one to ten into an at sign and digits: "arroba dos"
// becomes "@2". A number written with several digits, as in "arroba 12", does not match, because
// the pattern wants a word boundary after the first digit.
QString TOpenAIClient::ReplaceSpokenAtSign(const QString& Text) const
{
    static const QRegularExpression patron(
        QStringLiteral("\\barroba\\s+(\\d|(?:un|uno|una|dos|tres|cuatro|cinco|seis|siete|ocho|nueve|diez))\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QString resultado = Text;
    // Matches are looked up in the untouched Text while the replacements go into the copy, so
    // positions do not shift under the iterator.
    auto coincidencias = patron.globalMatch(Text);
    while (coincidencias.hasNext()) {
        const QRegularExpressionMatch m = coincidencias.next();
        QString digitos;
        if (NumberWordToDigits(m.captured(1), digitos))
            resultado.replace(m.captured(0), QStringLiteral("@") + digitos, Qt::CaseInsensitive);
    }
    return resultado;
}

QString TOpenAIClient::TranscribeAudio(const QString& FileName, const QString& Model, const QString& Language)
{
    if (!QFileInfo::exists(FileName))
        throw EFileNotFoundException(QStringLiteral("No se encuentra el archivo de audio: %1").arg(FileName));
    QList<TParteFormulario> partes;
    partes.append({"model", Model.toUtf8(), {}, {}});
    if (!Recortar(Language).isEmpty()) {
        // The name of the language field depends on the model: "gpt-transcribe" and names that
        // begin with it get "languages[]", others "language". A blank Language leaves the field
        // out.
        const bool varios = Model.startsWith(QLatin1String("gpt-transcribe"), Qt::CaseInsensitive);
        partes.append({varios ? "languages[]" : "language", Language.toUtf8(), {}, {}});
    }
    partes.append({"file", {}, FileName, GetMimeType(FileName).toUtf8()});
    const TRespuestaAPI r =
        Enviar(FApiKey, "POST", QStringLiteral("/v1/audio/transcriptions"), kEsperasNormales, nullptr, &partes);
    if (!EsExito(r.estado))
        Fallo(QStringLiteral("Error transcribiendo audio (%1): %2"), r, FApiKey);
    json raiz;
    if (!LeerObjeto(r.texto, raiz))
        throw Exception(QStringLiteral("Respuesta JSON no válida en la transcripción de audio."));
    // An answer without "text" counts as an empty transcription, not as an error.
    return ReplaceSpokenAtSign(Texto(raiz, "text").trimmed());
}

// Uses the key passed in, not the client's own, and returns the id OpenAI gave the file. It
// uploads on each call; UploadFileCached is the one that avoids repeats.
QString TOpenAIClient::UploadFile(const QString& APIKey, const QString& FileName)
{
    QList<TParteFormulario> partes;
    partes.append({"purpose", "user_data", {}, {}});
    partes.append({"file", {}, FileName, GetMimeType(FileName).toUtf8()});
    const TRespuestaAPI r = Enviar(APIKey, "POST", QStringLiteral("/v1/files"), kEsperasCliente, nullptr, &partes);
    if (r.estado / 100 != 2)
        Fallo(QStringLiteral("Error al subir archivo: %1 - %2"), r, APIKey);
    json raiz;
    if (!LeerObjeto(r.texto, raiz))
        throw Exception(QStringLiteral("Respuesta JSON no válida"));
    Requerido(raiz, "id");
    return Texto(raiz, "id");
}

QString TOpenAIClient::CreateStore()
{
    json cuerpo = json::object();
    cuerpo["name"] = "QuorixERP conversation store";
    const TRespuestaAPI r = Enviar(FApiKey, "POST", QStringLiteral("/v1/vector_stores"), kEsperasNormales, &cuerpo);
    if (!EsExito(r.estado))
        Fallo(QStringLiteral("Error creando vector store (%1): %2"), r, FApiKey);
    json raiz;
    if (!LeerObjeto(r.texto, raiz))
        throw Exception(QStringLiteral("Respuesta JSON no válida al crear vector store."));
    const QString id = Texto(raiz, "id");
    // An empty id must not get through: elsewhere an empty FVectorStoreId means that there is no
    // store.
    if (id.isEmpty())
        throw Exception(QStringLiteral("No se recibió id del vector store."));
    return id;
}

// Any failure counts as "does not exist", a network error or timeout included, so false is no
// proof that the store is gone. The shorter waits keep this check brief.
bool TOpenAIClient::StoreExists(const QString& AApiKey, const QString& StoreId)
{
    try {
        return EsExito(
            Enviar(AApiKey, "GET", QStringLiteral("/v1/vector_stores/") + StoreId, kEsperasComprobacion).estado);
    } catch (...) {
        return false;
    }
}

// A store already gone, status 404, counts as deleted. On any other error the id is kept, so the
// call can be repeated.
void TOpenAIClient::DeleteStore()
{
    if (FVectorStoreId.isEmpty())
        return;
    const TRespuestaAPI r =
        Enviar(FApiKey, "DELETE", QStringLiteral("/v1/vector_stores/") + FVectorStoreId, kEsperasNormales);
    if (!EsExito(r.estado) && r.estado != 404)
        Fallo(QStringLiteral("Error eliminando vector store (%1): %2"), r, FApiKey);
    FVectorStoreId.clear();
}

// Takes the file out of the store's index only; the uploaded file itself remains until
// DeleteUploadedFile.
void TOpenAIClient::DetachStoreFile(const QString& StoreId, const QString& FileId)
{
    if (Recortar(StoreId).isEmpty() || Recortar(FileId).isEmpty())
        return;
    const TRespuestaAPI r = Enviar(FApiKey, "DELETE",
                                   QStringLiteral("/v1/vector_stores/%1/files/%2").arg(StoreId, FileId),
                                   kEsperasNormales);
    if (!EsExito(r.estado) && r.estado != 404)
        Fallo(QStringLiteral("Error eliminando archivo del vector store (%1): %2"), r, FApiKey);
}

void TOpenAIClient::DeleteUploadedFile(const QString& FileId)
{
    // With an empty id the path would address the whole file collection instead of one file.
    if (Recortar(FileId).isEmpty())
        return;
    const TRespuestaAPI r = Enviar(FApiKey, "DELETE", QStringLiteral("/v1/files/") + FileId, kEsperasNormales);
    if (!EsExito(r.estado) && r.estado != 404)
        Fallo(QStringLiteral("Error eliminando archivo subido en OpenAI (%1): %2"), r, FApiKey);
}

// Returns only when the file can be searched, because adding it merely starts the indexing.
// FIndexedFileIds is left to the caller.
void TOpenAIClient::AttachStoreFile(const QString& StoreId, const QString& FileId)
{
    json cuerpo = json::object();
    cuerpo["file_id"] = U8(FileId);
    const TRespuestaAPI r = Enviar(FApiKey, "POST", QStringLiteral("/v1/vector_stores/%1/files").arg(StoreId),
                                   kEsperasNormales, &cuerpo);
    if (!EsExito(r.estado))
        Fallo(QStringLiteral("Error indexando archivo en vector store (%1): %2"), r, FApiKey);
    WaitForIndexing(StoreId, FileId);
}

// Asks up to 120 times with a pause of 500 ms after each unfinished answer, so the pauses alone
// add up to 60 seconds before it gives up; the requests come on top. Only "completed" and "failed"
// end the wait early, and any other status counts as still running.
void TOpenAIClient::WaitForIndexing(const QString& StoreId, const QString& FileId)
{
    const QString ruta = QStringLiteral("/v1/vector_stores/%1/files/%2").arg(StoreId, FileId);
    for (int consulta = 1; consulta <= 120; ++consulta) {
        const TRespuestaAPI r = Enviar(FApiKey, "GET", ruta, kEsperasNormales, nullptr, nullptr, true);
        if (!EsExito(r.estado))
            Fallo(QStringLiteral("Error consultando estado del archivo indexado (%1): %2"), r, FApiKey);
        json raiz;
        if (!LeerObjeto(r.texto, raiz))
            throw Exception(QStringLiteral("Respuesta JSON no válida al consultar indexación."));
        const QString estado = Texto(raiz, "status");
        if (estado.compare(QLatin1String("completed"), Qt::CaseInsensitive) == 0)
            return;
        if (estado.compare(QLatin1String("failed"), Qt::CaseInsensitive) == 0) {
            QString motivo;
            const auto error = raiz.find("last_error");
            if (error != raiz.end() && error->is_object())
                motivo = Texto(*error, "message");
            // Without a message from OpenAI the whole body serves as the reason; the key is masked
            // in either case.
            if (motivo.isEmpty())
                motivo = r.texto;
            throw Exception(QStringLiteral("Falló la indexación del archivo en vector store: %1")
                                .arg(Ocultar(motivo, FApiKey)));
        }
        SleepMs(500);
    }
    throw Exception(
        QStringLiteral("Tiempo de espera agotado indexando archivo %1 en vector store %2.").arg(FileId, StoreId));
}

// Can be called before each question at little cost: no files means no store, and files already
// indexed are skipped. A store set by SeedCoreVectorStore is used as it is.
void TOpenAIClient::EnsureStoreFiles()
{
    if (FConversationFileIds.isEmpty())
        return;
    if (FVectorStoreId.isEmpty())
        FVectorStoreId = CreateStore();
    for (const QString& id : FConversationFileIds) {
        if (FIndexedFileIds.contains(id, Qt::CaseInsensitive))
            continue;
        AttachStoreFile(FVectorStoreId, id);
        // Noted only after the indexing has finished. If one file fails, the next call resumes
        // with it and does not repeat those before it.
        FIndexedFileIds.append(id);
    }
}

// The folder is created on each call if missing, so the lock and cache files always have somewhere
// to go. An empty g_carpetaCache selects the user's data location.
QString TOpenAIClient::CacheFolder()
{
    const QString carpeta =
        g_carpetaCache.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/.quorixerp")
            : g_carpetaCache;
    QDir().mkpath(carpeta);
    return carpeta;
}

// Applies to all clients of the process. It should be set before the first one is created, since
// the constructor already reads the upload cache from this folder.
void TOpenAIClient::SetCacheFolder(const QString& folder) { g_carpetaCache = folder; }

QString TOpenAIClient::GetUploadCachePath() const
{
    return CacheFolder() + QStringLiteral("/openai_upload_cache.json");
}

QString TOpenAIClient::GetStoreCachePath() { return CacheFolder() + QStringLiteral("/openai_vectorstore_cache.json"); }

// The key comes from the content and the lower-case extension, in the form "sha256|.pdf|" plus 64
// hex digits. A renamed or moved copy therefore keeps its key, and an edited file gets a new one.
// A missing or unreadable file raises.
QString TOpenAIClient::GetFileCacheKey(const QString& FileName)
{
    const QFileInfo info(FileName);
    const QString ruta = info.absoluteFilePath();
    QFile archivo(ruta);
    if (!info.isFile() || !archivo.open(QIODevice::ReadOnly))
        throw EFileNotFoundException(QStringLiteral("No se encuentra el archivo: %1").arg(ruta));
    QCryptographicHash resumen(QCryptographicHash::Sha256);
    // Reads through the device in pieces, so a large file is not loaded whole.
    resumen.addData(&archivo);
    const QString extension = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix().toLower();
    return QStringLiteral("sha256|") + extension + QLatin1Char('|') + QString::fromLatin1(resumen.result().toHex());
}

QString TOpenAIClient::GetCoreCacheKey(const QString& APIKey, const QStringList& FileKeys)
{
    QStringList claves = FileKeys;
    // Sorting makes the key independent of the order in which the files are listed.
    std::sort(claves.begin(), claves.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QString texto = APIKey;
    for (const QString& clave : claves)
        texto += QLatin1Char('|') + clave;
    // The API key is part of the text, so each key has its own stores, and only the hash reaches
    // the cache file.
    return Sha256Hex(texto.toUtf8());
}

void TOpenAIClient::LoadUploadCache()
{
    FUploadCache.clear();
    TBloqueoCaches bloqueo;
    json objeto;
    // With no usable cache file the list stays empty and files are simply uploaded again.
    if (LeerCache(GetUploadCachePath(), objeto))
        FUploadCache = LineasDeObjeto(objeto);
}

void TOpenAIClient::SaveUploadCache()
{
    // Entries another client wrote since this one loaded the file are kept: none is lost.
    TBloqueoCaches bloqueo;
    json objeto;
    LeerCache(GetUploadCachePath(), objeto);
    // This client's lines go over what the file holds, so for the same key its own value wins. The
    // lock covers both reading and writing, so no other client can write in between.
    objeto = ObjetoDeLineas(FUploadCache, std::move(objeto));
    EscribirCache(GetUploadCachePath(), objeto);
    // The list now also holds what other clients had saved, so their uploads can be reused here.
    FUploadCache = LineasDeObjeto(objeto);
}

// Looks only in the list in memory. The size test rejects a line with nothing after the equals
// sign, which would otherwise hand back an empty id.
QString TOpenAIClient::UploadFileCached(const QString& APIKey, const QString& FileName)
{
    const QString clave = GetFileCacheKey(FileName);
    const QString prefijo = clave + QLatin1Char('=');
    for (const QString& linea : std::as_const(FUploadCache))
        if (linea.startsWith(prefijo) && linea.size() > prefijo.size())
            return linea.mid(prefijo.size());
    const QString id = UploadFile(APIKey, FileName);
    FUploadCache.append(prefijo + id);
    // Saved after each single upload, so the ids obtained so far survive if a later file fails.
    SaveUploadCache();
    return id;
}

// False means there is no usable entry, and both outputs are then empty. The lock is held only
// while the file is read; the entry is examined on the copy in memory.
bool TOpenAIClient::ReadStoreCache(const QString& Key, QString& StoreId, QStringList& FileIds)
{
    StoreId.clear();
    FileIds.clear();
    json objeto;
    {
        TBloqueoCaches bloqueo;
        if (!LeerCache(GetStoreCachePath(), objeto))
            return false;
    }
    const auto entrada = objeto.find(U8(Key));
    if (entrada == objeto.end() || !entrada->is_object())
        return false;
    const QString id = Texto(*entrada, "vectorStoreId");
    if (id.isEmpty())
        return false;
    StoreId = id;
    const auto ids = entrada->find("fileIds");
    if (ids != entrada->end() && ids->is_array())
        for (const json& elemento : *ids)
            FileIds.append(elemento.is_string() ? QString::fromStdString(elemento.get<std::string>())
                                                : QString::fromStdString(elemento.dump()));
    return true;
}

// Reads, changes and writes under one lock, so the entries of other keys are kept. An existing
// entry for Key is replaced whole, not merged.
void TOpenAIClient::WriteStoreCache(const QString& Key, const QString& StoreId, const QStringList& FileIds)
{
    TBloqueoCaches bloqueo;
    json objeto;
    LeerCache(GetStoreCachePath(), objeto);
    objeto.erase(U8(Key));
    json entrada = json::object();
    entrada["vectorStoreId"] = U8(StoreId);
    entrada["fileIds"] = json::array();
    for (const QString& id : FileIds)
        entrada["fileIds"].push_back(U8(id));
    objeto[U8(Key)] = std::move(entrada);
    EscribirCache(GetStoreCachePath(), objeto);
}

void TOpenAIClient::RemoveStoreCacheEntry(const QString& Key)
{
    TBloqueoCaches bloqueo;
    json objeto;
    // The file is rewritten only if an entry was really removed.
    if (!LeerCache(GetStoreCachePath(), objeto) || objeto.erase(U8(Key)) == 0)
        return;
    EscribirCache(GetStoreCachePath(), objeto);
}

// A file that is already missing is fine; one that cannot be removed raises.
void TOpenAIClient::ClearVectorStoreCacheFile()
{
    TBloqueoCaches bloqueo;
    const QString ruta = GetStoreCachePath();
    if (QFile::exists(ruta) && !QFile::remove(ruta))
        throw EInOutError(QStringLiteral("No se puede eliminar el archivo %1").arg(ruta));
}

// Contacts no server: the answer comes from the cache and may name a store that has since been
// deleted. ACacheKey is filled in even when the result is false, so that the caller can store a
// new entry under it. A missing core file raises.
bool TOpenAIClient::TryGetCoreVectorStore(const QString& AApiKey, const QStringList& ACoreFiles,
                                          QString& AVectorStoreId, QStringList& AFileIds, QString& ACacheKey)
{
    AVectorStoreId.clear();
    AFileIds.clear();
    QStringList claves;
    for (const QString& archivo : ACoreFiles)
        claves.append(GetFileCacheKey(archivo));
    ACacheKey = GetCoreCacheKey(AApiKey, claves);
    return ReadStoreCache(ACacheKey, AVectorStoreId, AFileIds);
}

// Takes over an existing store. The files are also noted as indexed, so EnsureStoreFiles will not
// attach them again, and the key is kept so that AskAI can drop the cache entry if the store
// proves lost.
void TOpenAIClient::SeedCoreVectorStore(const QString& ACacheKey, const QString& AVectorStoreId,
                                        const QStringList& AFileIds)
{
    FCoreCacheKey = ACacheKey;
    FVectorStoreId = AVectorStoreId;
    for (const QString& id : AFileIds) {
        AddConversationFile(id);
        if (!FIndexedFileIds.contains(id, Qt::CaseInsensitive))
            FIndexedFileIds.append(id);
    }
}

// Leaves a cached store ready for the core files: a live one is kept, a dead entry is removed, and
// otherwise the files are uploaded and indexed in a new store. It runs in the calling thread and
// can take long, as it waits for each file to be indexed. Failures are swallowed, so the caller
// cannot tell whether it worked.
void TOpenAIClient::WarmUpCoreVectorStore(const QString& AApiKey, const QString& ALangModel,
                                          const QStringList& ACoreFiles)
{
    if (Recortar(AApiKey).isEmpty() || ACoreFiles.isEmpty())
        return;
    try {
        QString store, clave;
        QStringList ids;
        if (TryGetCoreVectorStore(AApiKey, ACoreFiles, store, ids, clave)) {
            if (StoreExists(AApiKey, store))
                return;
            RemoveStoreCacheEntry(clave);
        }
        TOpenAIClient cliente(AApiKey, ALangModel);
        QStringList idsArchivos;
        for (const QString& archivo : ACoreFiles) {
            const QString id = cliente.UploadFileCached(AApiKey, archivo);
            idsArchivos.append(id);
            cliente.AddConversationFile(id);
        }
        cliente.EnsureStoreFiles();
        // Written only after EnsureStoreFiles has returned, so a cached entry stands for a store
        // whose files had all been indexed.
        if (!cliente.FVectorStoreId.isEmpty())
            WriteStoreCache(clave, cliente.FVectorStoreId, idsArchivos);
    } catch (...) {
        // The first question of a conversation builds or finishes the store itself.
    }
}

// Deletes the files OpenAI lists for this API key, including those this client never uploaded,
// along with the current store and both local caches. The remote part comes first: if it raises,
// the local state is not yet cleared and the reset can be run again.
void TOpenAIClient::ResetAllContext()
{
    const bool conStore = !Recortar(FVectorStoreId).isEmpty();
    if (conStore) {
        const TRespuestaAPI r =
            Enviar(FApiKey, "GET", QStringLiteral("/v1/vector_stores/%1/files?limit=100").arg(FVectorStoreId),
                   kEsperasNormales);
        json raiz;
        if (EsExito(r.estado) && LeerObjeto(r.texto, raiz)) {
            const auto datos = raiz.find("data");
            if (datos != raiz.end() && datos->is_array())
                for (const json& elemento : *datos) {
                    if (!elemento.is_object())
                        continue;
                    // The file's id is taken from "file_id" when present, and otherwise from the
                    // element's own "id".
                    const QString id =
                        elemento.contains("file_id") ? Texto(elemento, "file_id") : Texto(elemento, "id");
                    if (!id.isEmpty())
                        DetachStoreFile(FVectorStoreId, id);
                }
        }
    }
    // The last id handled is the cursor for the next page, and it is percent-encoded because it
    // goes into the query string.
    QString ultimo;
    for (;;) {
        QString ruta = QStringLiteral("/v1/files?limit=100");
        if (!ultimo.isEmpty())
            ruta += QStringLiteral("&after=") + QString::fromLatin1(QUrl::toPercentEncoding(ultimo));
        const TRespuestaAPI r = Enviar(FApiKey, "GET", ruta, kEsperasNormales);
        if (!EsExito(r.estado))
            Fallo(QStringLiteral("Error listando archivos del Storage de OpenAI (%1): %2"), r, FApiKey);
        json raiz;
        if (!LeerObjeto(r.texto, raiz))
            throw Exception(QStringLiteral("Respuesta JSON no válida al listar archivos del Storage de OpenAI."));
        bool listado = false;
        const auto datos = raiz.find("data");
        if (datos != raiz.end() && datos->is_array())
            for (const json& elemento : *datos) {
                if (!elemento.is_object())
                    continue;
                const QString id = Texto(elemento, "id");
                if (id.isEmpty())
                    continue;
                DeleteUploadedFile(id);
                ultimo = id;
                listado = true;
            }
        const auto mas = raiz.find("has_more");
        // Stops when the page held no usable id, even if "has_more" is true; the cursor would not
        // move and the same page would come back forever.
        if (!listado || mas == raiz.end() || !mas->is_boolean() || !mas->get<bool>())
            break;
    }
    if (conStore)
        DeleteStore();
    // Cleared here too because DeleteStore is skipped when the id holds only blanks.
    FVectorStoreId.clear();
    FCoreCacheKey.clear();
    FConversationFileIds.clear();
    FDirectInputFileIds.clear();
    FIndexedFileIds.clear();
    FUploadCache.clear();
    {
        // A reset empties the file outright: no merging back what it held.
        TBloqueoCaches bloqueo;
        EscribirCache(GetUploadCachePath(), json::object());
    }
    // Called outside the block above because it takes the same lock itself; inside, the thread
    // would be waiting for a mutex it already holds.
    ClearVectorStoreCacheFile();
}

// Finds the core files by name without regard to case, so "Guia.pdf" matches "guia.PDF" on a file
// system that tells them apart, and passes on the path as spelled on disk. A name with no match is
// passed on as given, and WarmUpCoreVectorStore then ends without building a store. An empty
// PathBaseDatosGeneral means the current folder.
void CalentarAlmacenNucleoIA(const QString& ApiKey, const QString& Modelo, const QStringList& ArchivosNucleo)
{
    const QDir carpeta(PathBaseDatosGeneral.isEmpty() ? QDir::currentPath() : PathBaseDatosGeneral);
    const QStringList presentes = carpeta.entryList(QDir::Files | QDir::Hidden);
    QStringList rutas;
    for (const QString& nombre : ArchivosNucleo) {
        QString ruta = carpeta.filePath(nombre);
        for (const QString& presente : presentes)
            if (presente.compare(nombre, Qt::CaseInsensitive) == 0) {
                ruta = carpeta.filePath(presente);
                break;
            }
        rutas.append(ruta);
    }
    TOpenAIClient::WarmUpCoreVectorStore(ApiKey, Modelo, rutas);
}
