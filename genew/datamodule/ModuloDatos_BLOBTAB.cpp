// Objects stored with a record (its picture, attached files) and the test
// and opening of its electronic documentation.
#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos_Ayudas.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/TDBImage.h"
#include "platform/ui/TImage.h"

#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QRegularExpression>

#include <memory>

using namespace moduloDatos;

namespace {

// Stores objects in BLOBTAB, one row for each table name, record key and object id, and brings
// them back as files or pictures. Storing follows a strict order: read the file, delete the old
// row, append and post the new one, then run an UPDATE that fires the table's trigger. Reading
// goes the other way: GetArchivoEnBLOBTAB writes the bytes to a file, and GetFotoEnBLOBTAB uses it
// to get a temporary copy that it decodes and removes. Names pass through NombreTablaOriginal both
// when storing and when searching, so the two sides agree.
const QString Objeto = QStringLiteral("Objeto");
const QString IdFoto = QStringLiteral("Foto");
const QString TipoImagen = QStringLiteral("Imagen");
const qint64 BloqueCopia = 1048576;

// The query comes back with its text set but not opened; callers open it through EjecutarQuery.
// The unique_ptr frees it at the end of the caller's scope, before its owner goes.
std::unique_ptr<TKVOQuery> ConsultaBLOBTAB(const QString& Sentencia)
{
    TComponent* propietario = ::ModuloDatos ? static_cast<TComponent*>(::ModuloDatos)
                                            : static_cast<TComponent*>(fGENEINIC);
    auto consulta = std::make_unique<TKVOQuery>(propietario);
    consulta->SQL().SetText(Sentencia);
    return consulta;
}

// Names the three columns that identify an object. Each value is quoted by EntrecomillarSQL, so
// callers pass them raw.
QString CondicionObjeto(const QString& NombreTabla, const QString& ClaveTabla, const QString& IdObjeto)
{
    return QStringLiteral("  WHERE NombreTabla = ") + EntrecomillarSQL(NombreTabla) +
        QStringLiteral("    AND ClaveTabla = ") + EntrecomillarSQL(ClaveTabla) + QStringLiteral("    AND IdObjeto = ") +
        EntrecomillarSQL(IdObjeto);
}

QString Campo(TDataSet* Datos, const char* Nombre) { return Datos->FieldByName(QLatin1String(Nombre))->AsString(); }

// The UPDATE that changes nothing and makes the table's trigger run for the
// row of the data set's current values.
void DispararTrigger(TDataSet* Blobtab, const QString& Asignaciones)
{
    QString condicion;
    try {
        // After a plain deletion the data set may be empty; then there is no row to name and no
        // UPDATE is sent.
        if (!Blobtab->Active() || Blobtab->IsEmpty())
            return;
        // The key is taken from the row as it stands now, so this must run after the Post and with
        // the new row still current.
        condicion = CondicionObjeto(Campo(Blobtab, "NombreTabla"), Campo(Blobtab, "ClaveTabla"),
                                    Campo(Blobtab, "IdObjeto"));
    } catch (const Exception&) {
        return;
    }
    TModuloDatos::EjecutarSentenciaSQL(QStringLiteral("UPDATE BLOBTAB SET ") + Asignaciones + condicion,
                                       QStringLiteral("Database"), QString());
}

// Assigning a column to itself leaves the data alone, yet SQL Server still runs the UPDATE
// trigger.
const QString AsignacionFoto = QStringLiteral("NombreTabla = NombreTabla ");
const QString AsignacionArchivo =
    QStringLiteral("NombreTabla = NombreTabla,                    Descripcion = CAST(Descripcion AS VARCHAR(MAX)) ");

// The whole file, read before anything stored is touched; only a regular
// file (a FIFO or a device would never end).
QByteArray LeerArchivo(const QString& Ruta)
{
    // An empty path, a folder or a missing file ends in EFOpenError, not in empty content. Callers
    // count on that exception to leave before they delete anything.
    QFile archivo(Ruta);
    if (!QFileInfo(Ruta).isFile() || !archivo.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                              .arg(Ruta, archivo.errorString().isEmpty() ? QStringLiteral("Not a file")
                                                                          : archivo.errorString()));
    return archivo.readAll();
}

// Deletes the first row whatever its key is. The data set must therefore be limited beforehand to
// the object being replaced, as the queries built with CondicionObjeto are; an empty one is left
// as it is.
void BorrarPrimera(TDataSet* Blobtab)
{
    ComoTabla(Blobtab, [](auto* d) {
        d->First();
        if (!d->IsEmpty())
            d->Delete();
    });
}

// A field that is not a blob is passed over without a word, and the row is then posted without
// content.
void AsignarBytes(TDataSet* Datos, const QByteArray& Contenido)
{
    if (auto* campo = dynamic_cast<TBlobField*>(Datos->FieldByName(Objeto)))
        campo->SetAsBytes(Contenido);
}

// A path cut at its first NUL.
QString HastaNulo(const QString& Texto)
{
    // "foto.bmp", a NUL and more text give "foto.bmp"; a text that starts with a NUL gives an
    // empty path, which means removal in SetFotoEnBLOBTAB.
    const int nulo = Texto.indexOf(QChar(0));
    return nulo < 0 ? Texto : Texto.left(nulo);
}

} // namespace

void TModuloDatos::DocumentacionElectronica(const QString& Tabla, const QString& Clave)
{
    if (!fGENEINIC) {
        MensajeAviso(QStringLiteral("¡La documentación electrónica no está disponible en este programa!"));
        return;
    }
    fGENEINIC->TratamientoDocumentacionElectronica(Tabla, Clave);
}

// Looks in DOCUTRON first and asks BLOBTAB only if nothing is there. The object id is not tested,
// so a record whose sole object is its picture also counts as documented.
bool TModuloDatos::TieneDocumentacionElectronica(const QString& Tabla, const QString& Clave)
{
    const QString condicion = QStringLiteral("   WHERE NombreTabla = ") + EntrecomillarSQL(NombreTablaOriginal(Tabla)) +
        QStringLiteral("    AND ClaveTabla = ") + EntrecomillarSQL(Clave);
    if (!EjecutarSentenciaSQL(QStringLiteral("SELECT TOP 1 NombreTabla FROM DOCUTRON") + condicion,
                              QStringLiteral("Database"), QString())
             .isEmpty())
        return true;
    return !EjecutarSentenciaSQL(QStringLiteral("SELECT TOP 1 NombreTabla FROM BLOBTAB") + condicion,
                                 QStringLiteral("Database"), QString())
                .isEmpty();
}

// Replaces the picture of the current record of Tabla, or removes it when Archivo is empty.
// Blobtab is the caller's own data set, already open on that record's picture, because its first
// row is deleted.
void TModuloDatos::SetFotoEnBLOBTAB(TDataSet* Tabla, TDataSet* Blobtab, QObject* Foto, const QString& Archivo)
{
    if (!Tabla || !Blobtab)
        return;
    QString nombre;
    // The table name comes from the table itself or from the query's SQL text. Any other kind of
    // data set leaves it empty and nothing is done.
    if (auto* tabla = qobject_cast<TKVOTable*>(Tabla))
        nombre = tabla->TableName();
    else if (auto* consulta = qobject_cast<TKVOQuery*>(Tabla))
        nombre = TablaDeSentenciaSQL(consulta->SQL().Text()).toUpper();
    if (nombre.isEmpty())
        return;
    QStringList valores;
    // The record key is the values of the index fields, in index order, joined with "|" further
    // down: fields holding A and 15 give "A|15". Searches must build ClaveTabla in the same way to
    // find the row.
    for (const QString& campo : NombreCamposIndice(nombre, QString()).split(u';', Qt::SkipEmptyParts))
        valores << Tabla->FieldByName(campo)->AsString();

    const QString ruta = HastaNulo(Archivo);
    QByteArray contenido;
    // Read ahead of the deletion, so that an unreadable file leaves the old picture stored.
    if (!ruta.isEmpty())
        contenido = LeerArchivo(ruta);
    BorrarPrimera(Blobtab);
    if (!ruta.isEmpty()) {
        ComoTabla(Blobtab, [](auto* d) { d->Append(); });
        Blobtab->FieldByName(QStringLiteral("NombreTabla"))->SetAsString(NombreTablaOriginal(nombre));
        Blobtab->FieldByName(QStringLiteral("ClaveTabla"))->SetAsString(valores.join(u'|'));
        Blobtab->FieldByName(QStringLiteral("IdObjeto"))->SetAsString(IdFoto);
        Blobtab->FieldByName(QStringLiteral("TipoObjeto"))->SetAsString(TipoImagen);
        // A linked control takes the picture itself and hands it to the field at the post. If it
        // cannot load the file, the raw bytes are stored instead.
        if (auto* enlazada = qobject_cast<TDBImage*>(Foto)) {
            // Marked modified directly: the control writes its field at the post.
            if (!enlazada->LoadFromFile(ruta))
                AsignarBytes(Blobtab, contenido);
        } else {
            // The picture is decoded just for display; what goes into the row is the file's bytes,
            // not a new encoding. Content that cannot be decoded blanks the control but is stored
            // all the same.
            if (auto* imagen = qobject_cast<TImage*>(Foto)) {
                QPixmap dibujo;
                dibujo.loadFromData(contenido);
                imagen->SetPicture(dibujo);
            }
            AsignarBytes(Blobtab, contenido);
        }
        // Without a path this block is skipped, and the deletion above is the whole change.
        ComoTabla(Blobtab, [](auto* d) { d->Post(); });
    }
    DispararTrigger(Blobtab, AsignacionFoto);
}

void TModuloDatos::SetFotoEnBLOBTAB(const QString& NombreTabla, const QString& ClaveTabla, TImage* Foto,
                                    const QString& Path)
{
    // Passing the pointer selects the other overload, which reads up to the first NUL, so the path
    // is cut there as HastaNulo does. An empty Path arrives as an empty text and removes the
    // picture.
    SetFotoEnBLOBTAB(NombreTabla, ClaveTabla, Foto, Path.constData());
}

void TModuloDatos::SetFotoEnBLOBTAB(const QString& NombreTabla, const QString& ClaveTabla, TImage* Foto,
                                    const QChar* Buffer)
{
    if (NombreTabla.isEmpty())
        return;
    const QString nombre = NombreTablaOriginal(NombreTabla);
    // A null Buffer and an empty one mean the same: delete the stored picture and add none.
    const QString ruta = Buffer ? QString(Buffer) : QString();
    QByteArray contenido;
    if (!ruta.isEmpty())
        contenido = LeerArchivo(ruta);
    auto consulta = ConsultaBLOBTAB(QStringLiteral("SELECT * FROM BLOBTAB ") + CondicionObjeto(nombre, ClaveTabla, IdFoto));
    // If the query cannot be opened, nothing has been deleted yet and Foto still shows what it
    // had.
    if (!EjecutarQuery(consulta.get(), QString()))
        return;
    BorrarPrimera(consulta.get());
    if (!ruta.isEmpty()) {
        consulta->Append();
        consulta->FieldByName(QStringLiteral("NombreTabla"))->SetAsString(nombre);
        consulta->FieldByName(QStringLiteral("ClaveTabla"))->SetAsString(ClaveTabla);
        consulta->FieldByName(QStringLiteral("IdObjeto"))->SetAsString(IdFoto);
        consulta->FieldByName(QStringLiteral("TipoObjeto"))->SetAsString(TipoImagen);
        // The control is optional; the bytes are stored with or without it.
        if (Foto) {
            QPixmap dibujo;
            dibujo.loadFromData(contenido);
            Foto->SetPicture(dibujo);
        }
        AsignarBytes(consulta.get(), contenido);
        consulta->Post();
    }
    DispararTrigger(consulta.get(), AsignacionFoto);
}

// Replaces the object with this table, key and id, and keeps its name, description and creation
// moment with it. Unlike the picture methods, an empty path is no request to delete: LeerArchivo
// throws.
bool TModuloDatos::SetArchivoEnBLOBTAB(const QString& NombreTabla, const QString& ClaveTabla, const QString& IdObjeto,
                                       const QString& TipoObjeto, const QString& PathArchivo, const QString& Nombre,
                                       const QString& Descripcion)
{
    const QString nombre = NombreTablaOriginal(NombreTabla);
    // Read before the old row goes: a file that cannot be read keeps it.
    const QByteArray contenido = LeerArchivo(PathArchivo);
    auto consulta = ConsultaBLOBTAB(QStringLiteral("SELECT * FROM BLOBTAB ") + CondicionObjeto(nombre, ClaveTabla, IdObjeto));
    if (!EjecutarQuery(consulta.get(), QString()))
        return true;
    // Deleting and appending, in place of editing, leaves no value of the old row behind in the
    // new one.
    BorrarPrimera(consulta.get());
    consulta->Append();
    consulta->FieldByName(QStringLiteral("NombreTabla"))->SetAsString(nombre);
    consulta->FieldByName(QStringLiteral("ClaveTabla"))->SetAsString(ClaveTabla);
    consulta->FieldByName(QStringLiteral("IdObjeto"))->SetAsString(IdObjeto);
    consulta->FieldByName(QStringLiteral("TipoObjeto"))->SetAsString(TipoObjeto);
    consulta->FieldByName(QStringLiteral("Nombre"))->SetAsString(Nombre);
    // The moment is split over two fields, the day in one and the time in the other.
    consulta->FieldByName(QStringLiteral("FechaCreacion"))->SetAsDateTime(Date());
    consulta->FieldByName(QStringLiteral("HoraCreacion"))->SetAsDateTime(Time());
    consulta->FieldByName(QStringLiteral("Descripcion"))->SetAsString(Descripcion);
    AsignarBytes(consulta.get(), contenido);
    consulta->Post();
    DispararTrigger(consulta.get(), AsignacionArchivo);
    return true;
}

// Asks for the type alone, so the object's bytes are not fetched. Callers get an empty text both
// for a failure and for a type that is empty.
QString TModuloDatos::GetTipoObjetoEnBLOBTAB(const QString& NombreTabla, const QString& ClaveTabla,
                                             const QString& IdObjeto)
{
    const QString tipo = EjecutarSentenciaSQL(QStringLiteral("SELECT TipoObjeto FROM BLOBTAB ") +
                                                  CondicionObjeto(NombreTablaOriginal(NombreTabla), ClaveTabla, IdObjeto),
                                              QStringLiteral("Database"), QString());
    // A failure has been shown; its text is no type.
    return tipo.startsWith(QLatin1String("Error.")) ? QString() : tipo;
}

QString TModuloDatos::GetArchivoEnBLOBTAB(const QString& NombreTabla, const QString& ClaveTabla,
                                          const QString& IdObjeto, const QString& PathArchivoPorDefecto)
{
    QString prefijo, tabla = NombreTabla;
    const QString dbo = QStringLiteral(".dbo.");
    // The table may name another database: "OTRA.dbo.CLIENTES" is found at 4, giving the prefix
    // "OTRA.dbo." and, from position 4 + 5 = 9, the table "CLIENTES". The search ignores case, but
    // the prefix is written in lower case.
    const int punto = NombreTabla.indexOf(dbo, 0, Qt::CaseInsensitive);
    if (punto >= 0) {
        const QString catalogo = NombreTabla.left(punto);
        // The catalog becomes part of the statement: a plain name only.
        if (!EsIdentificadorSQL(catalogo) || catalogo.contains(u'.')) {
            MensajeAviso(QStringLiteral("¡El nombre de base de datos ") + catalogo + QStringLiteral(" no es válido!"));
            return QString();
        }
        prefijo = catalogo + dbo;
        tabla = NombreTabla.mid(punto + dbo.size());
    }
    // The prefix goes before BLOBTAB, so the object is read from the other database, while the
    // condition uses the bare table name. Without a catalog it is empty and the current database
    // serves.
    auto consulta = ConsultaBLOBTAB(QStringLiteral("SELECT * FROM ") + prefijo + QStringLiteral(" BLOBTAB ") +
                                    CondicionObjeto(NombreTablaOriginal(tabla), ClaveTabla, IdObjeto));
    // An empty path tells the caller that there is no such object or that the query failed; no
    // file has been created at this point.
    if (!EjecutarQuery(consulta.get(), QStringLiteral("Open")) || consulta->IsEmpty())
        return QString();

    // A path given by the caller is used as it is, with no extension added, and a file already
    // there is overwritten.
    QString ruta = PathArchivoPorDefecto;
    if (ruta.isEmpty()) {
        QString temporal = NombreTablaTemporal(::ModuloDatos, 0);
        // With no temporary name to be had, the user's code keeps the files of different users
        // apart.
        if (temporal.isEmpty())
            temporal = QStringLiteral("BLOBTAB_") + CodigoUsuarioActual;
        ruta = DirectorioTemporalWindows + u'/' + temporal;
        // The stored type becomes an extension: letters and digits only, so
        // no stored value can steer the path.
        static const QRegularExpression extension(QStringLiteral("^[A-Za-z0-9]+$"));
        const QString tipo = Campo(consulta.get(), "TipoObjeto");
        // A type "PDF" adds ".pdf"; "tar.gz" fails the pattern because of its dot, and the file
        // stays without extension.
        if (extension.match(tipo).hasMatch())
            ruta += u'.' + tipo.toLower();
    }
    QByteArray contenido;
    if (auto* campo = dynamic_cast<TBlobField*>(consulta->FieldByName(Objeto)))
        contenido = campo->AsBytes();
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(ruta, archivo.errorString()));
    // Writes in blocks of at most 1048576 bytes: 2500000 bytes go out as two full blocks and one
    // of 402848. Empty content skips the loop and leaves an empty file.
    for (qint64 desde = 0; desde < contenido.size(); desde += BloqueCopia) {
        const qint64 n = qMin(BloqueCopia, contenido.size() - desde);
        // A short write counts as a failure, so a path is not returned for a file cut halfway.
        if (archivo.write(contenido.constData() + desde, n) != n)
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(ruta, archivo.errorString()));
    }
    archivo.close();
    // The file now belongs to the caller, who must delete it when it was a temporary one, as
    // GetFotoEnBLOBTAB does.
    return ruta;
}

void TModuloDatos::GetFotoEnBLOBTAB(const QString& NombreTabla, const QString& ClaveTabla, const QString& IdObjeto,
                                    TImage* Imagen)
{
    // Cleared first, so that each early exit below leaves a blank picture and not that of the
    // previous record.
    if (Imagen)
        Imagen->SetPicture(QPixmap());
    QString ruta;
    try {
        // The empty path asks for a temporary file, which is why this method may delete it
        // afterwards.
        ruta = GetArchivoEnBLOBTAB(NombreTabla, ClaveTabla, IdObjeto, QString());
    } catch (const Exception&) {
        // A picture that cannot be fetched is treated as one that does not exist; the exception
        // goes no further.
        return;
    }
    if (ruta.isEmpty())
        return;
    QByteArray contenido;
    QFile archivo(ruta);
    if (archivo.open(QIODevice::ReadOnly))
        contenido = archivo.readAll();
    archivo.close();
    // The bytes are already in memory, so the file can go before the decoding, whose early return
    // would otherwise leave it behind.
    QFile::remove(ruta);
    // The formats in the order they are tried; the content decides, so no
    // renamed copies are needed.
    for (const char* formato : {"BMP", "JPG", "PNG"}) {
        QPixmap dibujo;
        // The format is named in each attempt, and the first that can decode the bytes ends the
        // search. If the file could not be read or no format fits, the picture stays blank.
        if (dibujo.loadFromData(contenido, formato)) {
            if (Imagen)
                Imagen->SetPicture(dibujo);
            return;
        }
    }
}
