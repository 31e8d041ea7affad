// The application manager: start-up, splash, the long-lived forms in their
// order (the main form first, the data module last), then the message loop.
#include "genew/ai/GENECIAG.h"
#include "genew/ai/GENEDICT.h"
#include "genew/ai/OpenAIClient.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/GENEMENS.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/frame/GENEMDIA.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/tools/GENEDOCE.h"
#include "genew/tools/GENEBOPC.h"
#include "genew/tools/GENEBUSC.h"
#include "genew/tools/GENEBUSG.h"
#include "genew/tools/GENEBUSQ.h"
#include "genew/tools/GENECALC.h"
#include "genew/tools/GENECINF.h"
#include "genew/tools/GENEUINF.h"
#include "genew/tools/GENEUSQL.h"
#include "genew/tools/GENECOPI.h"
#include "genew/tools/GENEDASH.h"
#include "genew/tools/GENEDETA.h"
#include "genew/tools/GENEFILT.h"
#include "genew/tools/GENEKPAD.h"
#include "genew/tools/GENEMLIS.h"
#include "genew/tools/GENEPROG.h"
#include "genew/tools/GENERESP.h"
#include "genew/tools/GENESELE.h"
#include "genew/tools/GENETEXT.h"
#include "genew/tools/GENEVMEM.h"
#include "genew/tools/GENEVLIS.h"
#include "genew/tools/GENEXLIS.h"
#include "genew/tools/GENEWEBB.h"
#include "genew/tools/GENELPRO.h"
#include "genew/tools/GENECPRO.h"
#include "genew/tools/GENEPREV.h"
#include "manager/GENEBSQL.h"
#include "manager/GENECCHR.h"
#include "manager/GENECAUS.h"
#include "manager/GENEIDMA.h"
#include "manager/GENEEMPR.h"
#include "manager/GENEEFMT.h"
#include "manager/GENECRES.h"
#include "manager/GENECONF.h"
#include "manager/GENEUSER.h"
#include "manager/GENECUSR.h"
#include "manager/GENESESS.h"
#include "manager/GENEINAP.h"
#include "manager/GENECINA.h"
#include "manager/GENECSIS.h"
#include "manager/GENEDIAG.h"
#include "manager/GENEPANT.h"
#include "manager/GENETEST.h"
#include "manager/GENETVNE.h"
#include "manager/SMQEMENU.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/TApplication.h"
#include "platform/db/odbc/OdbcDbSession.h"
#include "platform/db/sqlite/SqliteDbSession.h"
#include "platform/ui/ApplicationTerminate.h"
#include "platform/ui/PrecargaFuentes.h"
#include "platform/ui/QtTranslation.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TQuorixApplication.h"

#include <QEventLoop>
#include <cstdio>

namespace {

// Forms owned by the application; the first one created becomes the main form.
template <typename T>
T* CrearFormulario()
{
    auto* formulario = new T(Application());
    if (!Application()->MainForm())
        Application()->SetMainForm(formulario);
    return formulario;
}

void LiberarPantallaInicio(TfGENEPANT*& pantalla)
{
    if (!pantalla)
        return;
    pantalla->hide();
    delete pantalla;
    pantalla = nullptr;
}

int Ejecutar(TQuorixApplication& aplicacion)
{
    // The embedded engine answers for provider "SQLite" of the INI file.
    RegisterSqliteProvider();
    // SQL Server providers of the INI file go through ODBC.
    RegisterOdbcProviders();
    // The frame's progress window is created by class name.
    RegisterClass<TfGENEPROG>();
    // The run-time listing report and its preview, for the listings that print through them.
    RegisterClass<TfGENELPRO>();
    RegisterClass<TfGENEPREV>();
    // The programmable listing designer, reached from the data module's listing entries.
    RegisterClass<TfGENECPRO>();
    // So are its dialogs, viewers and record tools.
    RegisterClass<TfGENECALC>();
    RegisterClass<TfGENEDETA>();
    RegisterClass<TfGENEDIAG>();
    RegisterClass<TfGENEKPAD>();
    RegisterClass<TfGENEMLIS>();
    RegisterClass<TfGENERESP>();
    RegisterClass<TfGENESELE>();
    RegisterClass<TfGENETEXT>();
    RegisterClass<TfGENEVLIS>();
    // The list exchanger and the option search.
    RegisterClass<TfGENEXLIS>();
    RegisterClass<TfGENEBOPC>();
    // The web browser window.
    RegisterClass<TfGENEWEBB>();
    // The record search form.
    RegisterClass<TfGENEBUSQ>();
    RegisterClass<TfGENEBUSG>();
    // The copy of records to other companies.
    RegisterClass<TfGENECOPI>();
    // Scheduled backups, the status task, the converter and the performance test.
    RegisterClass<TfGENEBSQL>();
    RegisterClass<TfGENETVNE>();
    RegisterClass<TfGENECCHR>();
    RegisterClass<TfGENETEST>();
    // The administration forms of the manager's menu.
    RegisterClass<TfGENECAUS>();
    RegisterClass<TfGENECONF>();
    // The users.
    RegisterClass<TfGENEUSER>();
    // The interface languages.
    RegisterClass<TfGENEIDMA>();
    RegisterClass<TfGENEEMPR>();
    // The e-mail formats.
    RegisterClass<TfGENEEFMT>();
    // The document responsibility configuration.
    RegisterClass<TfGENECRES>();
    // The system configuration.
    RegisterClass<TfGENECSIS>();
    // The documents of a record and the audio recorder it plays them with.
    RegisterClass<TfGENEDOCE>();
    RegisterClass<TfGENEMDIA>();
    // The user's dashboard, opened from the "Mi Dashboard" menu.
    RegisterClass<TfGENEDASH>();
    // Personal configuration, the mobility sessions and the incidents.
    RegisterClass<TfGENECUSR>();
    RegisterClass<TfGENESESS>();
    RegisterClass<TfGENEINAP>();
    RegisterClass<TfGENECINA>();
    // The custom report designer, opened from the user menu's configuration entry.
    RegisterClass<TfGENECINF>();
    // The custom report runner, opened from the user menu's reports and the designer.
    RegisterClass<TfGENEUINF>();
    // The user SQL queries, opened from the user menu's "Adicional" entries.
    RegisterClass<TfGENEUSQL>();
    // The AI store's warm-up that the frame starts at the main window's first activation.
    CalentarAlmacenIA = CalentarAlmacenNucleoIA;
    // Voice dictation (F7) and the recorder entry of the documents form.
    ConmutarDictado = &GENEDICT::ConmutarDictado;
    ServicioGrabadoraAudio = &GENEDICT::AbrirGrabadoraAudio;
    // The AI conversation: the main form's entry and the grids' and previews' question.
    RegisterClass<TfGENECIAG>();
    ServicioConsultarIA = &ConsultarIA;
    OnPreguntarIA = &ConsultarIA;

    InicializarAplicacion(QStringLiteral("AnularModalidadCoat=NO"));

    auto* pantalla = new TfGENEPANT(Application());
    pantalla->show();
    // Painted now: the steps that follow run without a message loop.
    pantalla->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    Application()->SetTitle(QStringLiteral("Gestor de Aplicaciones"));

    TForm* principal = CrearFormulario<TfSMQEMENU>();
    CrearFormulario<TfGENEMENS>();
    CrearFormulario<TfGENEDETA>();
    auto* marco = CrearFormulario<TfGENEINIC>();
    marco->FormCreate(marco);
    // The frame has told why the start-up cannot go on and asked to end.
    if (ApplicationTerminated()) {
        LiberarPantallaInicio(pantalla);
        return 0;
    }
    // The long-lived record tools open their tables through the frame.
    CrearFormulario<TfGENEVMEM>();
    // The copy to other companies, which also chooses the companies of a
    // consolidation for the data module.
    CrearFormulario<TfGENECOPI>();
    TModuloDatos::SeleccionarEmpresasAConsolidar = &SeleccionarEmpresasAConsolidar;
    CrearFormulario<TfGENEFILT>();
    // The record search form the installation uses, reused by every search.
    if (BusquedaClasicaActivada)
        CrearFormulario<TfGENEBUSQ>();
    else
        CrearFormulario<TfGENEBUSG>();
    pantalla->Version->SetCaption(VersionPantallaInicio);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // The record search routines of the tools.
    RegistrarBusquedaDatos();

    new TModuloDatos(Application());

    LiberarPantallaInicio(pantalla);
    if (ApplicationTerminated())
        return 0;

    // The main form's first show logs the user in.
    principal->show();
    // A refused login has asked to end before the loop starts.
    if (ApplicationTerminated())
        return 0;
    return aplicacion.exec();
}

} // namespace

int main(int argc, char** argv)
{
    TPrecargaFuentes fuentes;
    // The embedded browser's web engine shares the application's graphics
    // contexts, which must be asked for before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TQuorixApplication aplicacion(argc, argv);
    fuentes.Esperar();
    // Spanish from the first message; the frame switches to the user's language.
    InstallQtTranslation(QString());
    try {
        return Ejecutar(aplicacion);
    } catch (...) {
        // A failure outside any event: told through the installed handler
        // (the frame's, once it exists), else on the standard error.
        ApplicationHandleException(nullptr);
        std::fflush(stderr);
        return 1;
    }
}
