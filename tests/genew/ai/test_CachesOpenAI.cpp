// The OpenAI client's two cache files (uploads by content, the core
// documents' store) and the warm-up, against the loopback server: what is
// uploaded, what is written byte for byte, and nothing lost between threads.
#include "genew/ai/OpenAIClient.h"

#include "genew/common/VariablesGlobales.h"

#include "platform/rtl/DateTime.h"
#include "support/ServidorHTTPPrueba.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <thread>

namespace {

const char* const kClave = "sk-prueba-123456";
// The UTF-8 mark that the client writes at the start of both cache files.
const char* const kBOM = "\xEF\xBB\xBF";
// Digests written out by hand, so the keys are compared with fixed values and not with a second
// run of the same hashing.
const std::string kHola = "b221d9dbb083a7f33428d7c2a3c3198ae925614d70210e28716ccaa7cd4ddb79"; // "hola"
const std::string kAdios = "d8542114d7d40f3c82fc0919efc644df30f4e827c2bd6b83b9dbec8358b2fbc4"; // "adios"

// Opens the client's protected cache functions and lets the tests read its state. It overrides
// nothing, so what is tested is the client's own behaviour.
class TClienteCache : public TOpenAIClient {
public:
    using TOpenAIClient::TOpenAIClient;
    using TOpenAIClient::GetCoreCacheKey;
    using TOpenAIClient::GetFileCacheKey;
    using TOpenAIClient::ReadStoreCache;
    using TOpenAIClient::RemoveStoreCacheEntry;
    using TOpenAIClient::WriteStoreCache;
    // These return references into the client, so they show its present state and last only as
    // long as it does.
    const QString& StoreId() const { return FVectorStoreId; }
    const QString& CoreKey() const { return FCoreCacheKey; }
    const QStringList& Uploads() const { return FUploadCache; }
    const QStringList& ConversationFiles() const { return FConversationFileIds; }
    const QStringList& IndexedFiles() const { return FIndexedFileIds; }
};

// No test of this program touches the user's own cache folder.
class TCarpetaCachePrueba : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The folder is made here and not in the constructor, because the object itself is created
        // during static initialisation, before main.
        m_carpeta = std::make_unique<QTemporaryDir>();
        TOpenAIClient::SetCacheFolder(m_carpeta->path());
    }
    void TearDown() override { TOpenAIClient::SetCacheFolder(QString()); }

private:
    std::unique_ptr<QTemporaryDir> m_carpeta;
};
// Initialising this variable registers the environment before main runs the tests. GoogleTest
// takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const g_carpetaCache =
    ::testing::AddGlobalTestEnvironment(new TCarpetaCachePrueba);

// Gives each test its own loopback server, cache folder and source files. The address, cache
// folder and sleep function are global to the program, so TearDown puts them back.
class CachesOpenAI : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_baseAnterior = TOpenAIClient::BaseAddress();
        TOpenAIClient::SetBaseAddress(servidor.Base());
        // This is the folder the environment set, so between tests the client still points at a
        // temporary folder.
        m_cacheAnterior = TOpenAIClient::CacheFolder();
        TOpenAIClient::SetCacheFolder(cache.path());
        SetSleep([](int) {});
    }
    void TearDown() override
    {
        SetSleep(nullptr);
        TOpenAIClient::SetCacheFolder(m_cacheAnterior);
        TOpenAIClient::SetBaseAddress(m_baseAnterior);
    }
    // Writing a name a second time replaces its content, which is how the tests change a document.
    // The file is closed on return. A subfolder in the name must already exist.
    QString Archivo(const QString& nombre, const QByteArray& datos)
    {
        const QString ruta = archivos.filePath(nombre);
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(datos);
        return ruta;
    }
    static std::string Leer(const QString& ruta)
    {
        QFile f(ruta);
        // The text for a missing file differs from an empty string, so a test can tell a file that
        // was not written from one written empty.
        if (!f.open(QIODevice::ReadOnly))
            return "(no existe)";
        return f.readAll().toStdString();
    }
    // Writes the bytes untouched: no mark is added and line ends are not translated, so a test
    // decides exactly what the client finds.
    void Escribir(const QString& ruta, const std::string& datos)
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(datos.data(), qint64(datos.size()));
    }
    QString Subidas() const { return cache.filePath(QStringLiteral("openai_upload_cache.json")); }
    QString Stores() const { return cache.filePath(QStringLiteral("openai_vectorstore_cache.json")); }
    // Counts the upload requests that reached the server, whatever it answered.
    size_t SubidasHechas() const { return servidor.Peticiones("POST", "/v1/files").size(); }
    // The ids are handed out in the order given, one to each upload.
    void SubidasResponden(std::initializer_list<std::string> ids)
    {
        for (const std::string& id : ids)
            servidor.Responder("POST", "/v1/files", 200, R"({"id":")" + id + "\"}");
    }
    // A store that is created and indexes the given files at once.
    void StoreNuevo(const std::string& store, std::initializer_list<std::string> archivosIndexados)
    {
        // Answers to the same address queue up, so a second call prepares the store that will be
        // created next. Its files must be listed in the order in which the client adds them.
        servidor.Responder("POST", "/v1/vector_stores", 200, R"({"id":")" + store + "\"}");
        for (const std::string& archivo : archivosIndexados) {
            servidor.Responder("POST", "/v1/vector_stores/" + store + "/files", 200, R"({"id":")" + archivo + "\"}");
            // The first look at the file's state already says completed, so waiting for the index
            // ends at once.
            servidor.Responder("GET", "/v1/vector_stores/" + store + "/files/" + archivo, 200,
                               R"({"status":"completed"})");
        }
    }

    TServidorHTTPPrueba servidor;
    QTemporaryDir cache;
    QTemporaryDir archivos;

private:
    QString m_baseAnterior;
    QString m_cacheAnterior;
};

TEST_F(CachesOpenAI, LaClaveDeArchivoEsElContenidoYLaExtension)
{
    struct Caso {
        const char* nombre;
        QString primero, segundo;
        bool mismaClave;
    };
    const Caso casos[] = {
        {"mismo contenido, otro nombre", QStringLiteral("a.txt"), QStringLiteral("sub/b.TXT"), true},
        {"mismo contenido, otra extensión", QStringLiteral("a.txt"), QStringLiteral("a.md"), false},
    };
    // The second name lies in a subfolder, which writing a file does not create.
    QDir(archivos.path()).mkpath(QStringLiteral("sub"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString uno = Archivo(c.primero, "hola");
        const QString dos = Archivo(c.segundo, "hola");
        // Compares whether the keys are equal with what the case expects, so one line serves equal
        // and different pairs.
        EXPECT_EQ(TClienteCache::GetFileCacheKey(uno) == TClienteCache::GetFileCacheKey(dos), c.mismaClave);
    }
    // The extension goes into the key in lower case and with its dot: x.TXT holding hola gives
    // sha256|.txt| and the digest.
    EXPECT_EQ(TClienteCache::GetFileCacheKey(Archivo(QStringLiteral("x.TXT"), "hola")).toStdString(),
              "sha256|.txt|" + kHola);
    // Without an extension the middle part is empty, but both bars stay.
    EXPECT_EQ(TClienteCache::GetFileCacheKey(Archivo(QStringLiteral("sinextension"), "hola")).toStdString(),
              "sha256||" + kHola);
    const QString falta = archivos.filePath(QStringLiteral("falta.txt"));
    EXPECT_EQ(MensajeExcepcion([&] { TClienteCache::GetFileCacheKey(falta); }),
              "No se encuentra el archivo: " + falta.toStdString());
}

TEST_F(CachesOpenAI, UnContenidoSeSubeUnaVezPorExtension)
{
    // Three files but only two ids: a.txt and b.txt share content and extension, so the second
    // upload is the one for c.md.
    SubidasResponden({"file-1", "file-2"});
    const QString a = Archivo(QStringLiteral("a.txt"), "hola");
    const QString b = Archivo(QStringLiteral("b.txt"), "hola");
    const QString c = Archivo(QStringLiteral("c.md"), "hola");
    {
        // This client is gone before the next is made, so the second can know of the uploads only
        // through the file.
        TClienteCache cliente(kClave, "gpt-prueba");
        EXPECT_EQ(cliente.UploadFileCached(kClave, a), "file-1");
        EXPECT_EQ(cliente.UploadFileCached(kClave, b), "file-1");
        EXPECT_EQ(SubidasHechas(), 1u);
        EXPECT_EQ(cliente.UploadFileCached(kClave, c), "file-2");
        EXPECT_EQ(SubidasHechas(), 2u);
    }
    // Compared byte for byte: the mark first, no spaces, and the entries in the order they were
    // added.
    EXPECT_EQ(Leer(Subidas()), std::string(kBOM) + R"({"sha256|.txt|)" + kHola + R"(":"file-1","sha256|.md|)"
                                   + kHola + R"(":"file-2"})");
    // Another client reads the file: nothing is uploaded again.
    TClienteCache otro(kClave, "gpt-prueba");
    EXPECT_EQ(otro.UploadFileCached(kClave, c), "file-2");
    EXPECT_EQ(SubidasHechas(), 2u);
    // The digest is part of the key, so a file that is missing is an error even when the cache
    // holds entries.
    EXPECT_THROW(otro.UploadFileCached(kClave, archivos.filePath(QStringLiteral("falta.txt"))),
                 EFileNotFoundException);
}

TEST_F(CachesOpenAI, UnaCacheDeSubidasIlegibleCuentaComoVaciaYSeReescribe)
{
    // A list in place of an object, an object cut short, nothing at all, blanks only, and a lone
    // string: none of them can hold entries.
    const std::string casos[] = {"[\"sha256|.txt|x\",\"file-9\"]", "{\"roto\":", "", "  \r\n", "\"texto\""};
    for (const std::string& contenido : casos) {
        SCOPED_TRACE(contenido);
        Escribir(Subidas(), std::string(kBOM) + contenido);
        servidor.Responder("POST", "/v1/files", 200, R"({"id":"file-1"})");
        TClienteCache cliente(kClave, "gpt-prueba");
        // The cache is read when the client is built, so an unreadable file must show as an empty
        // list here and not as an exception.
        EXPECT_TRUE(cliente.Uploads().isEmpty());
        EXPECT_EQ(cliente.UploadFileCached(kClave, Archivo(QStringLiteral("a.txt"), "hola")), "file-1");
        // The earlier content is replaced, not added to: only the new entry is left, after the
        // mark.
        EXPECT_EQ(Leer(Subidas()), std::string(kBOM) + R"({"sha256|.txt|)" + kHola + R"(":"file-1"})");
    }
}

TEST_F(CachesOpenAI, LaClaveDelNucleoNoDependeDelOrdenSiDelContenido)
{
    const QString a = Archivo(QStringLiteral("Database.txt"), "hola");
    const QString b = Archivo(QStringLiteral("Forgkeys.txt"), "adios");
    QString store, claveAB, claveBA, claveCambiada;
    QStringList ids;
    // A lookup that finds no store still returns the computed key, and the checks below compare
    // those keys.
    EXPECT_FALSE(TOpenAIClient::TryGetCoreVectorStore(kClave, {a, b}, store, ids, claveAB));
    EXPECT_FALSE(TOpenAIClient::TryGetCoreVectorStore(kClave, {b, a}, store, ids, claveBA));
    // The fixed value pins how the key is made. A change to that calculation would leave the
    // stores already recorded in the cache without a match.
    EXPECT_EQ(claveAB.toStdString(), "fa5f606a5f9ed2e30767c38dfffd1eb56047799a13ddd4228441f7ca34be748b");
    EXPECT_EQ(claveAB, claveBA);
    // The new content has the same name and length and differs in one letter's case, so only
    // reading the bytes can tell the two apart.
    Archivo(QStringLiteral("Forgkeys.txt"), "adioS");
    EXPECT_FALSE(TOpenAIClient::TryGetCoreVectorStore(kClave, {a, b}, store, ids, claveCambiada));
    EXPECT_NE(claveCambiada, claveAB);
    QString otraClave;
    // The API key takes part as well: the same documents under another API key give another cache
    // key, and so another store.
    TOpenAIClient::TryGetCoreVectorStore(QStringLiteral("sk-otra"), {a, b}, store, ids, otraClave);
    EXPECT_NE(otraClave, claveCambiada);
    // One missing document stops the calculation. A key made from the rest would stand for a
    // different set.
    EXPECT_THROW(TOpenAIClient::TryGetCoreVectorStore(kClave, {a, archivos.filePath(QStringLiteral("no.txt"))},
                                                      store, ids, otraClave),
                 EFileNotFoundException);
}

TEST_F(CachesOpenAI, LecturaYEscrituraDeLaCacheDeStores)
{
    TClienteCache::WriteStoreCache(QStringLiteral("k1"), QStringLiteral("vs_1"), {"file-a", "file-b"});
    TClienteCache::WriteStoreCache(QStringLiteral("k2"), QStringLiteral("vs_2"), {});
    // Writing k1 again replaces its entry and moves it to the end, which is why the expected text
    // has k2 first. An entry without files keeps an empty list.
    TClienteCache::WriteStoreCache(QStringLiteral("k1"), QStringLiteral("vs_3"), {"file-c"});
    EXPECT_EQ(Leer(Stores()), std::string(kBOM) + R"({"k2":{"vectorStoreId":"vs_2","fileIds":[]},)"
                                  R"("k1":{"vectorStoreId":"vs_3","fileIds":["file-c"]}})");
    QString store;
    QStringList ids;
    EXPECT_TRUE(TClienteCache::ReadStoreCache(QStringLiteral("k1"), store, ids));
    EXPECT_EQ(store, "vs_3");
    EXPECT_EQ(ids, QStringList{"file-c"});

    // Entries that find nothing, and empty the outputs.
    struct Caso {
        const char* nombre;
        std::string contenido;
    };
    // Each case lacks a usable store id under k: absent, null, empty, not inside an object, under
    // another key, inside a list, or in text cut short.
    const Caso casos[] = {
        {"sin id", R"({"k":{"fileIds":["f"]}})"},
        {"id nulo", R"({"k":{"vectorStoreId":null}})"},
        {"id vacío", R"({"k":{"vectorStoreId":""}})"},
        {"no es objeto", R"({"k":"vs_1"})"},
        {"sin la clave", R"({"otra":{"vectorStoreId":"vs_1"}})"},
        {"una lista", R"([{"k":{"vectorStoreId":"vs_1"}}])"},
        {"roto", R"({"k":{"vectorStoreId":"vs_1")"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Escribir(Stores(), c.contenido);
        // The outputs start with old values, so finding them empty shows that the failed read
        // cleared them.
        store = QStringLiteral("antes");
        ids = QStringList{QStringLiteral("antes")};
        EXPECT_FALSE(TClienteCache::ReadStoreCache(QStringLiteral("k"), store, ids));
        EXPECT_TRUE(store.isEmpty());
        EXPECT_TRUE(ids.isEmpty());
    }

    // Removing an entry that is not there leaves the file as it was.
    Escribir(Stores(), R"({ "k": {"vectorStoreId":"vs_1"} })");
    TClienteCache::RemoveStoreCacheEntry(QStringLiteral("otra"));
    // The spaces and the missing mark are still there, so the file was not even written again with
    // equal content.
    EXPECT_EQ(Leer(Stores()), R"({ "k": {"vectorStoreId":"vs_1"} })");
    TClienteCache::RemoveStoreCacheEntry(QStringLiteral("k"));
    // A real removal does write the file again: it gains the mark and keeps an empty object.
    EXPECT_EQ(Leer(Stores()), std::string(kBOM) + "{}");
    TOpenAIClient::ClearVectorStoreCacheFile();
    EXPECT_FALSE(QFile::exists(Stores()));
    // The file is already gone by now, and clearing it again must not fail.
    TOpenAIClient::ClearVectorStoreCacheFile();
}

TEST_F(CachesOpenAI, ElCalentamientoCreaElStoreUnaVezYSoloSubeLoCambiado)
{
    const QString a = Archivo(QStringLiteral("Database.txt"), "hola");
    const QString b = Archivo(QStringLiteral("Forgkeys.txt"), "adios");
    // The first warm-up takes file-a and file-b. file-b2 waits for the changed document.
    SubidasResponden({"file-a", "file-b", "file-b2"});
    // The server repeats its last answer: both stores are queued before the first is asked for.
    StoreNuevo("vs_1", {"file-a", "file-b"});
    // The second store lists file-a too: the unchanged document is added by its old id without
    // going up again.
    StoreNuevo("vs_2", {"file-a", "file-b2"});
    TOpenAIClient::WarmUpCoreVectorStore(kClave, "gpt-prueba", {a, b});
    QString store, clave;
    QStringList ids;
    // The documents are asked for in the other order and still match, while the ids come back in
    // the order in which they were recorded.
    ASSERT_TRUE(TOpenAIClient::TryGetCoreVectorStore(kClave, {b, a}, store, ids, clave));
    EXPECT_EQ(store, "vs_1");
    EXPECT_EQ(ids, (QStringList{"file-a", "file-b"}));
    EXPECT_EQ(SubidasHechas(), 2u);
    EXPECT_EQ(servidor.Peticiones("POST", "/v1/vector_stores").size(), 1u);
    // The store is created with a name alone; its files are added by separate requests.
    EXPECT_EQ(servidor.Peticiones("POST", "/v1/vector_stores")[0].cuerpo,
              R"({"name":"QuorixERP conversation store"})");

    // A live store is trusted: nothing more is sent but the check.
    servidor.Responder("GET", "/v1/vector_stores/vs_1", 200, R"({"id":"vs_1"})");
    const size_t antes = servidor.Peticiones().size();
    TOpenAIClient::WarmUpCoreVectorStore(kClave, "gpt-prueba", {b, a});
    // The one extra request is the check that vs_1 still exists. The documents are hashed locally
    // and their order does not matter.
    EXPECT_EQ(servidor.Peticiones().size(), antes + 1);

    // One byte changed: only that file goes up, into a new store.
    Archivo(QStringLiteral("Forgkeys.txt"), "adioS");
    TOpenAIClient::WarmUpCoreVectorStore(kClave, "gpt-prueba", {a, b});
    // Three uploads in total and not four: Database.txt is still found in the upload cache.
    EXPECT_EQ(SubidasHechas(), 3u);
    QString storeNuevo, claveNueva;
    ASSERT_TRUE(TOpenAIClient::TryGetCoreVectorStore(kClave, {a, b}, storeNuevo, ids, claveNueva));
    EXPECT_EQ(storeNuevo, "vs_2");
    EXPECT_EQ(ids, (QStringList{"file-a", "file-b2"}));
    EXPECT_NE(claveNueva, clave);
}

TEST_F(CachesOpenAI, UnStorePerdidoSeSustituye)
{
    const QString a = Archivo(QStringLiteral("Database.txt"), "hola");
    QString store, clave;
    QStringList ids;
    // Called only for the key it computes. The cache is still empty, so its result is ignored.
    TOpenAIClient::TryGetCoreVectorStore(kClave, {a}, store, ids, clave);
    TClienteCache::WriteStoreCache(clave, QStringLiteral("vs_viejo"), {"file-a"});
    // The first store answered goes to the conversation and the second to the warm-up further
    // down, so this order has to match the order of the test.
    StoreNuevo("vs_conversacion", {"file-a"});
    StoreNuevo("vs_nuevo", {"file-x"});

    // A conversation seeded from the stale entry fails once, builds a store and asks again.
    {
        ASSERT_TRUE(TOpenAIClient::TryGetCoreVectorStore(kClave, {a}, store, ids, clave));
        TClienteCache cliente(kClave, "gpt-prueba");
        // Seeding only fills the client's state with the recorded store and files. No request is
        // sent to ask whether the store still exists.
        cliente.SeedCoreVectorStore(clave, store, ids);
        EXPECT_EQ(cliente.StoreId(), "vs_viejo");
        EXPECT_EQ(cliente.CoreKey(), clave);
        EXPECT_EQ(cliente.ConversationFiles(), QStringList{"file-a"});
        EXPECT_EQ(cliente.IndexedFiles(), QStringList{"file-a"});
        EXPECT_TRUE(servidor.Peticiones().empty());
        // Two answers wait at the same address: the first question is told that the store is
        // missing, and the repeated one gets its text.
        servidor.Responder("POST", "/v1/responses", 404,
                           R"({"error":{"message":"Vector store with id vs_viejo not found."}})");
        servidor.Responder("POST", "/v1/responses", 200,
                           R"({"id":"resp_1","output":[{"content":[{"type":"output_text","text":"Hola"}]}],)"
                           R"("usage":{}})");
        QString conversacion;
        EXPECT_EQ(cliente.AskAI(QStringLiteral("¿Qué?"), conversacion, QString()), "Hola");
        EXPECT_EQ(cliente.StoreId(), "vs_conversacion");
        // The conversation now uses a store of its own, so it no longer carries the key of the
        // shared entry.
        EXPECT_TRUE(cliente.CoreKey().isEmpty());
        EXPECT_EQ(servidor.Peticiones("POST", "/v1/responses").size(), 2u);
        // The stale entry is gone; the conversation's own store is not recorded.
        EXPECT_FALSE(TOpenAIClient::TryGetCoreVectorStore(kClave, {a}, store, ids, clave));
    }

    // The warm-up finds a stale entry: it removes it and records a new store.
    TClienteCache::WriteStoreCache(clave, QStringLiteral("vs_viejo"), {"file-a"});
    servidor.Responder("GET", "/v1/vector_stores/vs_viejo", 404, R"({"error":{"message":"not found"}})");
    // Only the store entry was written by hand and the upload cache is empty, so the warm-up has
    // to upload the document and gets file-x.
    SubidasResponden({"file-x"});
    TOpenAIClient::WarmUpCoreVectorStore(kClave, "gpt-prueba", {a});
    ASSERT_TRUE(TOpenAIClient::TryGetCoreVectorStore(kClave, {a}, store, ids, clave));
    EXPECT_EQ(store, "vs_nuevo");
    EXPECT_EQ(ids, QStringList{"file-x"});
}

TEST_F(CachesOpenAI, ElCalentamientoDeInicioBuscaLosArchivosSinMirarMayusculas)
{
    // The names on disk differ in case from those asked for below, so on a case-sensitive file
    // system opening them as asked would fail.
    const QString a = Archivo(QStringLiteral("DATABASE.TXT"), "hola");
    const QString b = Archivo(QStringLiteral("forgkeys.TXT"), "adios");
    const QString c = Archivo(QStringLiteral("DBFuncs.txt"), "funciones");
    SubidasResponden({"file-a", "file-b", "file-c"});
    StoreNuevo("vs_1", {"file-a", "file-b", "file-c"});
    // The program's path is global and the fixture does not keep it. It is put back right after
    // the call, before any ASSERT can leave the test.
    const QString anterior = PathBaseDatosGeneral;
    PathBaseDatosGeneral = archivos.path();
    CalentarAlmacenNucleoIA(kClave, "gpt-prueba", {"Database.txt", "Forgkeys.txt", "DBFuncs.txt"});
    PathBaseDatosGeneral = anterior;
    QString store, clave;
    QStringList ids;
    // The key is computed here from the real paths, so a match shows that the start-up search
    // found these same three documents.
    ASSERT_TRUE(TOpenAIClient::TryGetCoreVectorStore(kClave, {a, b, c}, store, ids, clave));
    EXPECT_EQ(ids, (QStringList{"file-a", "file-b", "file-c"}));
}

TEST_F(CachesOpenAI, ElCalentamientoSinClaveOSinArchivoNoHaceNada)
{
    const QString a = Archivo(QStringLiteral("Database.txt"), "hola");
    TClienteCache::WriteStoreCache(QStringLiteral("k"), QStringLiteral("vs_1"), {});
    // The store cache starts with an unrelated entry, so a rewrite would show as well as a new
    // file.
    const std::string antes = Leer(Stores());
    struct Caso {
        const char* nombre;
        QString clave;
        QStringList archivos;
    };
    // The last case is complete but no answer was prepared for its upload. The third has one
    // document present and one missing, and must not send even the first.
    const Caso casos[] = {
        {"clave vacía", QStringLiteral(" \t"), {a}},
        {"sin archivos", QString::fromLatin1(kClave), {}},
        {"falta un archivo", QString::fromLatin1(kClave), {a, archivos.filePath(QStringLiteral("DBFuncs.txt"))}},
        {"el servidor falla", QString::fromLatin1(kClave), {a}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The warm-up reports no error to its caller: every case has to end quietly with both
        // cache files as they were.
        EXPECT_NO_THROW(TOpenAIClient::WarmUpCoreVectorStore(c.clave, "gpt-prueba", c.archivos));
        EXPECT_EQ(Leer(Stores()), antes);
        EXPECT_EQ(Leer(Subidas()), "(no existe)");
    }
    // Only the failing server was asked anything: the upload, answered 404.
    EXPECT_EQ(servidor.Peticiones().size(), 1u);
}

TEST_F(CachesOpenAI, ResetAllContextBorraTodoEnTresPaginas)
{
    const std::string todo = "/v1/files?limit=100";
    std::string ultimo;
    // 250 files in pages of 100 give the ids 0 to 99, 100 to 199 and 200 to 249. has_more is true
    // for the first two pages and false for the last.
    for (int pagina = 0; pagina < 3; ++pagina) {
        nlohmann::ordered_json datos = nlohmann::ordered_json::array();
        for (int i = pagina * 100; i < std::min(250, pagina * 100 + 100); ++i) {
            const std::string id = "file-" + std::to_string(i);
            datos.push_back({{"object", "file"}, {"id", id}});
            servidor.Responder("DELETE", "/v1/files/" + id, 200, "{}");
        }
        const std::string cuerpo =
            nlohmann::ordered_json{{"data", datos}, {"has_more", pagina < 2}}.dump();
        // The first page is asked for without a position, and each later one after the last id of
        // the page before: file-99, then file-199.
        servidor.Responder("GET", ultimo.empty() ? todo : todo + "&after=" + ultimo, 200, cuerpo);
        ultimo = datos.back()["id"].get<std::string>();
    }
    // Three kinds of entry: file_id is used before id, so the first stands for file-0; the second
    // has only an id, file-7; the third is no object and leads to no deletion.
    servidor.Responder("GET", "/v1/vector_stores/vs_1/files?limit=100", 200,
                       R"({"data":[{"id":"vsf_1","file_id":"file-0"},{"id":"file-7"},"x"]})");
    servidor.Responder("DELETE", "/v1/vector_stores/vs_1/files/file-0", 200, "{}");
    servidor.Responder("DELETE", "/v1/vector_stores/vs_1/files/file-7", 200, "{}");
    servidor.Responder("DELETE", "/v1/vector_stores/vs_1", 200, "{}");

    // Written before the client is built, since that is when it loads its list of uploads.
    Escribir(Subidas(), R"({"sha256|.txt|x":"file-0"})");
    TClienteCache::WriteStoreCache(QStringLiteral("k"), QStringLiteral("vs_1"), {"file-0"});
    QString store, clave;
    QStringList ids;
    TClienteCache cliente(kClave, "gpt-prueba");
    ASSERT_TRUE(TClienteCache::ReadStoreCache(QStringLiteral("k"), store, ids));
    cliente.SeedCoreVectorStore(QStringLiteral("k"), store, ids);

    cliente.ResetAllContext();
    EXPECT_EQ(servidor.Peticiones("GET", todo).size(), 1u);
    EXPECT_EQ(servidor.Peticiones("GET", todo + "&after=file-99").size(), 1u);
    EXPECT_EQ(servidor.Peticiones("GET", todo + "&after=file-199").size(), 1u);
    size_t borrados = 0;
    // The prefix counts only deletions from the general storage. Those inside the store start with
    // /v1/vector_stores/ and are checked on their own below. Each match adds one.
    for (const TPeticionRecibida& p : servidor.Peticiones())
        borrados += p.metodo == "DELETE" && p.ruta.rfind("/v1/files/", 0) == 0;
    EXPECT_EQ(borrados, 250u);
    EXPECT_EQ(servidor.Peticiones("DELETE", "/v1/vector_stores/vs_1/files/file-0").size(), 1u);
    EXPECT_EQ(servidor.Peticiones("DELETE", "/v1/vector_stores/vs_1/files/file-7").size(), 1u);
    EXPECT_EQ(servidor.Peticiones("DELETE", "/v1/vector_stores/vs_1").size(), 1u);
    EXPECT_TRUE(cliente.StoreId().isEmpty());
    EXPECT_TRUE(cliente.CoreKey().isEmpty());
    EXPECT_TRUE(cliente.ConversationFiles().isEmpty());
    EXPECT_TRUE(cliente.Uploads().isEmpty());
    // The two files end differently: the upload cache stays as an empty object, while the store
    // cache is deleted.
    EXPECT_EQ(Leer(Subidas()), std::string(kBOM) + "{}");
    EXPECT_FALSE(QFile::exists(Stores()));
}

TEST_F(CachesOpenAI, UnResetQueFallaNoTocaNada)
{
    // Listing the files is the step that fails here, and it has to come before anything is deleted
    // or forgotten.
    servidor.Responder("GET", "/v1/files?limit=100", 500, R"({"error":"caído"})");
    Escribir(Subidas(), R"({"sha256|.txt|x":"file-0"})");
    TClienteCache::WriteStoreCache(QStringLiteral("k"), QStringLiteral("vs_1"), {});
    const std::string subidas = Leer(Subidas()), stores = Leer(Stores());
    TClienteCache cliente(kClave, "gpt-prueba");
    // The message carries both the status and the server's body as it came.
    EXPECT_EQ(MensajeExcepcion([&] { cliente.ResetAllContext(); }),
              R"(Error listando archivos del Storage de OpenAI (500): {"error":"caído"})");
    // In memory each upload is one string, the key and the id joined by an equals sign.
    EXPECT_EQ(cliente.Uploads(), QStringList{"sha256|.txt|x=file-0"});
    EXPECT_EQ(Leer(Subidas()), subidas);
    EXPECT_EQ(Leer(Stores()), stores);
}

TEST_F(CachesOpenAI, DosHilosGuardandoSubidasNoPierdenEntradas)
{
    constexpr int kPorHilo = 15;
    // One id for each upload, 2 * 15 = 30. Which file gets which id depends on the threads, so the
    // test counts entries and does not compare ids.
    for (int i = 0; i < 2 * kPorHilo; ++i)
        servidor.Responder("POST", "/v1/files", 200, R"({"id":"file-)" + std::to_string(i) + "\"}");
    QStringList rutas[2];
    for (int h = 0; h < 2; ++h)
        for (int i = 0; i < kPorHilo; ++i)
            rutas[h].append(Archivo(QStringLiteral("h%1-%2.txt").arg(h).arg(i), QByteArray::number(h * 100 + i)));
    // Both clients load the (empty) cache before either saves.
    TClienteCache uno(kClave, "gpt-prueba"), dos(kClave, "gpt-prueba");
    // Each client is used by one thread only; what they share is the cache file. A save that wrote
    // just its own client's list would erase the entries the other had added.
    std::thread hilo([&] {
        for (const QString& ruta : rutas[0])
            uno.UploadFileCached(kClave, ruta);
    });
    for (const QString& ruta : rutas[1])
        dos.UploadFileCached(kClave, ruta);
    // Both threads must be done before the file is read, or entries still being saved would look
    // lost.
    hilo.join();
    const std::string texto = Leer(Subidas());
    ASSERT_EQ(texto.rfind(kBOM, 0), 0u);
    // Skips the three bytes of the mark. With exceptions turned off, broken text gives a value
    // that is not an object, so a half-written file fails the next check.
    const auto objeto = nlohmann::json::parse(texto.substr(3), nullptr, false);
    ASSERT_TRUE(objeto.is_object());
    EXPECT_EQ(objeto.size(), size_t(2 * kPorHilo));
    TClienteCache tercero(kClave, "gpt-prueba");
    // A new client must load the same 30 entries, so the file is complete for the program's own
    // reader too.
    EXPECT_EQ(tercero.Uploads().size(), 2 * kPorHilo);
}

} // namespace
