#include "genew/frame/GENEINIC.h"

#include "platform/os/Dialogos.h"
#include "platform/rtl/TStringList.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>

bool TfGENEINIC::LoadFromFile(TStringList* Objeto, const QString& Archivo)
{
    if (!Objeto || Archivo.isEmpty() || !QFileInfo(Archivo).isFile())
        return false;
    try {
        Objeto->LoadFromFile(Archivo);
        return true;
    } catch (...) {
        Objeto->Clear();
        return false;
    }
}

bool TfGENEINIC::LoadFromFile(QPixmap* Objeto, const QString& Archivo)
{
    if (!Objeto || Archivo.isEmpty() || !QFileInfo(Archivo).isFile() || !qGuiApp)
        return false;
    // Into a copy, so that a file that cannot be read leaves the picture as it was.
    QPixmap imagen;
    if (!imagen.load(Archivo))
        return false;
    *Objeto = imagen;
    return true;
}

bool TfGENEINIC::DlgAbrirArchivo(const QString& Titulo, QString& CarpetaRaiz, const QString& Opciones)
{
    TDialogoArchivo dialogo;
    dialogo.Titulo = Titulo;
    dialogo.TextoAceptar = QStringLiteral("Seleccionar");
    if (Opciones.contains(QLatin1String("Carpetas")))
        dialogo.Modo = TDialogoArchivo::TModo::Carpetas;
    else if (Opciones.contains(QLatin1String("Archivos")))
        dialogo.Modo = TDialogoArchivo::TModo::Archivos;
    dialogo.MostrarOcultos = Opciones.contains(QLatin1String("Ocultos"));
    dialogo.Carpeta = CarpetaRaiz;
    dialogo.NombreInicial = CarpetaRaiz;
    QString elegido;
    if (!Dialogos().ElegirArchivo(dialogo, elegido))
        return false;
    CarpetaRaiz = elegido;
    return true;
}
