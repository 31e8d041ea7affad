#include "genew/ai/OpenAIClient.h"

#include "genew/common/VariablesGlobales.h"
#include "platform/net/ClienteHTTP.h"
#include "platform/rtl/DateTime.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using json = nlohmann::ordered_json;

namespace {

const QString kCRLF = QStringLiteral("\r\n");
const QString kFence = QStringLiteral("```");

struct TEsperas {
    int conexionMs;
    int respuestaMs;
};
constexpr TEsperas kEsperasNormales{30000, 180000};
constexpr TEsperas kEsperasComprobacion{15000, 30000};
constexpr TEsperas kEsperasCliente{0, 0};

struct TRespuestaAPI {
    int estado = 0;
    QString texto;
};

bool EsBlancoOControl(QChar c) { return c.unicode() <= 32; }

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
    if (!clave.isEmpty())
        texto.replace(clave, QStringLiteral("********"));
    return texto;
}

// One request to the API, on a fresh client; network failures raise.
TRespuestaAPI Enviar(const QString& clave, const QByteArray& metodo, const QString& ruta, TEsperas esperas,
                     const json* cuerpo = nullptr, const QList<TParteFormulario>* partes = nullptr,
                     bool tipoJSONSinCuerpo = false)
{
    const QString base = TOpenAIClient::BaseAddress();
    if (!base.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) && !EsDireccionLocal(base))
        throw Exception(QStringLiteral("La dirección de la API de OpenAI debe usar HTTPS: %1").arg(base));
    if (clave.contains(QLatin1Char('\r')) || clave.contains(QLatin1Char('\n')))
        throw Exception(QStringLiteral("La clave de la API de OpenAI contiene saltos de línea."));
    TPeticionHTTP peticion;
    peticion.metodo = metodo;
    peticion.url = base + ruta;
    peticion.esperaConexionMs = esperas.conexionMs;
    peticion.esperaRespuestaMs = esperas.respuestaMs;
    peticion.cabeceras.append(QPair<QByteArray, QByteArray>("Authorization", "Bearer " + clave.toUtf8()));
    if (cuerpo) {
        peticion.conCuerpo = true;
        peticion.cuerpo = EscribirJSON(*cuerpo);
        peticion.cabeceras.append(QPair<QByteArray, QByteArray>("Content-Type", "application/json"));
    } else if (partes) {
        QByteArray tipo;
        QString error;
        if (!CuerpoMultipart(*partes, peticion.cuerpo, tipo, error))
            throw EFOpenError(error);
        peticion.conCuerpo = true;
        peticion.cabeceras.append(QPair<QByteArray, QByteArray>("Content-Type", tipo));
    } else if (tipoJSONSinCuerpo) {
        peticion.cabeceras.append(QPair<QByteArray, QByteArray>("Content-Type", "application/json"));
    }
    TRespuestaHTTP respuesta;
    QString error;
    if (!ClienteHTTP().Ejecutar(peticion, respuesta, error))
        throw Exception(Ocultar(error, clave));
    return {respuesta.estado, QString::fromUtf8(respuesta.cuerpo)};
}

bool EsExito(int estado) { return estado >= 200 && estado <= 299; }

[[noreturn]] void Fallo(const QString& plantilla, const TRespuestaAPI& r, const QString& clave)
{
    throw Exception(plantilla.arg(r.estado).arg(Ocultar(r.texto, clave)));
}

// The answer's body as a JSON object; null when it is none.
bool LeerObjeto(const QString& texto, json& objeto)
{
    objeto = json::parse(texto.toStdString(), nullptr, false);
    return !objeto.is_discarded() && objeto.is_object();
}

// A member read as text: absent or null reads as empty.
QString Texto(const json& objeto, const char* nombre)
{
    const auto it = objeto.find(nombre);
    if (it == objeto.end() || it->is_null())
        return {};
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

qint64 Entero(const json& objeto, const char* nombre)
{
    const auto it = objeto.find(nombre);
    if (it == objeto.end() || !it->is_number())
        return 0;
    return it->is_number_integer() ? it->get<qint64>() : qint64(it->get<double>());
}

void Anadir(QStringList& lista, const QString& id)
{
    if (Recortar(id).isEmpty() || lista.contains(id, Qt::CaseInsensitive))
        return;
    lista.append(id);
}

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

} // namespace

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

QString ExtractBetween(const QString& Text, const QString& StartMarker, const QString& EndMarker)
{
    const qsizetype inicio = Text.indexOf(StartMarker);
    if (inicio < 0)
        return {};
    const qsizetype desde = inicio + StartMarker.size();
    const qsizetype fin = Text.indexOf(EndMarker, desde);
    if (fin < 0)
        return {};
    return Recortar(Text.mid(desde, fin - desde));
}

QString TOpenAIClient::BaseAddress() { return DireccionAPIOpenAI; }

void TOpenAIClient::SetBaseAddress(const QString& address) { DireccionAPIOpenAI = address; }

TOpenAIClient::TOpenAIClient(const QString& AApiKey, const QString& ALangModel)
    : FApiKey(AApiKey), FLangModel(ALangModel)
{
}

TOpenAIClient::~TOpenAIClient() = default;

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

void TOpenAIClient::ClearConversationFiles()
{
    FConversationFileIds.clear();
    FDirectInputFileIds.clear();
    FIndexedFileIds.clear();
}

void TOpenAIClient::AddConversationFile(const QString& FileId) { Anadir(FConversationFileIds, FileId); }

void TOpenAIClient::AddDirectInputFile(const QString& FileId) { Anadir(FDirectInputFileIds, FileId); }

void TOpenAIClient::SetConversationFile(const QString& FileId)
{
    ClearConversationFiles();
    AddConversationFile(FileId);
}

bool TOpenAIClient::IsSupportedForRetrieval(const QString& FileName) const
{
    const QString ext = QFileInfo(FileName).suffix().toLower();
    return ext == QLatin1String("pdf") || ext == QLatin1String("txt") || ext == QLatin1String("md")
           || ext == QLatin1String("docx") || ext == QLatin1String("pptx");
}

QString TOpenAIClient::FileToDataURI(const QString& FileName) const
{
    QFile archivo(FileName);
    if (!QFileInfo::exists(FileName) || !archivo.open(QIODevice::ReadOnly))
        throw EFileNotFoundException(QStringLiteral("No se encuentra el archivo: %1").arg(FileName));
    return QStringLiteral("base64,") + QString::fromLatin1(archivo.readAll().toBase64());
}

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

QString TOpenAIClient::AskAI(const QString& Question, QString& ConversationId, const QString& Options)
{
    FLastInputTokens = 0;
    FLastOutputTokens = 0;
    EnsureStoreFiles();
    for (int intento = 1;; ++intento) {
        json cuerpo = json::object();
        cuerpo["model"] = U8(FLangModel);
        cuerpo["instructions"] = U8(FInstructions);
        if (!ConversationId.isEmpty())
            cuerpo["previous_response_id"] = U8(ConversationId);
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
            ConversationId = id;
            if (uso.is_object()) {
                FLastInputTokens = Entero(uso, "input_tokens");
                FLastOutputTokens = Entero(uso, "output_tokens");
            }
            if (Options.contains(QLatin1String("GetTransactSQL")) && !respuesta.startsWith(QLatin1String("Error:")))
                respuesta = ExtractBetween(respuesta, kFence + QStringLiteral("sql"), kFence);
            return respuesta;
        }
        const bool almacenPerdido = r.texto.contains(QLatin1String("vector_store"))
                                    || r.texto.contains(QLatin1String("Vector store"));
        if (intento == 1 && !FVectorStoreId.isEmpty() && almacenPerdido) {
            // The store is gone at OpenAI: build a new one once and ask again.
            FCoreCacheKey.clear();
            FVectorStoreId.clear();
            FIndexedFileIds.clear();
            EnsureStoreFiles();
            continue;
        }
        Fallo(QStringLiteral("Error HTTP %1: %2"), r, FApiKey);
    }
}

QString TOpenAIClient::ReplaceSpokenAtSign(const QString& Text) const
{
    static const QRegularExpression patron(
        QStringLiteral("\\barroba\\s+(\\d|(?:un|uno|una|dos|tres|cuatro|cinco|seis|siete|ocho|nueve|diez))\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QString resultado = Text;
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
    return ReplaceSpokenAtSign(Texto(raiz, "text").trimmed());
}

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
    if (id.isEmpty())
        throw Exception(QStringLiteral("No se recibió id del vector store."));
    return id;
}

bool TOpenAIClient::StoreExists(const QString& AApiKey, const QString& StoreId)
{
    try {
        return EsExito(
            Enviar(AApiKey, "GET", QStringLiteral("/v1/vector_stores/") + StoreId, kEsperasComprobacion).estado);
    } catch (...) {
        return false;
    }
}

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
    if (Recortar(FileId).isEmpty())
        return;
    const TRespuestaAPI r = Enviar(FApiKey, "DELETE", QStringLiteral("/v1/files/") + FileId, kEsperasNormales);
    if (!EsExito(r.estado) && r.estado != 404)
        Fallo(QStringLiteral("Error eliminando archivo subido en OpenAI (%1): %2"), r, FApiKey);
}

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
        FIndexedFileIds.append(id);
    }
}
