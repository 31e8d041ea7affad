// The frame's system utilities: MDI children by name, the help map, program
// launch and the remote-support client, seen by the fake launcher.
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "tests/platform/os/FakesOs.h"
#include "platform/component/TApplication.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Two of the three children share the name fGENECLIE, so the pointer returned tells whether the
// search stops at the first one added or runs on to the last.
TEST(GetFormByName, FirstMdiChildWithExactlyThatName)
{
    TForm principal;
    auto* area = new QMdiArea(&principal);
    const QStringList nombres = {"fGENECLIE", "fGENEPROV", "fGENECLIE"};
    QList<TForm*> hijos;
    for (const QString& nombre : nombres) {
        auto* hijo = new TForm(&principal);
        hijo->SetName(nombre);
        area->addSubWindow(hijo)->show();
        hijos << hijo;
    }
    // The search starts from the application's main form, so the MDI area and its children are
    // looked for only once this form has been set.
    Application()->SetMainForm(&principal);
    struct Caso {
        QString nombre;
        TForm* esperado;
    };
    // Pointers are compared, not names, so a hit on the second fGENECLIE would fail. "fGENECLI" is
    // a mere prefix of an existing name and must not match; an empty name finds nothing either.
    const QList<Caso> casos = {
        {"fGENECLIE", hijos[0]},
        {"fGENEPROV", hijos[1]},
        {"fgeneclie", nullptr}, // case counts
        {"fGENECLI", nullptr},
        {"", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre.toStdString());
        EXPECT_EQ(TfGENEINIC::GetFormByName(c.nombre), c.esperado);
    }
    // Unsetting the main form covers the null case, and also keeps the application from holding a
    // pointer to a local form that is destroyed when the test ends.
    Application()->SetMainForm(nullptr);
    EXPECT_EQ(TfGENEINIC::GetFormByName("fGENECLIE"), nullptr); // no main form
}

TEST(GetEntradaZAVUVOMAP, FirstEntryWithThatNumber)
{
    // The map is a global list, so its text is kept here and put back at the end. The checks
    // between are EXPECT ones, which do not leave the test early and so let the restore run.
    const QString anterior = ListaZAVUVOMAP.Text();
    // Each line is text=number and the lookup goes from the number back to the text. 20 stands on
    // two lines, so asking for it must give "Proveedores" and not "Otros_proveedores".
    ListaZAVUVOMAP.SetText("Clientes=10\r\nProveedores=20\r\nSin_numero=abc\r\nOtros_proveedores=20\r\nNegativo=-3");
    struct Caso {
        int id;
        QString esperado;
    };
    const QList<Caso> casos = {
        {10, "Clientes"},
        {20, "Proveedores"},
        {0, "Sin_numero"}, // a number that does not read counts as 0
        {-3, "Negativo"},
        {99, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(TfGENEINIC::GetEntradaZAVUVOMAP(c.id), c.esperado);
    }
    ListaZAVUVOMAP.SetText(anterior);
}

TEST(ExecuteWindowsProgram, StartsTheProgramLineThroughTheLauncher)
{
    // The launcher records the call instead of starting a process. The dialogs record messages, so
    // their empty list at the end shows that the launch raised no complaint.
    TLanzadorFalso lanzador;
    TDialogosFalsos dialogos;
    // One line holds program and arguments. The quotes group words and are then dropped: three
    // pieces come out, the program, "un argumento" and "otro", where a plain split at blanks would
    // give four.
    TfGENEINIC::ExecuteWindowsProgram("/usr/bin/programa \"un argumento\" otro", "Maximizado");
    ASSERT_EQ(lanzador.llamadas.size(), 1);
    EXPECT_EQ(lanzador.llamadas[0].programa, "/usr/bin/programa");
    EXPECT_EQ(lanzador.llamadas[0].argumentos, QStringList({"un argumento", "otro"}));
    EXPECT_TRUE(dialogos.mensajes.isEmpty());
}

// Points the two global paths, the program's folder and its INI file, at a temporary folder of
// each test, so the client is looked for only among files the test has written itself.
class SoporteRemoto : public ::testing::Test {
protected:
    QTemporaryDir carpeta;
    QString directorioAnt, iniAnt;
    TLanzadorFalso lanzador;
    TfGENEINIC marco;

    void SetUp() override
    {
        ASSERT_TRUE(carpeta.isValid());
        directorioAnt = DirectorioEjecutable;
        iniAnt = ArchivoINI;
        DirectorioEjecutable = carpeta.path() + "/";
        ArchivoINI = carpeta.filePath("ZAVUVO.INI");
    }
    void TearDown() override
    {
        DirectorioEjecutable = directorioAnt;
        ArchivoINI = iniAnt;
    }
    // ASSERT_TRUE returns from a void function only, so this helper returns nothing; a failed open
    // leaves the helper but not the calling test. Text is written as UTF-8, which matters for the
    // accented section name.
    void Escribir(const QString& nombre, const QString& texto) const
    {
        QFile f(carpeta.filePath(nombre));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto.toUtf8());
    }
};

TEST_F(SoporteRemoto, TheClientWhenPresentElseItsDownloadAddress)
{
    struct Caso {
        const char* descripcion;
        QString ini;
        QStringList programas; // files beside this program
        QString programa;      // what is started ("" for nothing)
        QStringList argumentos;
    };
    const QString seccion = "[Configuración]\r\n";
    // The order of preference is client file, then web address, with the settings replacing the
    // defaults. In the third and fourth cases SoporteRemoto is present too: a configured client
    // wins over it, and when the configured one is missing the address is opened rather than
    // falling back to SoporteRemoto.
    const QList<Caso> casos = {
        {"no client: the default address", "", {}, "xdg-open", {"https://www.quorixerp.es/soporte-remoto/"}},
        {"the default client", "", {"SoporteRemoto"}, carpeta.filePath("SoporteRemoto"), {}},
        {"a client of the settings, only its file name",
         seccion + "ProgramaSoporteRemoto=/otra/carpeta/Asistencia\r\n",
         {"SoporteRemoto", "Asistencia"},
         carpeta.filePath("Asistencia"),
         {}},
        {"the settings' client missing: the settings' address",
         seccion + "ProgramaSoporteRemoto=Asistencia\r\nURLDescargaSoporteRemoto=http://descargas.ejemplo.es/a?b=1\r\n",
         {"SoporteRemoto"},
         "xdg-open",
         {"http://descargas.ejemplo.es/a?b=1"}},
        {"a local file is not opened", seccion + "URLDescargaSoporteRemoto=/usr/bin/xterm\r\n", {}, "", {}},
        {"nor a file address", seccion + "URLDescargaSoporteRemoto=file:///etc/passwd\r\n", {}, "", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descripcion);
        // All three files go before each case, since the folder lasts for the whole test and a
        // client or setting of the previous case would change the outcome.
        QFile::remove(ArchivoINI);
        QFile::remove(carpeta.filePath("SoporteRemoto"));
        QFile::remove(carpeta.filePath("Asistencia"));
        if (!c.ini.isEmpty())
            Escribir("ZAVUVO.INI", c.ini);
        for (const QString& p : c.programas)
            Escribir(p, "#!/bin/sh\n");
        // The launcher also serves every case, so its record is emptied for the size check below
        // to count this click alone.
        lanzador.llamadas.clear();
        marco.AccesoSoporteRemotoClick(nullptr);
        // An empty program means that nothing may be launched at all; the remaining checks would
        // index an empty list, so the case ends here.
        if (c.programa.isEmpty()) {
            EXPECT_TRUE(lanzador.llamadas.isEmpty());
            continue;
        }
        ASSERT_EQ(lanzador.llamadas.size(), 1);
        EXPECT_EQ(lanzador.llamadas[0].programa, c.programa);
        EXPECT_EQ(lanzador.llamadas[0].argumentos, c.argumentos);
        // The client is started without waiting for it to end, so the application stays usable
        // during a support session.
        EXPECT_FALSE(lanzador.llamadas[0].esperando);
    }
}

} // namespace
