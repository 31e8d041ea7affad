/*
 * Describes the host and its system, reports screen and printer resolution, finds components by
 * name and positions panels. Most of the machine data comes from the platform layer and is only
 * given its text form or error result here. The screen resolution and the panel placement both
 * depend on FormularioPrincipal, which looks up the application's main form at each call and can
 * give null.
 */
#include "genew/common/RutinasSistema.h"

#include "genew/common/VariablesGlobales.h"
#include "platform/component/TApplication.h"
#include "platform/component/TComponent.h"
#include "platform/os/Sistema.h"

#include <QWidget>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Null while the application has no main form, and also when that form is not a QWidget; callers
// have to cope with both.
QWidget* FormularioPrincipal()
{
    const TComponent* principal = Application()->MainForm();
    return principal ? qobject_cast<QWidget*>(principal->AsQObject()) : nullptr;
}

// Letters A to Z match either case; every other character as it is.
bool MismoNombre(const QString& a, const QString& b)
{
    // Equal lengths are required first, which also keeps b[i] within range in the loop.
    if (a.size() != b.size())
        return false;
    auto mayuscula = [](QChar c) { return c >= u'a' && c <= u'z' ? QChar(c.unicode() - 32) : c; };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (mayuscula(a[i]) != mayuscula(b[i]))
            return false;
    return true;
}

} // namespace

bool ObtenerVersionWindows(TInfoVersionWindows& Info)
{
    // Info is reset before the false answer, so values from an earlier use do not remain in it.
    Info = TInfoVersionWindows();
    return false;
}

// With "Debian GNU/Linux", "12" and "6.1" the third line reads "Version=12 (Build 6.1)". An empty
// Version leaves "Version= (Build 6.1)" and adds no trailing space to the platform name.
QString DescripcionSistemaOperativoDe(const QString& Nombre, const QString& Version, const QString& Nucleo)
{
    // os-release says a missing NAME means "Linux".
    QString plataforma = Nombre.isEmpty() ? QStringLiteral("Linux") : Nombre;
    if (!Version.isEmpty())
        plataforma += u' ' + Version;
    return QStringLiteral("PlataformaBase=Linux") + CRLF + QStringLiteral("Plataforma=") + plataforma + CRLF
           + QStringLiteral("Version=") + Version + QStringLiteral(" (Build ") + Nucleo + u')' + CRLF
           + QStringLiteral("Nivel=");
}

QString DescripcionSistemaOperativo()
{
    const QMap<QString, QString> variables = LeerOsRelease();
    return DescripcionSistemaOperativoDe(variables.value(QStringLiteral("NAME")),
                                         variables.value(QStringLiteral("VERSION_ID")), VersionNucleo());
}

QString NombreEquipo() { return NombreHost(); }

bool NombreEIPEquipo(QString& Nombre, QString& IP, QString& Error)
{
    Error.clear();
    const QString nombre = NombreHost();
    if (nombre.isEmpty()) {
        Nombre = QStringLiteral("Unknown");
        IP = QStringLiteral("Unknown");
        Error = QStringLiteral("gethostname failed");
        return false;
    }
    // Set before the address lookup, so the real name survives when only the address fails.
    Nombre = nombre;
    if (!DireccionIPv4(nombre, IP)) {
        IP = QStringLiteral("Unknown");
        Error = QStringLiteral("gethostbyname failed");
        return false;
    }
    return true;
}

QString DominioEquipo() { return DominioHost(); }

int PixelesPorPulgadaX() { return PuntosPorPulgadaPantalla(FormularioPrincipal()).width(); }

int PixelesPorPulgadaY() { return PuntosPorPulgadaPantalla(FormularioPrincipal()).height(); }

int PixelesPorPulgadaImpresoraX() { return PuntosPorPulgadaImpresora().width(); }

int PixelesPorPulgadaImpresoraY() { return PuntosPorPulgadaImpresora().height(); }

TComponent* BuscarComponente(TComponent* Propietario, const QString& Nombre, bool Recursivo)
{
    // An empty Nombre would otherwise match the first component that has no name.
    if (!Propietario || Nombre.isEmpty())
        return nullptr;
    for (int i = 0; i < Propietario->ComponentCount(); ++i) {
        TComponent* componente = Propietario->Components(i);
        // A component is compared before those it owns, and a match deep under the first child
        // wins over a later sibling. Propietario itself is not compared.
        if (MismoNombre(componente->Name(), Nombre))
            return componente;
        if (Recursivo)
            if (TComponent* hallado = BuscarComponente(componente, Nombre, true))
                return hallado;
    }
    return nullptr;
}

void SituarPanel(QWidget* Panel, const QString& Posicion)
{
    if (!Panel)
        return;
    QWidget* principal = FormularioPrincipal();
    const QWidget* padre = Panel->parentWidget() ? Panel->parentWidget() : principal;
    // Padre equals Panel when the main form itself is passed without a parent; it cannot be placed
    // inside itself.
    if (!padre || padre == Panel)
        return;
    const int W = padre->width();
    const int H = padre->height();
    // The side menu offset applies only when the main form is the reference. With W 1000, a panel
    // of 400 and an offset of 60, the centred x is 300 + 60 = 360.
    const int desplazamiento = padre == principal ? DesplazamientoMenuLateral : 0;
    if (Posicion == QLatin1String("Centro")) {
        Panel->move((W - Panel->width()) / 2 + desplazamiento, (H - Panel->height()) / 2);
    } else if (Posicion == QLatin1String("Centro-Horizontal")) {
        Panel->move((W - Panel->width()) / 2 + desplazamiento, Panel->y());
    } else if (Posicion == QLatin1String("Centro-Vertical")) {
        Panel->move(Panel->x(), (H - Panel->height()) / 2);
    } else if (Posicion == QLatin1String("Derecha")) {
        Panel->move(W - Panel->width() - 4, Panel->y());
    } else if (Posicion == QLatin1String("Expandir-Derecha")) {
        // The left edge stays and the width fills up to 4 pixels from the right: W 1000 and x 300
        // give 696.
        Panel->resize(W - Panel->x() - 4, Panel->height());
    } else if (Posicion == QLatin1String("Abajo")) {
        Panel->move(Panel->x(), H - Panel->height());
    }
}
