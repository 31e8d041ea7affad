// The services that leave the program's windows: mail program and browser
// (on the fake launcher), the CRM window over a stand-in web view, and the
// dashboard tool played by a small script.
#include "MensajesPrueba.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/GENEWCRM.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "platform/os/FakesOs.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TEdgeBrowser.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/VistaWeb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A web view that loads nothing: it notes each address asked for, and the
// test says when a navigation has finished.
class TVistaWebFalsa;
// Does not own the view: CrearVistaFalsa sets it and the view's own destructor clears it, so a
// non-null value names a view that is still alive.
TVistaWebFalsa* ultimaVista = nullptr;
// Every address any view was asked to load, in order.
QStringList cargadas;

class TVistaWebFalsa : public TVistaWeb {
public:
    explicit TVistaWebFalsa(QWidget* Parent) : m_widget(new QWidget(Parent)) {}
    ~TVistaWebFalsa() override
    {
        // Only the newest view clears the pointer. If a second view was created before the first
        // one dies, ultimaVista already names the second and must keep doing so.
        if (ultimaVista == this)
            ultimaVista = nullptr;
    }
    QWidget* Widget() override { return m_widget; }
    // Notes the address and makes it the current one, but reports no end of loading. The
    // navigation stays open until the test calls Terminar.
    void Cargar(const QUrl& Url) override
    {
        cargadas << Url.toString();
        m_direccion = Url;
    }
    // Changes the current address without adding to cargadas, so the lists the tests compare hold
    // only what came through Cargar.
    void CargarHtml(const QString&, const QUrl& BaseUrl) override { m_direccion = BaseUrl; }
    void Atras() override {}
    void Adelante() override {}
    QUrl Direccion() const override { return m_direccion; }
    // Answers at once with false, so a caller waiting for the end of a print job is not left
    // hanging.
    void Imprimir(QPrinter&, std::function<void(bool)> Terminado) override { Terminado(false); }
    // Plays the end of a navigation. Nothing in this class calls it, which lets a test check the
    // window's state between asking for a page and its arrival.
    void Terminar() { AlTerminar(true); }

private:
    QWidget* m_widget;
    QUrl m_direccion;
};

TVistaWeb* CrearVistaFalsa(QWidget* Parent)
{
    // The browser under test and ultimaVista get the same object, so what the test does through
    // the pointer reaches the window being tested.
    ultimaVista = new TVistaWebFalsa(Parent);
    return ultimaVista;
}

// Swaps two process-wide settings, the message service and the factory of web views, for the
// length of one test. Both must be put back, or later tests in the same program would run with the
// fakes.
class ServiciosWeb : public ::testing::Test {
protected:
    void SetUp() override
    {
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &AnotarMensaje;
        avisos.clear();
        // The setter hands back the factory it replaces, which is the only copy TearDown has to
        // restore.
        fabricaAnterior = TEdgeBrowser::SetFabricaVistaWeb(&CrearVistaFalsa);
        ultimaVista = nullptr;
        cargadas.clear();
    }
    void TearDown() override
    {
        TEdgeBrowser::SetFabricaVistaWeb(fabricaAnterior);
        ServicioMensaje = servicioAnterior;
    }

    TServicioMensaje servicioAnterior = nullptr;
    TCrearVistaWeb fabricaAnterior = nullptr;
};

TEST_F(ServiciosWeb, AbrirPaginaWebSoloAbreDireccionesWeb)
{
    const struct {
        const char* direccion;
        const char* abierta; // empty: nothing opens
        bool aviso;
    } casos[] = {
        {"www.ejemplo.es", "http://www.ejemplo.es", false},
        {"  https://ejemplo.es/a?b=1  ", "https://ejemplo.es/a?b=1", false},
        {"ejemplo.es:8080/panel", "http://ejemplo.es:8080/panel", false},
        {"www.ejemplo.es/mi página", "http://www.ejemplo.es/mi%20p%C3%A1gina", false},
        {"file:///etc/passwd", "", true},
        {"/etc/passwd", "", true},
        {"javascript:x", "", true},
        {"mailto:ana@ejemplo.es", "", true},
        {"ftp://ejemplo.es/", "", true},
        {"", "", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.direccion);
        // A new launcher for each case, so the count of one call below belongs to this address
        // alone.
        TLanzadorFalso lanzador;
        avisos.clear();
        TModuloDatos::AbrirPaginaWeb(c.direccion);
        if (*c.abierta) {
            ASSERT_EQ(lanzador.llamadas.size(), 1);
            EXPECT_EQ(lanzador.llamadas[0].programa, "xdg-open");
            // The whole address travels as a single argument, with the space and the accent of "mi
            // página" already percent-encoded.
            EXPECT_EQ(lanzador.llamadas[0].argumentos, QStringList{c.abierta});
            EXPECT_FALSE(lanzador.llamadas[0].esperando);
        } else {
            EXPECT_TRUE(lanzador.llamadas.isEmpty());
        }
        EXPECT_EQ(avisos.size(), c.aviso ? 1 : 0) << avisos.join("\n").toStdString();
    }
}

TEST_F(ServiciosWeb, AbrirCorreoElectronicoNoDejaAnadirCabeceras)
{
    // In a mailto address a question mark starts the header fields. Encoded as %3F it stays part
    // of the recipient, so "?attach=..." adds no header.
    const struct {
        const char* direccion;
        const char* abierta;
    } casos[] = {
        {"ana@ejemplo.es", "mailto:ana@ejemplo.es"},
        {" ana@ejemplo.es ", "mailto:ana@ejemplo.es"},
        {"ana@ejemplo.es?attach=/etc/passwd", "mailto:ana@ejemplo.es%3Fattach=/etc/passwd"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.direccion);
        TLanzadorFalso lanzador;
        TModuloDatos::AbrirCorreoElectronico(c.direccion);
        ASSERT_EQ(lanzador.llamadas.size(), 1);
        EXPECT_EQ(lanzador.llamadas[0].programa, "xdg-open");
        EXPECT_EQ(lanzador.llamadas[0].argumentos, QStringList{c.abierta});
    }
}

TEST_F(ServiciosWeb, DireccionDelCRM)
{
    // The expected filter comes from the same routine, so the comparison holds only while equal
    // text gives equal output. The two checks that follow keep the third case from passing with an
    // empty filter or with the plain code.
    const QString filtro = TfGENEINIC::EncriptarTextoKVO("C0042", "HEX");
    ASSERT_FALSE(filtro.isEmpty());
    ASSERT_FALSE(filtro.contains("C0042"));
    const struct {
        const char* url;
        const char* codigo;
        QString esperada;
    } casos[] = {
        {"crm.ejemplo.es/Destinatario?id=1", "", "http://crm.ejemplo.es/Destinatario?id=1"},
        {"https://crm.ejemplo.es/Destinatario?id=1", "", "https://crm.ejemplo.es/Destinatario?id=1"},
        {"crm.ejemplo.es/Destinatario?id=1", "C0042", "http://crm.ejemplo.es/Destinatario?id=1&filtro=" + filtro},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.url);
        cargadas.clear();
        TScriptedModalDialogs dialogos;
        QStringList vistas;
        // Runs while the window is open. The addresses are copied here to show that the page was
        // asked for before the user could act, and the modal result then lets AbrirURLWebCRM
        // return.
        dialogos.Add([&](TForm& f) {
            ASSERT_NE(ultimaVista, nullptr);
            vistas = cargadas;
            EXPECT_EQ(static_cast<TfGENEWCRM&>(f).UrlWeb, c.esperada);
            f.SetModalResult(mrOk);
        });
        TModuloDatos::AbrirURLWebCRM(c.url, c.codigo);
        EXPECT_EQ(dialogos.Shown(), 1);
        EXPECT_EQ(vistas, QStringList{c.esperada});
        // avisos is not cleared between cases, so a warning from an earlier one would fail here
        // too.
        EXPECT_TRUE(avisos.isEmpty());
        EXPECT_EQ(fGENEWCRM, nullptr); // freed once shown
    }
}

TEST_F(ServiciosWeb, UnaDireccionVaciaDelCRMSeAvisaYNoNavega)
{
    TScriptedModalDialogs dialogos;
    TModuloDatos::AbrirURLWebCRM("", "C0042");
    EXPECT_EQ(avisos, QStringList{"A|¡ La Url no es correcta !"});
    EXPECT_EQ(dialogos.Pending(), 0);
    EXPECT_EQ(dialogos.Unscripted(), 0); // closed before waiting for the user
    EXPECT_TRUE(cargadas.isEmpty());
}

// A refresh takes two navigations: the click loads about:blank, and the end of that load asks for
// the address again. EsRefrescarPagina is true only between the two.
TEST_F(ServiciosWeb, RefrescarPasaPorLaPaginaEnBlancoYVuelveALaDireccion)
{
    const QString url = "http://crm.ejemplo.es/Destinatario?id=1";
    TScriptedModalDialogs dialogos;
    dialogos.Add([&](TForm& f) {
        auto& crm = static_cast<TfGENEWCRM&>(f);
        // The pointer is kept for the whole refresh, which must go on in this same view.
        TVistaWebFalsa* vista = ultimaVista;
        ASSERT_NE(vista, nullptr);
        vista->Terminar(); // the page itself has loaded
        EXPECT_FALSE(crm.EsRefrescarPagina);
        EXPECT_EQ(cargadas, QStringList{url});

        crm.pbRefrescar->click();
        EXPECT_TRUE(crm.EsRefrescarPagina);
        EXPECT_EQ(cargadas, QStringList({url, "about:blank"}));
        // Set by hand so that the check after the blank page shows the flag being cleared, not one
        // that was false all along.
        crm.CabecerasModificadas = true;
        vista->Terminar(); // the blank page: back to the address
        EXPECT_FALSE(crm.EsRefrescarPagina);
        EXPECT_FALSE(crm.CabecerasModificadas);
        EXPECT_EQ(cargadas, QStringList({url, "about:blank", url}));
        // The end of the reloaded page must not start another round, so the list stays at three
        // addresses.
        vista->Terminar();
        EXPECT_EQ(cargadas.size(), 3);
        f.SetModalResult(mrOk);
    });
    TModuloDatos::AbrirURLWebCRM(url, "");
    EXPECT_EQ(dialogos.Shown(), 1);
}

TEST_F(ServiciosWeb, NavegacionesQueMarcanLaPaginaDeAcceso)
{
    TfGENEWCRM crm;
    crm.Authority = "crm.ejemplo.es";
    crm.UrlWeb = "http://crm.ejemplo.es/Destinatario";
    // The signalr address and about:blank leave both flags alone. The account page and the bare
    // root of the host mark the login page, even with the host in other letter case. Any other
    // page listed only clears CabecerasModificadas.
    const struct {
        const char* direccion;
        bool login;
        bool cabecerasModificadas; // still set: the address was ignored
    } casos[] = {
        {"http://crm.ejemplo.es/signalr/negotiate", false, true},
        {"about:blank", false, true},
        {"http://crm.ejemplo.es/Destinatario", false, false},
        {"http://crm.ejemplo.es/Account/Index?ReturnUrl=x", true, false},
        {"HTTP://CRM.Ejemplo.es/", true, false},
        {"http://crm.ejemplo.es/otra", false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.direccion);
        // Both flags start opposite to what the handler may set, so each change shows and nothing
        // carries over from the previous address.
        crm.PaginaLoginMostrado = false;
        crm.CabecerasModificadas = true;
        crm.WebBrowser1NavigationCompleted(c.direccion);
        EXPECT_EQ(crm.PaginaLoginMostrado, c.login);
        EXPECT_EQ(crm.CabecerasModificadas, c.cabecerasModificadas);
        EXPECT_FALSE(crm.EsRefrescarPagina);
    }
    EXPECT_TRUE(cargadas.isEmpty()); // nothing was navigated
}

// The dashboard tool: a script that notes its arguments and, while it
// runs, its parameter file with the file's and its folder's modes.
class Cuadro : public ServiciosWeb {
protected:
    void SetUp() override
    {
        ServiciosWeb::SetUp();
        ASSERT_TRUE(ejecutable.isValid());
        ASSERT_TRUE(temporal.isValid());
        // TearDown restores these by position, 0 to 5. A new entry needs its matching index there.
        guardados = {DirectorioEjecutable, DirectorioTemporalWindows, ArchivoINI, AspectoAplicacion,
                     CodigoUsuarioActual, ClaveAccesoUsuarioActual};
        empresa = CodigoEmpresaActual;
        DirectorioEjecutable = ejecutable.path();
        DirectorioTemporalWindows = temporal.path();
        CodigoUsuarioActual = "ANA";
        ClaveAccesoUsuarioActual = "secreta 1";
        CodigoEmpresaActual = 7;
        ASSERT_TRUE(QDir(ejecutable.path()).mkdir("Lumidash"));
        herramienta = ejecutable.filePath("Lumidash/Lumidash");
        visto = ejecutable.filePath("visto.txt");
        QFile f(herramienta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first loop writes each argument on its own line, so one with spaces stays whole. The
        // second finds C=, strips those two characters and adds the modes of the file and of its
        // folder, then the contents. It has to read them while running, because the file is gone
        // afterwards.
        f.write("#!/bin/sh\n"
                "out=\"$(dirname \"$0\")/../visto.txt\"\n"
                "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out\"; done\n"
                "for a in \"$@\"; do case \"$a\" in C=*) f=\"${a#C=}\";\n"
                "  stat -c '%a' \"$f\" \"$(dirname \"$f\")\" >> \"$out\"; cat \"$f\" >> \"$out\";; esac; done\n");
        // Closed before use, since Linux refuses to execute a file that is still open for writing.
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    void TearDown() override
    {
        DirectorioEjecutable = guardados[0];
        DirectorioTemporalWindows = guardados[1];
        ArchivoINI = guardados[2];
        AspectoAplicacion = guardados[3];
        CodigoUsuarioActual = guardados[4];
        ClaveAccesoUsuarioActual = guardados[5];
        CodigoEmpresaActual = empresa;
        ServiciosWeb::TearDown();
    }
    // Returns the script's notes and deletes them. The script appends, so without the deletion the
    // next case would read old lines first. An empty list means the tool never ran.
    QStringList Visto()
    {
        QFile f(visto);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lineas = QString::fromUtf8(f.readAll()).split('\n');
        f.remove();
        return lineas;
    }

    QTemporaryDir ejecutable;
    QTemporaryDir temporal;
    QString herramienta, visto;
    QStringList guardados;
    int empresa = 0;
};

TEST_F(Cuadro, LaHerramientaRecibeSusArgumentosYElArchivoDeParametros)
{
    const QString clave = TfGENEINIC::EncriptarTextoKVO("secreta 1");
    // Double quotes keep "T=Cuadro de ventas" in one argument. Elsewhere only spaces separate, and
    // characters such as ; and $( arrive unchanged. An empty ArchivoINI gives no I= argument, and
    // the aspect "Otro" gives no A=.
    const struct {
        const char* parametros;
        const char* ini;
        const char* aspecto;
        QStringList argumentos; // before C=
        QStringList despues;    // after C=
    } casos[] = {
        {"D=Ventas \"T=Cuadro de ventas\"", "", "", {"D=Ventas", "T=Cuadro de ventas"}, {}},
        {"X=a;b $(touch\\ x)", "/srv/q/ZAVUVO.INI", "Calpe", {"X=a;b", "$(touch\\", "x)"},
         {"I=/srv/q/ZAVUVO.INI", "A=Calpe"}},
        {"", "", "Otro", {}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.parametros);
        ArchivoINI = c.ini;
        AspectoAplicacion = c.aspecto;
        TModuloDatos::MostrarDashboardLD(c.parametros, "Panel=Ventas\nPeriodo=2026");
        EXPECT_TRUE(avisos.isEmpty()) << avisos.join("\n").toStdString();
        // Read straight after the call, so MostrarDashboardLD must not return before the tool has
        // ended.
        QStringList lineas = Visto();
        const int n = c.argumentos.size();
        // Guards the indexing below: the arguments, the C= line, those after it, two modes and
        // five lines of the file. The second case needs at least 3 + 1 + 2 + 2 + 5 = 13.
        ASSERT_GE(lineas.size(), n + 1 + c.despues.size() + 2 + 5);
        EXPECT_EQ(lineas.mid(0, n), c.argumentos);
        const QString archivo = lineas[n].mid(2);
        EXPECT_TRUE(lineas[n].startsWith("C="));
        const QFileInfo info(archivo);
        EXPECT_TRUE(info.fileName().startsWith("LD_") && info.fileName().endsWith(".TMP")) << archivo.toStdString();
        EXPECT_EQ(info.fileName().size(), 3 + 36 + 4);
        // The file sits one level down, in a folder of its own inside the temporary directory.
        EXPECT_EQ(QFileInfo(info.path()).path(), temporal.path());
        EXPECT_EQ(lineas.mid(n + 1, c.despues.size()), c.despues);
        int i = n + 1 + c.despues.size();
        // The file's mode comes first, then the folder's: both are open to their owner alone.
        EXPECT_EQ(lineas.mid(i, 2), QStringList({"600", "700"}));
        // The three lines about the session come before the caller's text, and the password
        // appears only in its encrypted form.
        EXPECT_EQ(lineas.mid(i + 2, 5), QStringList({"__CodigoUsuario=ANA", "__ClaveAcceso=" + clave,
                                                     "__CodigoEmpresa=7", "Panel=Ventas", "Periodo=2026"}));
        // Gone with its folder once the tool has ended.
        EXPECT_FALSE(info.exists());
        EXPECT_FALSE(QFileInfo::exists(info.path()));
    }
    EXPECT_FALSE(QFileInfo::exists(ejecutable.filePath("x")));
    EXPECT_TRUE(QDir(temporal.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(Cuadro, SinLaHerramientaSeAvisaYNoQuedaElArchivo)
{
    // Only the program is removed; the rest of the setup stays valid, so the warning can come only
    // from failing to start it.
    QFile::remove(herramienta);
    TModuloDatos::MostrarDashboardLD("", "");
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].startsWith("A|No se puede ejecutar el cuadro de mando")) << avisos[0].toStdString();
    EXPECT_FALSE(avisos[0].contains("secreta"));
    // The parameter file and its folder must also go when the tool could not be started.
    EXPECT_TRUE(QDir(temporal.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace
