// The AI store's warm-up the frame starts: on a worker thread, with copies
// of the key, the model and the core file names, and only when it may.
#include "../datamodule/UsuariosPrueba.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "platform/component/TApplication.h"
#include "platform/ui/TForm.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// One recorded call, with the thread it ran on.
struct TLlamada {
    QString clave, modelo;
    QStringList archivos;
    std::thread::id hilo;
};

// The calls are written on the worker thread and read on the test's, so g_llamadas is touched only
// with this mutex held.
std::mutex g_mutex;
std::condition_variable g_aviso;
std::vector<TLlamada> g_llamadas;

void CalentarFalso(const QString& ApiKey, const QString& Modelo, const QStringList& ArchivosNucleo)
{
    {
        // The lock ends with the inner block, so the waiting test can take the mutex as soon as it
        // is woken.
        std::lock_guard bloqueo(g_mutex);
        g_llamadas.push_back({ApiKey, Modelo, ArchivosNucleo, std::this_thread::get_id()});
    }
    g_aviso.notify_all();
    // Every recorded call also fails. An exception that left the thread's function would end the
    // whole test program, so the tests finishing at all shows that it is caught.
    throw std::runtime_error("swallowed by the thread");
}

class CalentamientoIA : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_nivel = NivelAccesoIA;
        m_anterior = CalentarAlmacenIA;
        // The list outlives each test, so it is emptied here under its lock.
        std::lock_guard bloqueo(g_mutex);
        g_llamadas.clear();
    }
    void TearDown() override
    {
        NivelAccesoIA = m_nivel;
        CalentarAlmacenIA = m_anterior;
    }
    // The calls made so far, after waiting a while for the expected count.
    static std::vector<TLlamada> Llamadas(size_t esperadas)
    {
        std::unique_lock bloqueo(g_mutex);
        // Returns as soon as the count is reached, or after 5 seconds with whatever there is, so
        // the caller must still check the size. With 0 it doesn't wait at all.
        g_aviso.wait_for(bloqueo, std::chrono::seconds(5), [&] { return g_llamadas.size() >= esperadas; });
        // A copy made while the lock is held, so the caller can read it freely afterwards.
        return g_llamadas;
    }

private:
    QString m_nivel;
    TCalentarIAProc m_anterior = nullptr;
};

TEST_F(CalentamientoIA, SoloArrancaConFuncionNivelYClave)
{
    struct Caso {
        const char* nombre;
        bool instalada;
        const char* nivel;
        const char* configuracion;
        bool arranca;
    };
    // Each refused row lacks one condition: the function, the access level or the key. A key of
    // blanks counts as none. The accepted row has the level Consulta and the key on the second
    // line, so neither the level Total nor the order of the lines is required.
    const Caso casos[] = {
        {"sin función instalada", false, "Total", "ChatGPTAPIKey=sk-1\r\nLangModel=gpt-x", false},
        {"nivel Ninguno", true, "Ninguno", "ChatGPTAPIKey=sk-1\r\nLangModel=gpt-x", false},
        {"clave vacía", true, "Total", "ChatGPTAPIKey=  \r\nLangModel=gpt-x", false},
        {"sin clave", true, "Total", "LangModel=gpt-x", false},
        {"sin parámetros", true, "Total", "", false},
        {"con clave", true, "Consulta", "LangModel=gpt-x\r\nChatGPTAPIKey=sk-1", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        CalentarAlmacenIA = c.instalada ? &CalentarFalso : nullptr;
        NivelAccesoIA = c.nivel;
        EXPECT_EQ(IniciarCalentamientoIA(c.configuracion), c.arranca);
    }
    // The list covers the whole loop, and only one row may start a thread, so exactly one call is
    // expected.
    const std::vector<TLlamada> llamadas = Llamadas(1);
    ASSERT_EQ(llamadas.size(), 1u);
    EXPECT_EQ(llamadas[0].clave, "sk-1");
    EXPECT_EQ(llamadas[0].modelo, "gpt-x");
    EXPECT_EQ(llamadas[0].archivos, (QStringList{"Database.txt", "Forgkeys.txt", "DBFuncs.txt"}));
    EXPECT_NE(llamadas[0].hilo, std::this_thread::get_id());
}

// The main window's activations: only the first starts the warm-up, with the
// company's AI settings read from its general parameters.
TEST_F(CalentamientoIA, TresActivacionesArrancanUnSoloHilo)
{
    TfGENEINIC marco{Application()};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pathAnterior = PathBaseDatosGeneral, modalidadAnterior = ModalidadInterfazOperativa,
                  notificacionesAnteriores = NotificacionesVersion, aliasAnterior = AliasBaseDatosGeneral;
    AliasBaseDatosGeneral = "GENERAL";
    const int empresaAnterior = CodigoEmpresaActual;
    {
        // The block ends the user environment before the global settings are put back further
        // down.
        EntornoUsuarios usuarios(marco, dir.path());
        PathBaseDatosGeneral = QStringLiteral(QUORIX_FIXTURES "/../../installation/");
        ASSERT_TRUE(marco.CreacionTablaSQLOk("PARAGENE", "?EMPRESA1", ""));
        // The settings are two lines of text in a single field, so they are quoted for SQL as one
        // value.
        EntornoUsuarios::Sql("INSERT INTO PARAGENE (IdRegistro, CfgIAG) VALUES (1, "
                                 + EntrecomillarSQL("LangModel=gpt-x\r\nChatGPTAPIKey=sk-1") + ")",
                             "Database");
        CodigoEmpresaActual = 1;
        usuarios.CrearModulo();
        // The false warm-up and the access level are in place before the first activation, because
        // that is the only one that looks at them to start a thread.
        CalentarAlmacenIA = &CalentarFalso;
        NivelAccesoIA = "Total";
        ModalidadInterfazOperativa = "Clasica";
        NotificacionesVersion = "Tema,";
        TForm principal;
        // The flag begins as in a window that was never activated; the activations leave it set.
        marco.MainFormActivated = false;
        for (int vez = 0; vez < 3; ++vez)
            marco.MainFormActivateStandard(&principal);
        EXPECT_TRUE(marco.MainFormActivated);
        // Waits for the first call to arrive, so that the pause after it is spent entirely on a
        // possible second one.
        Llamadas(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // time for a second one that must not come
        // No further waiting here: it takes what has arrived by the end of the pause.
        const std::vector<TLlamada> llamadas = Llamadas(0);
        ASSERT_EQ(llamadas.size(), 1u);
        EXPECT_EQ(llamadas[0].clave, "sk-1");
        EXPECT_EQ(llamadas[0].modelo, "gpt-x");
        EXPECT_EQ(llamadas[0].archivos, (QStringList{"Database.txt", "Forgkeys.txt", "DBFuncs.txt"}));
        EXPECT_NE(llamadas[0].hilo, std::this_thread::get_id());
    }
    PathBaseDatosGeneral = pathAnterior;
    AliasBaseDatosGeneral = aliasAnterior;
    ModalidadInterfazOperativa = modalidadAnterior;
    NotificacionesVersion = notificacionesAnteriores;
    CodigoEmpresaActual = empresaAnterior;
}

} // namespace
