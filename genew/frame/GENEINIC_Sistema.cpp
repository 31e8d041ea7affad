/*
 * Finds open windows by name, looks up list entries by number, passes program launches on and
 * starts the remote support client. The support click reads its settings from the INI file through
 * TModuloDatos, with the constants below as defaults. It first tries a program in the executable's
 * folder and, failing that, opens a download page in the desktop's browser. The methods do not
 * depend on one another and need no order of calls.
 */
#include "genew/frame/GENEINIC.h"

#include "genew/common/RutinasArchivos.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC_AspectoComun.h"
#include "platform/os/Procesos.h"
#include "platform/rtl/NumConv.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString SeccionConfiguracion = QStringLiteral("Configuración");
const QString ClaveProgramaSoporteRemoto = QStringLiteral("ProgramaSoporteRemoto");
const QString ClaveDescargaSoporteRemoto = QStringLiteral("URLDescargaSoporteRemoto");
const QString ProgramaSoporteRemoto = QStringLiteral("SoporteRemoto");
const QString DescargaSoporteRemoto = QStringLiteral("https://www.quorixerp.es/soporte-remoto/");

} // namespace

TForm* TfGENEINIC::GetFormByName(const QString& NombreForm)
{
    TForm* principal = aspecto::FormularioPrincipal();
    for (int i = 0; principal && i < principal->MDIChildCount(); ++i)
        if (TForm* hijo = principal->MDIChildren(i); hijo && hijo->Name() == NombreForm)
            return hijo;
    return nullptr;
}

// Searches the list backwards, from value to name: with an entry "ABC=12", Id 12 gives "ABC". A
// value that is not a number counts as 0, so Id 0 may return such an entry. Without a match the
// text is empty.
QString TfGENEINIC::GetEntradaZAVUVOMAP(int Id)
{
    for (int i = 0; i < ListaZAVUVOMAP.Count(); ++i)
        if (StrToIntDef(ListaZAVUVOMAP.ValueFromIndex(i), 0) == Id)
            return ListaZAVUVOMAP.Names(i);
    return QString();
}

void TfGENEINIC::ExecuteWindowsProgram(const QString& Programa, const QString& Modo)
{
    EjecutarPrograma(Programa, Modo);
}

// The path comes back unchanged, so callers must not count on a network form.
QString TfGENEINIC::GetUNCName(const QString& LocalPath)
{
    return LocalPath;
}

void TfGENEINIC::AccesoSoporteRemotoClick(TComponent*)
{
    // The client lives beside this program: only the file name of the setting counts.
    const QString nombre = QFileInfo(TModuloDatos::LeerValorArchivoINI(QString(), SeccionConfiguracion,
                                                                        ClaveProgramaSoporteRemoto,
                                                                        ProgramaSoporteRemoto))
                               .fileName();
    const QString programa = QDir(DirectorioEjecutable).filePath(nombre);
    // A setting that ends in "/" has no file name and falls through to the download page, as does
    // a client that is not installed.
    if (!nombre.isEmpty() && QFileInfo(programa).isFile()) {
        LanzadorProcesos().Iniciar(programa, {});
        return;
    }
    // Only a web address goes to the desktop's opener, never a local file or program.
    const QString direccion = TModuloDatos::LeerValorArchivoINI(QString(), SeccionConfiguracion,
                                                                ClaveDescargaSoporteRemoto, DescargaSoporteRemoto)
                                  .trimmed();
    const QString pagina = DireccionPaginaWeb(direccion);
    if (!pagina.isEmpty())
        LanzadorProcesos().Iniciar(QStringLiteral("xdg-open"), {pagina});
}
