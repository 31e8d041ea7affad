/*
 * Checks the system, screen, component-search and panel-placement routines, partly against what
 * the machine reports through shell commands and partly against fixed tables of cases. Salida
 * fetches the machine's answers, so those expectations follow the host the tests run on. The small
 * component classes give the search a tree to walk and the application a main form. The main form
 * and the side menu's shift are global, so the tests that set them clear or restore them before
 * ending.
 */
#include "genew/common/RutinasSistema.h"

#include "genew/common/VariablesGlobales.h"
#include "platform/component/TApplication.h"
#include "platform/component/TComponent.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Gives the first line of the program's standard output, trimmed. A program that does not start,
// or is still running after 10 seconds, gives a marker text, so the test does not hang.
QString Salida(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(10000))
        return QStringLiteral("<sin respuesta>");
    return QString::fromLocal8Bit(p.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
}

// A form or a panel: a widget that is also a component.
class TControlPrueba : public QWidget, public TComponent {
public:
    // Component owner and widget parent are independent: propietario is for component ownership,
    // padre for the widget hierarchy.
    TControlPrueba(TComponent* propietario, const QString& nombre, QWidget* padre = nullptr)
        : QWidget(padre), TComponent(this, propietario)
    {
        SetName(nombre);
    }
};

class TComponentePrueba : public QObject, public TComponent {
public:
    TComponentePrueba(TComponent* propietario, const QString& nombre) : QObject(nullptr), TComponent(this, propietario)
    {
        SetName(nombre);
    }
};

} // namespace

TEST(RutinasSistema, ObtenerVersionWindowsNoHayRegistro)
{
    TInfoVersionWindows info;
    // The fields start with values other than the expected ones, so the checks below prove that
    // the failing call resets them.
    info.Tamano = 284;
    info.VersionMayor = 6;
    info.ServicePack = "SP1";
    EXPECT_FALSE(ObtenerVersionWindows(info));
    EXPECT_EQ(info.Tamano, 0u);
    EXPECT_EQ(info.VersionMayor, 0u);
    EXPECT_TRUE(info.ServicePack.isEmpty());
}

TEST(RutinasSistema, DescripcionSistemaOperativo)
{
    // This machine, as a shell reads its os-release and uname tells its kernel.
    const QString sistema = Salida("sh", {"-c", ". /etc/os-release 2>/dev/null || . /usr/lib/os-release; "
                                                "printf '%s|%s' \"${NAME:-Linux}\" \"$VERSION_ID\""});
    // The shell joined name and version with "|". The version is empty where os-release sets no
    // VERSION_ID, and the expected Plataforma then has no trailing space.
    const QString nombre = sistema.section(u'|', 0, 0);
    const QString version = sistema.section(u'|', 1, 1);
    const QString nucleo = Salida("uname", {"-r"});
    EXPECT_EQ(DescripcionSistemaOperativo(),
              "PlataformaBase=Linux" + CRLF + "Plataforma=" + (version.isEmpty() ? nombre : nombre + " " + version) + CRLF
                  + "Version=" + version + " (Build " + nucleo + ")" + CRLF + "Nivel=");

    // With a fixed kernel the edge cases no longer depend on the host. An empty version leaves
    // Plataforma without a trailing space, but Version keeps the space before "(Build". An empty
    // name becomes "Linux".
    struct Caso {
        const char* nombre;
        const char* version;
        const char* plataforma;
        const char* lineaVersion;
    } casos[] = {
        {"Debian GNU/Linux", "12", "Debian GNU/Linux 12", "12 (Build 6.1.0-18-amd64)"},
        {"Debian GNU/Linux", "", "Debian GNU/Linux", " (Build 6.1.0-18-amd64)"},
        {"", "", "Linux", " (Build 6.1.0-18-amd64)"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(DescripcionSistemaOperativoDe(c.nombre, c.version, "6.1.0-18-amd64"),
                  QString("PlataformaBase=Linux\r\nPlataforma=%1\r\nVersion=%2\r\nNivel=").arg(c.plataforma, c.lineaVersion));
}

TEST(RutinasSistema, EquipoDeEstaMaquina)
{
    EXPECT_EQ(NombreEquipo(), Salida("hostname", {}));
    EXPECT_EQ(DominioEquipo(), Salida("hostname", {"-d"}));

    // As the resolver answers, also where the host's own name does not resolve.
    const QString resuelta = Salida("getent", {"ahostsv4", NombreEquipo()}).section(u' ', 0, 0);
    // error starts with a text so that the last check shows a successful call empties it. The name
    // is expected even when the address cannot be resolved.
    QString nombre, ip, error = "previo";
    EXPECT_EQ(NombreEIPEquipo(nombre, ip, error), !resuelta.isEmpty());
    EXPECT_EQ(nombre, NombreEquipo());
    EXPECT_EQ(ip, resuelta.isEmpty() ? "Unknown" : resuelta);
    EXPECT_EQ(error, resuelta.isEmpty() ? "gethostbyname failed" : "");
}

TEST(RutinasSistema, PixelesPorPulgada)
{
    EXPECT_GT(PixelesPorPulgadaX(), 0);
    EXPECT_GT(PixelesPorPulgadaY(), 0);
    TControlPrueba principal(nullptr, "fPrincipal");
    // Once there is a main form, its logical DPI is the expected answer; the two checks before
    // this one cover the case without a form.
    Application()->SetMainForm(&principal);
    EXPECT_EQ(PixelesPorPulgadaX(), principal.logicalDpiX());
    EXPECT_EQ(PixelesPorPulgadaY(), principal.logicalDpiY());
    // principal is a local, so the application must let go of it before it is destroyed. The
    // printer checks then run with no main form.
    Application()->SetMainForm(nullptr);
    EXPECT_GT(PixelesPorPulgadaImpresoraX(), 0);
    EXPECT_GT(PixelesPorPulgadaImpresoraY(), 0);
}

TEST(RutinasSistema, BuscarComponente)
{
    TComponentePrueba form(nullptr, "fArticulos");
    auto* tabla = new TComponentePrueba(&form, "Table1");
    auto* marco = new TComponentePrueba(&form, "FrameCabecera");
    auto* anidado = new TComponentePrueba(marco, "EdtCodigo");
    auto* hondo = new TComponentePrueba(anidado, "Etiqueta");
    auto* repetidoEnMarco = new TComponentePrueba(marco, "Repetido");
    auto* repetidoDirecto = new TComponentePrueba(&form, "Repetido");
    auto* acento = new TComponentePrueba(&form, "Año");
    // An unnamed component makes the search for "" meaningful: it must give null even though a
    // component with that name exists.
    new TComponentePrueba(&form, "");

    // Case is ignored for ASCII letters only: "AñO" finds "Año", but "AÑO" does not. Without
    // recursivo, only components owned directly by the form are found.
    struct Caso {
        const char* nombre;
        bool recursivo;
        TComponent* esperado;
    } casos[] = {
        {"table1", false, tabla},
        {"TABLE1", true, tabla},
        {"edtcodigo", false, nullptr},
        {"edtcodigo", true, anidado},
        {"ETIQUETA", true, hondo},
        // Depth first: what a frame owns comes before the form's later components.
        {"repetido", false, repetidoDirecto},
        {"repetido", true, repetidoEnMarco},
        {"AÑO", false, nullptr},
        {"AñO", false, acento},
        {"", false, nullptr},
        {"Falta", true, nullptr},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(BuscarComponente(&form, c.nombre, c.recursivo), c.esperado) << c.nombre << " " << c.recursivo;
    EXPECT_EQ(BuscarComponente(nullptr, "Table1", true), nullptr);
}

TEST(RutinasSistema, SituarPanel)
{
    // Centring gives (101 - 50) / 2 = 25 and (80 - 20) / 2 = 30. "Derecha" keeps 4 pixels free,
    // 101 - 50 - 4 = 47, and "Expandir-Derecha" widens to 101 - 7 - 4 = 90. "Abajo" has no margin:
    // 80 - 20 = 60. Names are case sensitive, and an unknown one leaves the panel where it was.
    struct Caso {
        const char* posicion;
        QRect esperado; // panel at (7, 9), 50 x 20, in a parent of 101 x 80
    } casos[] = {
        {"Centro", {25, 30, 50, 20}},
        {"Centro-Horizontal", {25, 9, 50, 20}},
        {"Centro-Vertical", {7, 30, 50, 20}},
        {"Derecha", {47, 9, 50, 20}},
        {"Expandir-Derecha", {7, 9, 90, 20}},
        {"Abajo", {7, 60, 50, 20}},
        {"centro", {7, 9, 50, 20}},
        {"Izquierda", {7, 9, 50, 20}},
        {"", {7, 9, 50, 20}},
    };
    const int desplazamientoAnterior = DesplazamientoMenuLateral;
    // The shift is not zero here, so the cases below also prove that a parent other than the main
    // form ignores it.
    DesplazamientoMenuLateral = 30;
    for (const Caso& c : casos) {
        // padre is declared before panel so that panel is destroyed first; a parent destroyed
        // earlier would try to delete a child living on the stack.
        QWidget padre;
        padre.resize(101, 80);
        QWidget panel(&padre);
        panel.setGeometry(7, 9, 50, 20);
        SituarPanel(&panel, c.posicion);
        EXPECT_EQ(panel.geometry(), c.esperado) << c.posicion;
    }

    // In the main form, or with no parent at all, the side menu's shift counts.
    TControlPrueba principal(nullptr, "fPrincipal");
    principal.resize(201, 100);
    Application()->SetMainForm(&principal);
    QWidget enPrincipal(&principal);
    enPrincipal.setGeometry(0, 0, 50, 20);
    SituarPanel(&enPrincipal, "Centro");
    EXPECT_EQ(enPrincipal.pos(), QPoint(75 + 30, 40));
    // Only y is computed, so x keeps the 105 from the previous call and the shift is not added
    // twice.
    SituarPanel(&enPrincipal, "Centro-Vertical");
    EXPECT_EQ(enPrincipal.pos(), QPoint(105, 40));
    // Without a parent the main form's size is used: (201 - 50) / 2 = 75 plus the shift of 30, and
    // 100 - 20 = 80 for "Abajo".
    QWidget suelto;
    suelto.setGeometry(0, 0, 50, 20);
    SituarPanel(&suelto, "Centro-Horizontal");
    EXPECT_EQ(suelto.x(), 75 + 30);
    SituarPanel(&suelto, "Abajo");
    EXPECT_EQ(suelto.y(), 80);
    Application()->SetMainForm(nullptr);

    // A panel wider than its parent: halves truncated towards zero.
    QWidget padre;
    padre.resize(50, 50);
    QWidget ancho(&padre);
    ancho.setGeometry(0, 0, 101, 10);
    // (50 - 101) / 2 is -25.5, which becomes -25; rounding down would give -26.
    SituarPanel(&ancho, "Centro-Horizontal");
    EXPECT_EQ(ancho.x(), -25);
    DesplazamientoMenuLateral = desplazamientoAnterior;
}
