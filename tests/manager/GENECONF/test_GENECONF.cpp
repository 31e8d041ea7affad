// The application configuration form (the special applications of the
// launcher) and the main menu's entries that open the administration forms
// and the help.
#include "genew/frame/test_GENEINIC_Estructura.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/kvo/KVOTable.h"
#include "manager/GENECAUS.h"
#include "manager/GENECONF.h"
#include "manager/SMQEMENU.h"
#include "platform/db/TField.h"
#include "platform/os/FakesOs.h"
#include "platform/os/Procesos.h"
#include "platform/ui/ApplicationTerminate.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TPageControl.h"

#include <QDir>
#include <QTest>
#include <deque>
#include <functional>
#include <memory>

namespace {

// Records every message and answers from a script. Only the types C and P take an entry; with the
// script empty a C gets its default and a P an empty text. Other types leave Respuesta as it came.
struct Respuestas {
    static inline QStringList textos;
    static inline std::deque<QString> guion;
    static void Servicio(const QString& Tipo, const QString& Texto, const QString& ValorDefecto, QString& Respuesta)
    {
        textos << Tipo + QStringLiteral(": ") + Texto;
        if (Tipo == QLatin1String("C") || Tipo == QLatin1String("P")) {
            Respuesta = guion.empty() ? (Tipo == QLatin1String("C") ? ValorDefecto : QString()) : guion.front();
            if (!guion.empty())
                guion.pop_front();
        }
    }
};

QString EjecutablePrueba() { return QStringLiteral("/opt/quorix/bin/ZAVUVO"); }

const QString PreguntaReinicio = "C: La aplicación será reiniciada. ¿Desea continuar con el proceso?";

// SetUp saves the globals it overwrites and TearDown puts them back. The launcher and dialog fakes
// are members, so they are in force for the whole test, and program starts are recorded in
// lanzador.llamadas for the checks.
class Configuracion : public EntornoEstructura {
protected:
    std::unique_ptr<TModuloDatos> modulo;
    TLanzadorFalso lanzador;
    TDialogosFalsos dialogos;
    TServicioMensaje servicioAnterior = nullptr;
    TTerminateHook hookAnterior;
    QString nivelAnterior, usuarioAnterior, ejecutableAnterior, actual;
    int terminaciones = 0;

    void SetUp() override
    {
        EntornoEstructura::SetUp();
        nivelAnterior = NivelCapturaIncidencias;
        usuarioAnterior = CodigoUsuarioActual;
        ejecutableAnterior = DirectorioEjecutable;
        actual = QDir::currentPath();
        NivelCapturaIncidencias = QStringLiteral("Ninguno");
        PathBaseDatosGeneral = CarpetaInstalacion();
        DirectorioEjecutable = carpeta.path() + u'/';
        CodigoUsuarioActual = QStringLiteral("JEFA");
        modulo.reset(new TModuloDatos(Application()));
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &Respuestas::Servicio;
        // Counts the requests to end the program, which would otherwise close the test program
        // too.
        hookAnterior = SetTerminateHook([this] { ++terminaciones; });
        TModuloDatos::ArchivoEjecutablePrograma = &EjecutablePrueba;
        ASSERT_TRUE(marco->CreacionTablaSQLOk("CONFAPLI", "?GENERAL", ""));
        Respuestas::textos.clear();
        Respuestas::guion.clear();
    }
    void TearDown() override
    {
        TModuloDatos::ArchivoEjecutablePrograma = nullptr;
        SetTerminateHook(hookAnterior);
        ServicioMensaje = servicioAnterior;
        modulo.reset();
        // A restart moves the process into the test's folder, so the earlier current folder is set
        // again before the base class takes its environment down.
        QDir::setCurrent(actual);
        DirectorioEjecutable = ejecutableAnterior;
        CodigoUsuarioActual = usuarioAnterior;
        NivelCapturaIncidencias = nivelAnterior;
        EntornoEstructura::TearDown();
    }

    // Gives one string per row of CONFAPLI, its ten columns joined by '|' in the order caption 1,
    // program 1, caption 2 and so on; Linea builds the expected text in the same order.
    QStringList Fila() const
    {
        QString sql = "SELECT ";
        for (int n = 1; n <= 5; ++n)
            sql += QStringLiteral("NombreApEspecial%1, EjecutableApEspecial%1%2").arg(n).arg(n < 5 ? ", " : "");
        return Filas("GENERAL", sql + " FROM CONFAPLI");
    }
    // The lists may be shorter than five: value() gives an empty text past the end, so {"Uno"}
    // stores one caption and nine empty columns. The texts go into the SQL unescaped and must hold
    // no single quote.
    void Guardada(const QStringList& nombres, const QStringList& comandos)
    {
        QString sql = "INSERT INTO CONFAPLI (IdRegistro";
        QString valores = "VALUES (1";
        for (int n = 1; n <= 5; ++n) {
            sql += QStringLiteral(", NombreApEspecial%1, EjecutableApEspecial%1").arg(n);
            valores += QStringLiteral(", '%1', '%2'").arg(nombres.value(n - 1), comandos.value(n - 1));
        }
        Ejecutar("GENERAL", sql + ") " + valores + ")");
    }
};

// Linea({"Uno"}, {}) gives Uno followed by nine '|', since ten fields are joined whatever the
// length of the lists.
QString Linea(const QStringList& nombres, const QStringList& comandos)
{
    QStringList campos;
    for (int n = 0; n < 5; ++n)
        campos << nombres.value(n) << comandos.value(n);
    return campos.join(u'|');
}

TEST_F(Configuracion, TheFormsCases)
{
    const QStringList defecto = {"Aplicación Especial 1", "Aplicación Especial 2", "Aplicación Especial 3",
                                 "Aplicación Especial 4", "Aplicación Especial 5"};
    // The empty fourth caption tells two things apart: it must stay empty when merely stored, yet
    // restoring the defaults must fill it.
    const QStringList propios = {"Uno", "Dos", "Tres", "", "Cinco"};
    struct Caso {
        const char* nombre;
        bool conFila;                                // CONFAPLI starts with the row of "propios"
        std::function<void(TfGENECONF&)> accion;
        QStringList respuestas;                      // to the restart question
        QString fila;                                // the stored row afterwards
        int arranques;                               // programs started
        bool pregunta;                               // the restart was asked
    };
    // Opening the form on an empty table is enough to store the default row, hence the first
    // case's empty action. Where a case saves without scripting an answer, the question takes its
    // default, and the expected zero starts show that this is not a yes.
    const Caso casos[] = {
        {"an empty table gets the default captions", false, [](TfGENECONF&) {}, {}, Linea(defecto, {}), 0, false},
        {"restore then cancel leaves the row", true,
         [](TfGENECONF& f) {
             f.pbRestablecer->click();
             EXPECT_EQ(f.EditNombreApEspecial[4]->text(), "Aplicación Especial 4");
             f.pbCancelar->click();
         },
         {}, Linea(propios, {}), 0, false},
        {"browsing on button 3 writes only its executable", true,
         [this](TfGENECONF& f) {
             // The path picked in the dialog must land in the third program column, with the
             // captions untouched.
             dialogos.elecciones = {"/usr/local/bin/gda"};
             f.pbExaminar[3]->click();
             EXPECT_EQ(dialogos.dialogosArchivo.value(0).Titulo, "Buscar Aplicación");
             EXPECT_EQ(dialogos.dialogosArchivo.value(0).Filtros,
                       QStringList({"Archivos Ejecutables (*.EXE)", "Todos los Archivos (*)"}));
             f.pbGrabar->click();
         },
         {"NO"}, Linea(propios, {"", "", "/usr/local/bin/gda"}), 0, true},
        {"restore and save, NO keeps the values and starts nothing", true,
         [](TfGENECONF& f) {
             f.pbRestablecer->click();
             f.pbGrabar->click();
             EXPECT_TRUE(f.isVisible()) << "the form stays open";
         },
         {"NO"}, Linea(defecto, {}), 0, true},
        {"a cleared caption is stored empty", true,
         [](TfGENECONF& f) {
             f.Table1->Edit();
             f.Table1->FieldByName("NombreApEspecial2")->SetAsString("");
             f.pbGrabar->click();
         },
         {}, Linea({"Uno", "", "Tres", "", "Cinco"}, {}), 0, true},
        {"SI restarts the program and ends this one", true, [](TfGENECONF& f) { f.pbGrabar->click(); }, {"SI"},
         Linea(propios, {}), 1, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The cases share the table, the fakes and the counters, so each starts by resetting them;
        // otherwise one case's messages or starts would count for the next.
        Ejecutar("GENERAL", "DELETE FROM CONFAPLI");
        if (c.conFila)
            Guardada(propios, {});
        lanzador.llamadas.clear();
        dialogos.dialogosArchivo.clear();
        terminaciones = 0;
        Respuestas::textos.clear();
        Respuestas::guion.assign(c.respuestas.begin(), c.respuestas.end());
        {
            // The inner block destroys the form before the row is read, so the checks see what was
            // stored and not what the form still holds.
            TfGENECONF f(Application());
            EXPECT_EQ(f.PageControl1->ActivePage(), f.PaginaGeneral);
            f.show();
            c.accion(f);
        }
        // The expected list has one element, so this also checks that the table holds exactly one
        // row.
        EXPECT_EQ(Fila(), QStringList({c.fila}));
        EXPECT_EQ(lanzador.llamadas.size(), c.arranques);
        EXPECT_EQ(terminaciones, c.arranques);
        EXPECT_EQ(Respuestas::textos.contains(PreguntaReinicio), c.pregunta);
    }
}

TEST_F(Configuracion, TheRestartStartsTheProgramsOwnFileWithItsParametersFromItsFolder)
{
    Guardada({"Uno"}, {});
    TfGENECONF f(Application());
    Respuestas::guion = {"SI"};
    f.pbGrabar->click();
    ASSERT_EQ(lanzador.llamadas.size(), 1);
    EXPECT_EQ(lanzador.llamadas[0].programa, "/opt/quorix/bin/ZAVUVO");
    // DividirLineaComandos splits a whole command line whose first part is the program, so an x
    // fills that place and mid(1) drops it again.
    EXPECT_EQ(lanzador.llamadas[0].argumentos, DividirLineaComandos("x " + marco->GetParametrosEntrada()).mid(1));
    EXPECT_FALSE(lanzador.llamadas[0].esperando);
    // Canonical paths on both sides, as the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(carpeta.path()).canonicalPath());
    EXPECT_EQ(terminaciones, 1);
}

TEST_F(Configuracion, F1AndTheHelpButtonOpenTheHelpFile)
{
    const TStringList anterior = ListaZAVUVOMAP;
    ListaZAVUVOMAP.Clear();
    // Entries have the form caption=number; this one carries the form's own caption so that the
    // help finds its topic.
    ListaZAVUVOMAP.Add("Configuración de Aplicaciones=107");
    TfGENECONF f(Application());
    f.show();
    QTest::keyClick(&f, Qt::Key_F1);
    f.pbAyuda->click();
    ASSERT_EQ(lanzador.llamadas.size(), 2);
    for (const auto& llamada : lanzador.llamadas) {
        EXPECT_EQ(llamada.programa, "xdg-open");
        EXPECT_EQ(llamada.argumentos, QStringList({GetArchivoAyuda()}));
    }
    ListaZAVUVOMAP = anterior;
}

// The main menu's entries, for a logged-in administrator.
class MenuAdministracion : public Configuracion {
protected:
    // Deleted before Configuracion::TearDown, which destroys the data module, so that the menu
    // never outlives it.
    TfSMQEMENU* menu = nullptr;
    void SetUp() override
    {
        Configuracion::SetUp();
        // The data module's creation may have made them already.
        for (const char* tabla : {"USUARIO", "CAMPOUSR"}) {
            const QString cuenta = QStringLiteral("SELECT COUNT(*) FROM sys.objects WHERE name = '%1'").arg(tabla);
            if (Filas("GENERAL", cuenta) == QStringList({"0"})) {
                ASSERT_TRUE(marco->CreacionTablaSQLOk(tabla, "?GENERAL", "")) << tabla;
            }
        }
        // Two users of different category. The tests switch between them through
        // CodigoUsuarioActual alone, without a login.
        Ejecutar("GENERAL", "INSERT INTO USUARIO (Codigo, Nombre, Categoria) VALUES ('JEFA', 'Jefa', 'Administrador')");
        Ejecutar("GENERAL", "INSERT INTO USUARIO (Codigo, Nombre, Categoria) VALUES ('JUAN', 'Juan', 'Normal')");
        menu = new TfSMQEMENU(Application());
        menu->EsFormCreate = false; // no login here
        menu->show();
        menu->FormClientWidth = 584;
        menu->FormClientHeight = 540;
        menu->ConstruirMenuAplicaciones();
        Respuestas::textos.clear();
    }
    void TearDown() override
    {
        delete menu;
        Configuracion::TearDown();
    }
};

TEST_F(MenuAdministracion, TheEntriesOpenTheirFormsForAnAdministratorOnly)
{
    struct Caso {
        const char* item;
        const char* caption;
    };
    for (const Caso& c : {Caso{"CamposdeUsuarioPersonalizados", "Maestro de Campos de Usuario Personalizados"},
                          Caso{"ConfiguracindeAplicaciones1", "Configuración de Aplicaciones"}}) {
        SCOPED_TRACE(c.item);
        EXPECT_TRUE(menu->Item(c.item)->Enabled());
        TScriptedModalDialogs ventanas;
        ventanas.Add([](TForm& f) { f.close(); });
        CodigoUsuarioActual = "JEFA";
        menu->Item(c.item)->Click();
        EXPECT_EQ(ventanas.Captions(), QStringList({c.caption}));
        // The menu is not rebuilt after the change of user, so the category has to be checked at
        // the click and not when the entry is enabled.
        CodigoUsuarioActual = "JUAN";
        Respuestas::textos.clear();
        menu->Item(c.item)->Click();
        EXPECT_EQ(ventanas.Shown(), 1);
        EXPECT_EQ(Respuestas::textos, QStringList({"A: ¡Es necesario ser un usuario con categoría de Administrador "
                                                   "para realizar este proceso!"}));
    }
    // Both forms must be gone and their global pointers null again once the windows are closed.
    EXPECT_EQ(fGENECAUS, nullptr);
    EXPECT_EQ(fGENECONF, nullptr);
}

TEST_F(MenuAdministracion, AClearedCaptionLeavesTheRebuiltLauncherWithoutIt)
{
    TScriptedModalDialogs ventanas;
    ventanas.Add([](TForm& f) {
        // The cast is to a reference, so a different form would throw std::bad_cast instead of
        // being edited.
        auto& conf = dynamic_cast<TfGENECONF&>(f);
        conf.Table1->Edit();
        conf.Table1->FieldByName("NombreApEspecial3")->SetAsString("");
        conf.pbGrabar->click(); // NO to the restart
        conf.close();
    });
    menu->Item("ConfiguracindeAplicaciones1")->Click();
    // Fields count from 0 and go in pairs: caption 3 is field 4, after captions 1 and 2 with their
    // programs in fields 0 to 3.
    EXPECT_EQ(Fila().value(0).section('|', 4, 4), "");
    // Entry 2 keeps its default caption and stays visible, so clearing one caption does not hide
    // its neighbour.
    EXPECT_TRUE(menu->Item("AplicacionEspecial2")->Visible());
    EXPECT_FALSE(menu->Item("AplicacionEspecial3")->Visible());
    EXPECT_TRUE(lanzador.llamadas.isEmpty());
}

TEST_F(MenuAdministracion, TheHelpEntryLooksUpTheCaptionWithoutTheProductName)
{
    const TStringList anterior = ListaZAVUVOMAP;
    ListaZAVUVOMAP.Clear();
    ListaZAVUVOMAP.Add("Gestor de Aplicaciones Comerciales e Industriales=100");
    // Checks the map itself first, so that a later failure points at the menu entry's own lookup.
    EXPECT_EQ(ContextoAyuda("Gestor de Aplicaciones Comerciales e Industriales"), 100);
    menu->Item("AyudadelGestordeAplicaciones1")->Click();
    ASSERT_EQ(lanzador.llamadas.size(), 1);
    EXPECT_EQ(lanzador.llamadas[0].programa, "xdg-open");
    EXPECT_EQ(lanzador.llamadas[0].argumentos, QStringList({GetArchivoAyuda()}));
    ListaZAVUVOMAP = anterior;
}

} // namespace
