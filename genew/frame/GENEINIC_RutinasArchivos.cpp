#include "genew/frame/GENEINIC.h"

#include "platform/os/Dialogos.h"
#include "platform/rtl/TStringList.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    if (!Objeto || Archivo.isEmpty() || !qGuiApp)
        return false;
    // Only a regular file: reading a FIFO or a device would wait for ever or
    // never end. Opened without waiting and checked again once open, so that
    // nothing swapped in meanwhile is read either.
    const QByteArray ruta = QFile::encodeName(Archivo);
    struct stat datos {};
    if (::stat(ruta.constData(), &datos) != 0 || !S_ISREG(datos.st_mode))
        return false;
    const int fd = ::open(ruta.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    QFile archivo;
    if (::fstat(fd, &datos) != 0 || !S_ISREG(datos.st_mode) ||
        !archivo.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    const QByteArray contenido = archivo.readAll();
    // Into a copy, so that a file that cannot be read leaves the picture as it was.
    QPixmap imagen;
    if (!imagen.loadFromData(contenido))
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
