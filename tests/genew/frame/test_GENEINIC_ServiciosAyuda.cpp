// The frame's help and browser services: help videos opened only as web
// pages, the version's news document, text shown in a browser through a
// temporary file, the tree routines, the message hook and the library
// registrations that do not exist here.
#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/TApplication.h"
#include "platform/ui/Menus.h"
#include "platform/os/FakesOs.h"
#include "platform/ui/TEdgeBrowser.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TTreeView.h"
#include "platform/ui/VistaWeb.h"

#include "support/TestSupport.h"
#include "support/VistaWebFalsa.h"

#include <QCoreApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Global because the message service is a plain function pointer and cannot reach the fixture.
QStringList mensajes;

// Stores "type:text", which is why the tests compare only the end of a message. The last
// parameter, a reference, is left unchanged.
void RegistrarMensaje(const QString& Tipo, const QString& Texto, const QString&, QString&)
{
    mensajes << Tipo + ":" + Texto;
}

// Refers to the fake view's own list of loaded addresses, which outlives each test, so SetUp
// clears it.
QStringList& cargadas = DireccionesCargadas();

// A main form with the help entry the message hook calls.
class TfPrincipalPrueba : public TForm {
    Q_OBJECT
public:
    TfPrincipalPrueba() { SetName(QStringLiteral("fPRINCIPAL")); }
    // Invokable so that it can be called by name through the meta-object. That needs Q_OBJECT, and
    // with the class defined in a .cpp file, the .moc include at the end.
    Q_INVOKABLE void AyudaDeClick(TComponent* Sender)
    {
        ++ayudas;
        remitente = Sender;
    }
    int ayudas = 0;
    // Starts as a non-null value, so a null sender found later proves that the call set it.
    TComponent* remitente = this;
};

// Swaps the global message service for the recorder and saves the list of help videos, since the
// tests change both. The fake launcher is a member, so no test starts a real program.
class ServiciosAyuda : public ::testing::Test {
protected:
    void SetUp() override
    {
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &RegistrarMensaje;
        mensajes.clear();
        cargadas.clear();
        listaAnterior = ListaZAVUVOVDE.Text();
    }
    void TearDown() override
    {
        ServicioMensaje = servicioAnterior;
        ListaZAVUVOVDE.SetText(listaAnterior);
    }

    TfGENEINIC marco;
    TLanzadorFalso lanzador;
    TServicioMensaje servicioAnterior = nullptr;
    QString listaAnterior;
};

TEST_F(ServiciosAyuda, HelpVideosOpenOnlyWebAddresses)
{
    ListaZAVUVOVDE.Clear();
    ListaZAVUVOVDE.Add(QStringLiteral("Alta_de_clientes=www.quorixerp.es/videos/alta"));
    ListaZAVUVOVDE.Add(QStringLiteral("Bancos=https://videos.quorixerp.es/bancos?v=2"));
    ListaZAVUVOVDE.Add(QStringLiteral("Vacio="));
    // This entry and the next two have an address, but not a web one: another scheme or a local
    // path must end in the warning and start nothing.
    ListaZAVUVOVDE.Add(QStringLiteral("Programa=file:///usr/bin/xterm"));
    ListaZAVUVOVDE.Add(QStringLiteral("Ftp=ftp://quorixerp.es/v"));
    ListaZAVUVOVDE.Add(QStringLiteral("Local=/usr/bin/xterm"));
    const struct {
        const char* ayuda;
        const char* abierta; // null: the warning and nothing opened
    } casos[] = {
        {"Vídeo (Alta de clientes)", "http://www.quorixerp.es/videos/alta"},
        {"(Bancos) de la empresa", "https://videos.quorixerp.es/bancos?v=2"},
        {"Alta de clientes", nullptr},
        {"Vídeo (Vacio)", nullptr},
        {"Vídeo (Desconocido)", nullptr},
        {"Vídeo (Programa)", nullptr},
        {"Vídeo (Ftp)", nullptr},
        {"Vídeo (Local)", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ayuda);
        mensajes.clear();
        lanzador.llamadas.clear();
        TSpeedButton boton(nullptr, nullptr);
        boton.setToolTip(QString::fromUtf8(c.ayuda));
        marco.MostrarVideoAyuda(&boton);
        if (c.abierta) {
            ASSERT_EQ(lanzador.llamadas.size(), 1);
            EXPECT_EQ(lanzador.llamadas[0].programa, QStringLiteral("xdg-open"));
            // The address travels as one argument, query included, so no shell gets to interpret
            // it.
            EXPECT_EQ(lanzador.llamadas[0].argumentos, QStringList{QString::fromUtf8(c.abierta)});
            EXPECT_TRUE(mensajes.isEmpty());
        } else {
            EXPECT_TRUE(lanzador.llamadas.isEmpty());
            ASSERT_EQ(mensajes.size(), 1);
            EXPECT_TRUE(mensajes[0].endsWith(QStringLiteral("¡La URL no es correcta!"))) << mensajes[0].toStdString();
        }
    }
    // Only a speed button asks for a video.
    marco.MostrarVideoAyuda(&marco);
    // The last case of the table left the list empty, so this checks the call just made.
    EXPECT_TRUE(lanzador.llamadas.isEmpty());
}

TEST_F(ServiciosAyuda, VersionNewsOpensTheDocumentOrWarns)
{
    const QString pdf = TfGENEINIC::ArchivoLoNuevoDe();
    EXPECT_EQ(pdf, QCoreApplication::applicationDirPath() + QStringLiteral("/Lo Nuevo de Quorix ERP 26 Wexo.pdf"));
    const struct {
        const char* nombre;
        bool existe;
        int errorLanzador;
        bool abierto;
    } casos[] = {
        {"opened", true, 0, true},
        {"missing", false, 0, false},
        {"opener fails", true, 2, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        mensajes.clear();
        lanzador.llamadas.clear();
        lanzador.error = c.errorLanzador;
        // A file left by an interrupted run would turn the "missing" case into an existing one.
        QFile::remove(pdf);
        if (c.existe) {
            // Opening for writing creates an empty file, which is enough because only its
            // existence counts.
            QFile f(pdf);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        marco.VerLoNuevoDe(QString());
        QFile::remove(pdf);
        if (c.existe) {
            // The launch is expected even in the "opener fails" case: the document exists, the
            // opener is tried and its error 2 then leads to the warning.
            ASSERT_EQ(lanzador.llamadas.size(), 1);
            EXPECT_EQ(lanzador.llamadas[0].argumentos, QStringList{pdf});
        }
        if (c.abierto) {
            EXPECT_TRUE(mensajes.isEmpty());
        } else {
            ASSERT_EQ(mensajes.size(), 1);
            // A missing document and a failing opener give the same text.
            EXPECT_TRUE(mensajes[0].endsWith(QStringLiteral("¡No se puede abrir el archivo con Adobe Reader!.")));
        }
    }
}

TEST_F(ServiciosAyuda, LibraryRegistrationsAreNotAvailable)
{
    // Both registrations are called through member pointers, so the same checks apply to each.
    for (auto registro : {&TfGENEINIC::RegistrarLibreriaCAPICOM, &TfGENEINIC::RegistrarLibreriaQuorixERPnet}) {
        try {
            (marco.*registro)();
            // Not fatal, so the loop still tries the other registration.
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("no disponible en esta plataforma")));
        }
    }
    EXPECT_TRUE(lanzador.llamadas.isEmpty());
}

TEST_F(ServiciosAyuda, TreePathsAndTheFirstNodeOfAText)
{
    TTreeView arbol(nullptr, nullptr);
    EXPECT_EQ(TfGENEINIC::GetNodoTreeView(&arbol, QStringLiteral("Ventas")), nullptr) << "empty tree";
    QTreeWidgetItem* ventas = arbol.Add(nullptr, QStringLiteral("Ventas"));
    QTreeWidgetItem* pedidos = arbol.Add(ventas, QStringLiteral("Pedidos"));
    QTreeWidgetItem* nieto = arbol.Add(pedidos, QStringLiteral("Listado"));
    QTreeWidgetItem* compras = arbol.Add(nullptr, QStringLiteral("Compras"));
    // A second "Listado", placed one level higher than the first. A search level by level would
    // find this one; the check below expects the one under Ventas, so each branch must be followed
    // to its end before the next.
    arbol.Add(compras, QStringLiteral("Listado"));

    EXPECT_EQ(TfGENEINIC::DesarrolloCompletoNodo(ventas), QStringLiteral("Ventas"));
    // The path runs from the root down to the node, joined by backslashes.
    EXPECT_EQ(TfGENEINIC::DesarrolloCompletoNodo(nieto), QStringLiteral("Ventas\\Pedidos\\Listado"));
    EXPECT_EQ(TfGENEINIC::GetNodoTreeView(&arbol, QStringLiteral("Listado")), nieto) << "the first in the tree's order";
    EXPECT_EQ(TfGENEINIC::GetNodoTreeView(&arbol, QStringLiteral("Compras")), compras);
    EXPECT_EQ(TfGENEINIC::GetNodoTreeView(&arbol, QStringLiteral("listado")), nullptr) << "case-sensitive";
}

TEST_F(ServiciosAyuda, TextInABrowserGoesThroughATemporaryFile)
{
    QTemporaryDir dir;
    const QString temporal = DirectorioTemporalWindows;
    DirectorioTemporalWindows = dir.path() + u'/';
    // Returns the previous factory, kept to be restored. It is set before the browser is created
    // so that the browser gets the fake view.
    const TCrearVistaWeb fabrica = TEdgeBrowser::SetFabricaVistaWeb(&TVistaWebFalsa::Crear);
    {
        // The inner block destroys the browser before the factory and the temporary folder are put
        // back.
        TEdgeBrowser navegador(nullptr, nullptr);
        marco.MostrarTextoEnWebBrowser(QStringLiteral("<p>Hola</p>"), nullptr); // no browser: nothing
        marco.MostrarTextoEnWebBrowser(QStringLiteral("<p>Año</p>"), &navegador);
        // One load after two calls: the one without a browser loaded nothing.
        ASSERT_EQ(cargadas.size(), 1);
        const QString archivo = QUrl(cargadas[0]).toLocalFile();
        EXPECT_TRUE(archivo.startsWith(dir.path() + u'/')) << archivo.toStdString();
        EXPECT_TRUE(archivo.endsWith(QStringLiteral(".html")));
        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Read back as UTF-8, so the ñ also checks the encoding of the file.
        EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("<p>Año</p>"));
        f.close();

        marco.NavegarAPaginaEnBlanco(&navegador);
        ASSERT_EQ(cargadas.size(), 2);
        EXPECT_EQ(cargadas[1], cargadas[0]) << "the same file, rewritten";
        // Going to the blank page means emptying the same file and loading it again. A new
        // QFileInfo is used so that the size is read now.
        EXPECT_EQ(QFileInfo(archivo).size(), 0);
    }
    TEdgeBrowser::SetFabricaVistaWeb(fabrica);
    DirectorioTemporalWindows = temporal;
}

TEST_F(ServiciosAyuda, MessageHookCases)
{
    TfPrincipalPrueba principal;
    TComponent* principalAnterior = Application()->MainForm();
    // The hook looks for the help entry in the main form. The form is local to this test, so the
    // previous one is set again before it is destroyed.
    Application()->SetMainForm(&principal);
    const QString modalidad = ModalidadInterfazOperativa;
    const struct {
        const char* nombre;
        const char* modalidad;
        // Message, key and modifiers, in that order.
        TMensajeAplicacion msg;
        bool manejado;
        int ayudas;
    } casos[] = {
        {"F1 in the side-menu mode", "Lateral", {WM_KEYDOWN, Qt::Key_F1, Qt::NoModifier}, true, 1},
        {"F1 in the classic mode", "Clasica", {WM_KEYDOWN, Qt::Key_F1, Qt::NoModifier}, false, 0},
        {"Alt+F11", "Clasica", {WM_SYSKEYDOWN, Qt::Key_F11, Qt::AltModifier}, true, 0},
        {"Alt+Shift+F11", "Clasica", {WM_SYSKEYDOWN, Qt::Key_F11, Qt::AltModifier | Qt::ShiftModifier}, false, 0},
        {"access record, no window open", "Lateral", {WM_REGISTRARACCESOLIBRE, 0, Qt::NoModifier}, false, 0},
        {"other key", "Lateral", {WM_KEYDOWN, Qt::Key_F2, Qt::NoModifier}, false, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        principal.ayudas = 0;
        ModalidadInterfazOperativa = QString::fromUtf8(c.modalidad);
        // Reset for each case, so a true value can only come from this call.
        bool manejado = false;
        marco.ApplicationOnMessage(c.msg, manejado);
        EXPECT_EQ(manejado, c.manejado);
        EXPECT_EQ(principal.ayudas, c.ayudas);
        if (c.ayudas) {
            // The hook calls the help entry without a sender; the field started as the form
            // itself.
            EXPECT_EQ(principal.remitente, nullptr);
        }
    }
    ModalidadInterfazOperativa = modalidad;
    Application()->SetMainForm(principalAnterior);
}

// A main form with an MDI area and an "Aplicacion" menu of seven entries.
struct PrincipalConMenu {
    PrincipalConMenu()
    {
        forma.setGeometry(0, 0, 800, 600);
        area = new QMdiArea(&forma);
        area->setGeometry(0, 0, 800, 600);
        aplicacion = new TMenuItem(&forma);
        aplicacion->SetName(QStringLiteral("Aplicacion"));
        // Seven entries, so that the two added later at positions 5 and 6 fall between existing
        // ones.
        for (int i = 0; i < 7; ++i) {
            auto* item = new TMenuItem(&forma);
            item->SetCaption(QStringLiteral("Entrada %1").arg(i));
            aplicacion->Add(item);
        }
        forma.show();
    }
    // The windows go first, while the area still exists; the area itself is a child of the form
    // and goes with it. subWindowList() returns a copy, so deleting during the loop does not upset
    // it.
    ~PrincipalConMenu()
    {
        for (QMdiSubWindow* s : area->subWindowList())
            delete s;
    }
    QStringList Captions(const TMenuItem* item) const
    {
        QStringList r;
        // The test on item makes a null menu give an empty list.
        for (int i = 0; item && i < item->Count(); ++i)
            r << item->Items(i)->Caption();
        return r;
    }
    TForm forma;
    QMdiArea* area = nullptr;
    TMenuItem* aplicacion = nullptr;
};

TEST_F(ServiciosAyuda, DashboardMenuAndWindowByStartState)
{
    // Registers a bare form under the dashboard's class name, so that the frame can create it by
    // name without the real dashboard.
    RegisterClass("TfGENEDASH", [](TComponent* owner) -> TComponent* {
        auto* f = new TForm(owner);
        f->SetName(QStringLiteral("fGENEDASH"));
        return f;
    });
    QTemporaryDir dir;
    const QString iniAnterior = ArchivoINI;
    // Points to a file that does not exist in the new folder, so reading the state has to give the
    // default.
    ArchivoINI = dir.filePath(QStringLiteral("ZAVUVO.INI"));
    TComponent* principalAnterior = Application()->MainForm();
    const QStringList submenu = {QStringLiteral("Abrir Mi Dashboard"),
                                 QStringLiteral("Cerrar Mi Dashboard"),
                                 QStringLiteral("-"),
                                 QStringLiteral("Guardar la Configuración Actual de Mi Dashboard"),
                                 QStringLiteral("-"),
                                 QStringLiteral("Ocultar Mi Dashboard"),
                                 QStringLiteral("Mostrar Mi Dashboard")};
    // Three outcomes are covered. Without a known active state there is neither menu nor window;
    // "Oculto" adds the menu but opens the window only on the second call; "Activado" and
    // "Minimizado" open it on the first and do not open another.
    const struct {
        const char* estado; // empty: read from the INI file, which has none
        bool menu;
        int ventanas;       // after the first call
        int ventanasLuego;  // after a second call
    } casos[] = {
        {"", false, 0, 0},
        {"Desactivado", false, 0, 0},
        {"Otro", false, 0, 0},
        {"Oculto", true, 0, 1},
        {"Activado", true, 1, 1},
        {"Minimizado", true, 1, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.estado);
        // A new main form for each case, so entries and windows from the previous one do not
        // count.
        PrincipalConMenu p;
        Application()->SetMainForm(&p.forma);
        SituacionInicialMiDashboard = QString::fromUtf8(c.estado);
        marco.AbrirMiDashboard(nullptr);
        if (!*c.estado) {
            EXPECT_EQ(SituacionInicialMiDashboard, QStringLiteral("Desactivado")) << "the INI's default";
        }
        EXPECT_EQ(p.forma.MDIChildCount(), c.ventanas);
        if (!c.menu) {
            EXPECT_EQ(p.aplicacion->Count(), 7);
        } else {
            // A separator goes in at 5 and the submenu at 6, making 7 + 2 = 9; the old entries 5
            // and 6 move to 8 and 9 counted from one.
            ASSERT_EQ(p.aplicacion->Count(), 9);
            EXPECT_EQ(p.aplicacion->Items(5)->Caption(), QStringLiteral("-"));
            TMenuItem* mi = p.aplicacion->Items(6);
            EXPECT_EQ(mi->Name(), QStringLiteral("MiDashboard"));
            EXPECT_EQ(mi->Caption(), QStringLiteral("Mi Dashboard"));
            EXPECT_EQ(p.Captions(mi), submenu);
            EXPECT_EQ(mi->Items(0)->Name(), QStringLiteral("AbrirMiDashboard"));
            for (int i = 0; i < mi->Count(); ++i)
                EXPECT_TRUE(mi->Items(i)->Enabled()) << i;
            // "Cerrar Mi Dashboard" is disabled by hand, so that the second call has something to
            // enable again.
            mi->Items(1)->SetEnabled(false);
        }
        marco.AbrirMiDashboard(nullptr);
        EXPECT_EQ(p.forma.MDIChildCount(), c.ventanasLuego);
        EXPECT_EQ(p.aplicacion->Count(), c.menu ? 9 : 7) << "the entries are added once";
        if (c.menu) {
            EXPECT_TRUE(p.aplicacion->Items(6)->Items(1)->Enabled()) << "enabled again";
        }
        // Must come before the end of the loop body, where the form that is now the main one is
        // destroyed.
        Application()->SetMainForm(principalAnterior);
    }
    // Left empty, which makes the next use read the state from the INI file again.
    SituacionInicialMiDashboard.clear();
    ArchivoINI = iniAnterior;
    UnRegisterClass("TfGENEDASH");
}

} // namespace

#include "test_GENEINIC_ServiciosAyuda.moc"
