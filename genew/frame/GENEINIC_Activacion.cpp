// The main window's activation: the notice of the new look, given once per
// user and version, and the first activation's set-up of its menu.
#include "genew/frame/GENEINIC.h"

#include "genew/common/RutinasArchivos.h"
#include "genew/common/RutinasOpciones.h"
#include "genew/common/RutinasPalabras.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "platform/ui/FormMenu.h"
#include "platform/ui/Menus.h"

#include <QWidget>
#include <exception>
#include <thread>

namespace {

// The user's key of the notices given in this version.
QString ClaveNotificaciones()
{
    QString version = EtiquetaVersion;
    version.replace(QLatin1Char('.'), QLatin1Char('_')).replace(QLatin1Char(' '), QLatin1Char('_'));
    return QStringLiteral("Notificaciones_v") + version;
}

// The AI store's warm-up at the first activation; nothing it does may stop the activation.
void CalentamientoIAPrimeraActivacion()
{
    try {
        IniciarCalentamientoIA(ModuloDatos ? ModuloDatos->ParamGeneral(QStringLiteral("CfgIAG")) : QString());
    } catch (...) {
    }
}

} // namespace

bool IniciarCalentamientoIA(const QString& ConfiguracionIA)
{
    const TCalentarIAProc calentar = CalentarAlmacenIA;
    if (!calentar || NivelAccesoIA == QLatin1String("Ninguno"))
        return false;
    const QString clave = LeerValorTexto(QStringLiteral("ChatGPTAPIKey"), ConfiguracionIA);
    if (clave.trimmed().isEmpty())
        return false;
    const QString modelo = LeerValorTexto(QStringLiteral("LangModel"), ConfiguracionIA);
    QStringList archivos;
    for (const QString& nombre : QStringLiteral("Database.txt;Forgkeys.txt;DBFuncs.txt").split(QLatin1Char(';')))
        archivos.append(nombre.trimmed());
    // The thread owns its copies and touches no frame state; it ends on its own.
    std::thread([calentar, clave, modelo, archivos] {
        try {
            calentar(clave, modelo, archivos);
        } catch (...) {
        }
    }).detach();
    return true;
}

void TfGENEINIC::MainFormActivateStandard(TComponent* Sender)
{
    const QString producto = EsPrograma(QStringLiteral("Trevlo.exe")) ? QStringLiteral("Trevlo") : QStringLiteral("ERP");

    if (!(QLatin1Char(',') + NotificacionesVersion + QLatin1Char(',')).contains(QLatin1String(",Tema,"))) {
        QString respuesta;
        Mensaje(QStringLiteral("I"),
                QStringLiteral("Quorix ") + producto + QStringLiteral(" tiene ahora un nuevo aspecto (tema ")
                    + SepararPalabras(AspectoAplicacion) + QStringLiteral("). ")
                    + QStringLiteral("Si desea volver al formato anterior, o escoger uno nuevo, puede cambiarlo ")
                    + QStringLiteral("en su Configuración Personal (dentro del menú Aplicación)."),
                respuesta, QString());
        NotificacionesVersion = NotificacionesVersion + QStringLiteral("Tema") + QLatin1Char(',');
        const QString seccion = QStringLiteral("Configuración ") + GetNombreUsuarioWindows();
        try {
            TModuloDatos::GrabarValorArchivoINI(ArchivoINI, seccion, ClaveNotificaciones(), NotificacionesVersion);
            TModuloDatos::GrabarValorArchivoINI(ArchivoINI, seccion, QStringLiteral("AspectoAplicacion"),
                                                AspectoAplicacion);
        } catch (const std::exception&) {
            // An INI file that cannot be written only brings the notice back next time.
        }
    }

    if (MainFormActivated)
        return;
    auto* form = dynamic_cast<TForm*>(Sender);
    if (ModalidadInterfazOperativa == QLatin1String("Lateral")) {
        // The menu goes to the side panel, filled once the form has set its options.
        CreacionMenuLateral(form);
        if (Sender)
            EjecutarMetodoPorNombre(Sender, QStringLiteral("SetOpcionesMenu"));
        if (form) {
            RebuildMainMenu(dynamic_cast<TMainMenu*>(form->FindComponent(QStringLiteral("MainMenu1"))));
            if (auto* logotipo = dynamic_cast<QWidget*>(form->FindComponent(QStringLiteral("ImagenLogotipo"))))
                logotipo->move(logotipo->x() + 2 * DesplazamientoMenuLateral, logotipo->y());
        }
        CalentamientoIAPrimeraActivacion();
        MainFormActivated = true;
        return;
    }
    if (form)
        if (auto* menu = dynamic_cast<TMainMenu*>(form->FindComponent(QStringLiteral("MainMenu1"))))
            SetFormMenu(form, menu);
    if (Sender)
        EjecutarMetodoPorNombre(Sender, QStringLiteral("SetOpcionesMenu"));
    CalentamientoIAPrimeraActivacion();
    MainFormActivated = true;
}
