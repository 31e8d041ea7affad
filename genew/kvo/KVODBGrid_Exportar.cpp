// The grid's context-menu entries: export of the visible columns and all
// rows to a workbook or a CSV file, and the question to the AI assistant
// with the rows as a workbook.
#include "genew/common/RutinasMensajes.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/ZorExcel.h"
#include "platform/os/CarpetaTemporal.h"
#include "platform/os/Dialogos.h"
#include "platform/os/Procesos.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/TScreen.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <memory>

// ---------------------------------------------------------------- field texts

QString EntrecomillarCSV(const QString& Valor)
{
    // Values without special characters stay bare. a;b becomes "a;b", and 5" becomes "5""", with
    // the inner quote doubled before the outer pair is added.
    if (!Valor.contains(u'"') && !Valor.contains(u';') && !Valor.contains(u'\r') && !Valor.contains(u'\n'))
        return Valor;
    QString r = Valor;
    r.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + r + u'"';
}

void AgregarCampoCSV(QString& Linea, const QString& Valor)
{
    if (!Linea.isEmpty())
        Linea += u';';
    Linea += EntrecomillarCSV(Valor);
}

bool EsCampoHora(const TField* Field)
{
    // A null field gives false. The name test is case-sensitive, and the type must be ftDateTime:
    // HoraInicio of that type qualifies, while an ftTime or ftDate field does not, whatever its
    // name.
    return Field && Field->DataType() == ftDateTime && Field->FieldName().contains(QLatin1String("Hora"));
}

namespace {

bool EsFecha(const TField* Field) { return Field->DataType() == ftDate || Field->DataType() == ftDateTime; }

QString TextoMemo(const TField* Field)
{
    QString texto = Field->AsString();
    // Only CR LF pairs become LF; a CR standing alone stays in the text.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.remove(QStringLiteral("<ULTIMALINEA>"));
    return texto;
}

// In these formats "nn" stands for minutes, as "mm" is the month in a date.
QString Hora(const TField* Field) { return FormatDateTime(QStringLiteral("hh:nn:ss"), Field->AsDateTime()); }

QString Fecha(const TField* Field) { return FormatDateTime(QStringLiteral("dd/mm/yyyy"), Field->AsDateTime()); }

} // namespace

QString TextoCampoRegistro(const TField* Field)
{
    // A null time is not formatted, which would give "00:00:00"; its plain text lets
    // AsignarTextoCampoRegistro clear the target field instead of writing midnight.
    return EsCampoHora(Field) && !Field->IsNull() ? Hora(Field) : Field->AsString();
}

void AsignarTextoCampoRegistro(TField* Field, const QString& Texto)
{
    // Tested first because an empty text means no value and must not reach StrToTime.
    if (Texto.isEmpty())
        Field->Clear();
    else if (EsCampoHora(Field))
        Field->SetAsDateTime(StrToTime(Texto));
    else
        Field->SetAsString(Texto);
}

QString TextoCampoExportacion(const TField* Field)
{
    // Must come before the date test: these fields are ftDateTime too, and EsFecha would send them
    // out as a date. There is no zero test here, so a zero value gives "00:00:00".
    if (EsCampoHora(Field))
        return Hora(Field);
    if (EsFecha(Field))
        return Field->AsDateTime() == 0 ? QString() : Fecha(Field);
    if (Field->DataType() == ftTime)
        return Hora(Field);
    if (IsMemoType(Field->DataType()))
        return TextoMemo(Field);
    return Field->DisplayText();
}

// ---------------------------------------------------------------- context menu

namespace {

TKVODBGrid* RejillaDelMenu(TComponent* Sender)
{
    // One handler serves all grids, so the grid is found from the entry: its menu, then the
    // component the menu was opened on. A failed cast at any step gives null and the click does
    // nothing.
    auto* entrada = dynamic_cast<TMenuItem*>(Sender);
    auto* menu = entrada ? dynamic_cast<TPopupMenu*>(entrada->GetParentMenu()) : nullptr;
    return menu ? dynamic_cast<TKVODBGrid*>(menu->PopupComponent()) : nullptr;
}

} // namespace

void TKVODBGridPopupHandler::ExportarAExcelMenuClick(TComponent* Sender)
{
    if (TKVODBGrid* grid = RejillaDelMenu(Sender))
        grid->ExportarAExcel(QString(), QString());
}

void TKVODBGridPopupHandler::PreguntarIAMenuClick(TComponent* Sender)
{
    if (TKVODBGrid* grid = RejillaDelMenu(Sender))
        grid->PreguntarIAGrid();
}

void TKVODBGrid::AgregarOpcionesPopup()
{
    TPopupMenu* menu = PopupMenu();
    // Noted before a menu may be made below; it later decides whether a separator is needed.
    const bool teniaMenu = menu != nullptr;
    if (!menu) {
        // The menu belongs to the grid's owner, or to the grid itself when it has none.
        menu = new TPopupMenu(Owner() ? Owner() : this);
        SetPopupMenu(menu);
    }
    if (!ManejadorPopupGrid)
        ManejadorPopupGrid = new TKVODBGridPopupHandler(nullptr);

    auto* exportar = new TMenuItem(menu);
    exportar->SetCaption(QStringLiteral("Exportar a Excel"));
    // The lambda captures no grid; the handler works it out from Sender at the click, which also
    // suits a menu shared by several grids.
    exportar->OnClick = [](TComponent* Sender) { ManejadorPopupGrid->ExportarAExcelMenuClick(Sender); };
    menu->Items()->Insert(0, exportar);
    auto* preguntar = new TMenuItem(menu);
    preguntar->SetCaption(QStringLiteral("Preguntar a la IA"));
    preguntar->OnClick = [](TComponent* Sender) { ManejadorPopupGrid->PreguntarIAMenuClick(Sender); };
    menu->Items()->Insert(1, preguntar);
    // More than two items means the menu already had entries of its own. One with three ends with
    // six, the separator at index 2; an existing but empty menu gets none.
    if (teniaMenu && menu->Items()->Count() > 2) {
        auto* separador = new TMenuItem(menu);
        separador->SetCaption(QStringLiteral("-"));
        menu->Items()->Insert(2, separador);
    }
}

// ---------------------------------------------------------------- export

int TKVODBGrid::NumeroColumnasExportables() const
{
    int n = 0;
    for (int i = 0; i < Columns()->Count(); ++i) {
        const TColumn* c = Columns()->Items(i);
        // ExportarAExcel chooses its columns by this same test, so a count above zero guarantees
        // it at least one column. Change both together.
        const TField* f = c->Visible() ? c->Field() : nullptr;
        if (f && f->DataType() != ftBlob && f->DataType() != ftGraphic)
            ++n;
    }
    return n;
}

namespace {

// The title a column exports: its caption, or its field's label.
QString TituloColumna(const TColumn* Columna)
{
    const QString titulo = Columna->Title().Caption();
    // The column must have a field when its caption is empty; the export passes only columns that
    // have one.
    return titulo.isEmpty() ? Columna->Field()->DisplayLabel() : titulo;
}

// The name with its extension replaced (or added).
QString CambiarExtension(const QString& Nombre, const QString& Extension)
{
    const QFileInfo info(Nombre);
    if (info.fileName().isEmpty())
        return Nombre;
    // The dot is sought in the file name alone, so one in a folder does not count: "/a.b/datos"
    // becomes "/a.b/datos.xlsx". Only the last extension goes: "x.old.txt" becomes "x.old.xlsx".
    const qsizetype punto = info.fileName().lastIndexOf(u'.');
    const QString base = punto < 0 ? Nombre : Nombre.left(Nombre.size() - (info.fileName().size() - punto));
    return base + Extension;
}

// What the export changed, given back in every case.
struct TEstadoExportacion {
    TDataSet* DataSet = nullptr;
    TKVOTable* Tabla = nullptr;
    // Each flag is raised as its change is made, so the restoring code undoes just the steps that
    // were reached.
    bool CursorCambiado = false;
    bool TablaCambiada = false;
    QString MarcaTabla;
    bool ControlesInactivos = false;
    TBookmark Marca;
    std::unique_ptr<TZorExcel> Escritor;

    void Restaurar()
    {
        // The row is put back before the table is reopened, since Marca was taken on the full
        // opening and belongs to it. The table's own MarcaTabla serves for the reopened one.
        if (ControlesInactivos) {
            if (!Marca.isEmpty() && DataSet->BookmarkValid(Marca))
                DataSet->GotoBookmark(Marca);
            Marca.clear();
        }
        if (TablaCambiada) {
            TablaCambiada = false;
            // False is the value to return to: the export touches this switch only when it was
            // off.
            Tabla->Mostrar100Percent = false;
            Tabla->Close();
            Tabla->Open();
            Tabla->SetBookMark(MarcaTabla);
        }
        Final();
    }
    // The part that must happen even when the rest failed.
    void Final()
    {
        // Each flag drops before its action, so a second call after a failed Restaurar does not
        // enable the controls twice. Restaurar comes here last, which keeps the controls quiet
        // while the table is reopened.
        if (ControlesInactivos) {
            ControlesInactivos = false;
            DataSet->EnableControls();
        }
        if (CursorCambiado) {
            CursorCambiado = false;
            Screen()->SetCursor(crDefault);
        }
        Escritor.reset();
    }
};

} // namespace

bool TKVODBGrid::ExportarAExcel(const QString& NombreFichero, const QString& Opciones)
{
    // Options are looked for as pieces of the upper-cased text, so their case, order and
    // separators do not matter.
    const QString opciones = Opciones.toUpper();
    const bool silencioso = opciones.contains(QLatin1String("SINDIALOGO"));
    bool csv = opciones.contains(QLatin1String("FORMATOCSV"));

    TDataSet* ds = DataLink().DataSet();
    if (!DataLink().DataSource() || !ds)
        return false;
    if (!ds->Active()) {
        if (!silencioso)
            MensajeAviso(QStringLiteral("La tabla o consulta debe estar activada previamente."));
        return false;
    }
    // Checked before any dialog opens or the table is touched, so refusing leaves nothing to
    // restore.
    if (NumeroColumnasExportables() == 0) {
        if (!silencioso)
            MensajeAviso(QStringLiteral("No hay columnas visibles para exportar."));
        return false;
    }

    QString archivo = NombreFichero;
    if (!silencioso) {
        if (archivo.isEmpty())
            archivo = Name();
        TDialogoArchivo dialogo;
        dialogo.Titulo = QStringLiteral("Introducir el Nombre del Fichero de exportación");
        dialogo.TextoAceptar = QStringLiteral("Guardar");
        dialogo.Modo = TDialogoArchivo::TModo::Archivos;
        // The proposed extension follows the requested format, but the name that comes back from
        // the dialog has the last word below.
        dialogo.NombreInicial = CambiarExtension(archivo, csv ? QStringLiteral(".csv") : QStringLiteral(".xlsx"));
        if (archivo.contains(u'/'))
            dialogo.Carpeta = QFileInfo(archivo).path();
        QString elegido;
        if (!Dialogos().ElegirArchivo(dialogo, elegido))
            return false;
        archivo = elegido;
    }
    if (archivo.isEmpty() || archivo.endsWith(u'/'))
        return false;
    const QString nombre = QFileInfo(archivo).fileName();
    const qsizetype punto = nombre.lastIndexOf(u'.');
    const QString extension = punto < 0 ? QString() : nombre.mid(punto).toLower();
    // A known extension overrides the option: "datos.csv" is written as CSV even without
    // FormatoCSV. Another one, such as ".txt", keeps the name and the format asked for; a name
    // without extension gets the one that matches.
    if (extension == QLatin1String(".csv"))
        csv = true;
    else if (extension == QLatin1String(".xlsx"))
        csv = false;
    else if (extension.isEmpty())
        archivo += csv ? QStringLiteral(".csv") : QStringLiteral(".xlsx");
    // Asked only now that the extension is settled, so the question is about the file that will be
    // written. Any answer but "SI" cancels.
    if (QFileInfo::exists(archivo) && !silencioso) {
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("El archivo ya existe. Desea reemplazarlo?"), QStringLiteral("NO"), respuesta);
        if (respuesta != QLatin1String("SI"))
            return false;
    }

    TEstadoExportacion estado;
    estado.DataSet = ds;
    estado.Tabla = dynamic_cast<TKVOTable*>(ds);
    bool resultado = false;
    try {
        Screen()->SetCursor(crHourGlass);
        estado.CursorCambiado = true;
        // A table already showing all its rows is not reopened, neither here nor when restoring.
        if (estado.Tabla && !estado.Tabla->Mostrar100Percent) {
            // Every row of the current range and filter, not only the block held.
            estado.MarcaTabla = estado.Tabla->BookMark();
            // Raised before Close and Open, so that a failure in either still brings the table
            // back to its former mode.
            estado.TablaCambiada = true;
            estado.Tabla->Mostrar100Percent = true;
            estado.Tabla->Close();
            estado.Tabla->Open();
        }
        ds->DisableControls();
        estado.ControlesInactivos = true;
        // Taken after the reopening, so it is valid for the dataset the loop walks through;
        // Restaurar uses it to return to the row.
        estado.Marca = ds->GetBookmark();

        std::vector<TColumn*> columnas;
        for (int i = 0; i < Columns()->Count(); ++i) {
            TColumn* c = Columns()->Items(i);
            const TField* f = c->Visible() ? c->Field() : nullptr;
            if (f && f->DataType() != ftBlob && f->DataType() != ftGraphic)
                columnas.push_back(c);
        }
        // These three lambdas give both formats one loop. A TKVOTable is moved through its own
        // type, whose moves load the next blocks; other datasets use the plain ones.
        auto primero = [&] {
            if (estado.Tabla)
                estado.Tabla->First();
            else
                ds->First();
        };
        auto siguiente = [&] {
            if (estado.Tabla)
                estado.Tabla->Next();
            else
                ds->Next();
        };
        auto fin = [&] { return estado.Tabla ? estado.Tabla->Eof() : ds->Eof(); };

        if (!csv) {
            estado.Escritor = std::make_unique<TZorExcel>();
            TZorExcel& x = *estado.Escritor;
            QString error;
            // A writer failure here or at the closing is told by message and a false result, not
            // by an exception; the restoring below runs either way.
            if (!x.CrearDocumentoMasivo(archivo, error)) {
                if (!silencioso)
                    MensajeAviso(QStringLiteral("No ha sido posible crear el archivo. ") + error);
            } else {
                // The writer is fed in sequence: widths, then the sheet row by row, each part
                // closed before the next one opens.
                x.IniciarDatosColumnas();
                // Grid pixels are divided by 7 and held between 8 and 255: 140 pixels give 20,
                // while 35 give 5 and are raised to 8. Column numbers start at 1.
                for (size_t c = 0; c < columnas.size(); ++c)
                    x.AsignarAnchoColumnaMasivo(int(c) + 1, std::clamp(columnas[c]->Width() / 7, 8, 255));
                x.CerrarDatosColumnas();
                x.IniciarDatosHoja();
                x.IniciarFilaMasivo(1);
                for (size_t c = 0; c < columnas.size(); ++c)
                    x.AsignarValorCeldaStringMasivo(1, int(c) + 1, TituloColumna(columnas[c]));
                x.CerrarFilaMasivo();
                const QChar separador = FormatSettings().DecimalSeparator;
                // Row 1 holds the titles, so the data begin at 2.
                int fila = 2;
                for (primero(); !fin(); siguiente(), ++fila) {
                    x.IniciarFilaMasivo(fila);
                    for (size_t c = 0; c < columnas.size(); ++c) {
                        const TField* f = columnas[c]->Field();
                        const int col = int(c) + 1;
                        switch (f->DataType()) {
                        case ftDate:
                        case ftDateTime:
                            // Time fields are separated first because they share the ftDateTime
                            // type. A zero date writes no cell at all, leaving a gap in the row.
                            if (EsCampoHora(f))
                                x.AsignarValorCeldaHoraMasivo(fila, col, Hora(f));
                            else if (f->AsDateTime() != 0)
                                x.AsignarValorCeldaFechaMasivo(fila, col, Fecha(f));
                            break;
                        case ftTime: x.AsignarValorCeldaHoraMasivo(fila, col, Hora(f)); break;
                        case ftMemo:
                        case ftFmtMemo:
                        case ftWideMemo: x.AsignarValorCeldaStringMasivo(fila, col, TextoMemo(f)); break;
                        case ftFloat:
                        case ftCurrency:
                        case ftBCD: {
                            QString texto = f->AsString();
                            // AsString follows the local decimal separator, whereas the cell is
                            // given a point: with a comma, "1234,5" goes out as "1234.5".
                            x.AsignarValorCeldaDecimalMasivo(fila, col, texto.replace(separador, u'.'));
                            break;
                        }
                        case ftSmallint:
                        case ftInteger:
                        case ftWord:
                        case ftAutoInc:
                        case ftLargeint: x.AsignarValorCeldaIntegerMasivo(fila, col, f->AsString()); break;
                        default: x.AsignarValorCeldaStringMasivo(fila, col, f->DisplayText()); break;
                        }
                    }
                    x.CerrarFilaMasivo();
                }
                x.CerrarDatosHoja();
                if (!x.CerrarDocumentoMasivo(error)) {
                    if (!silencioso)
                        MensajeAviso(QStringLiteral("No ha sido posible grabar el archivo. ") + error);
                } else {
                    // True only once the document has closed without error; rows written before a
                    // failed closing do not count.
                    resultado = true;
                }
            }
        } else {
            // Written beside the target and put in its place at the end: a
            // failure never leaves half a file.
            QSaveFile salida(archivo);
            if (!salida.open(QIODevice::WriteOnly))
                throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(archivo, salida.errorString()));
            // Fields are joined by position: an empty first field keeps its place.
            auto linea = [](const QStringList& campos) {
                QString r;
                for (qsizetype i = 0; i < campos.size(); ++i) {
                    if (i > 0)
                        r += u';';
                    r += EntrecomillarCSV(campos[i]);
                }
                return (r + QStringLiteral("\r\n")).toUtf8();
            };
            // The UTF-8 byte order mark precedes the titles, so that spreadsheet programs read
            // accented letters correctly.
            salida.write("\xEF\xBB\xBF");
            QStringList campos;
            for (const TColumn* c : columnas)
                campos << TituloColumna(c);
            salida.write(linea(campos));
            for (primero(); !fin(); siguiente()) {
                campos.clear();
                for (const TColumn* c : columnas)
                    campos << TextoCampoExportacion(c->Field());
                salida.write(linea(campos));
            }
            // Until this succeeds, a file already under that name keeps its old content. A failure
            // throws and goes through the restoring code like any other.
            if (!salida.commit())
                throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(archivo, salida.errorString()));
            resultado = true;
        }
    } catch (...) {
        // A second failure while restoring is swallowed after Final has run, so the caller
        // receives the first exception, the one that explains the failed export.
        try {
            estado.Restaurar();
        } catch (...) {
            estado.Final();
        }
        throw;
    }
    // With no earlier error, a failure to restore is itself reported, even though the file may
    // already be written.
    try {
        estado.Restaurar();
    } catch (...) {
        estado.Final();
        throw;
    }

    // Asked after restoring, so the grid is live and the cursor normal while the question waits.
    if (resultado && !silencioso) {
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("El resultado ha sido guardado en ") + archivo +
                                QStringLiteral(". Desea abrir el archivo y visualizar su contenido?"),
                            QStringLiteral("NO"), respuesta);
        if (respuesta == QLatin1String("SI"))
            LanzadorProcesos().Iniciar(QStringLiteral("xdg-open"), {archivo});
    }
    return resultado;
}

// ---------------------------------------------------------------- the AI assistant

void TKVODBGrid::PreguntarIAGrid()
{
    TDataSet* ds = DataLink().DataSet();
    if (!OnPreguntarIA || !DataLink().DataSource() || !ds || !ds->Active())
        return;
    // A file of this user only, under a name nobody can guess beforehand.
    QString base = Name().isEmpty() ? QStringLiteral("TKVODBGrid") : Name();
    // A slash in the name would be read as a folder in the path built next.
    base.replace(u'/', u'_');
    QTemporaryFile reserva(CrearCarpetaTemporalPrivada() + base + QStringLiteral("_IA_XXXXXX.xlsx"));
    // Removal is left to TBorrado below. The ".xlsx" ending matters too: it makes ExportarAExcel
    // choose the workbook format.
    reserva.setAutoRemove(false);
    if (!reserva.open())
        return;
    const QString archivo = reserva.fileName();
    reserva.close();

    // The destructor removes the file on every way out, an exception included. The assistant must
    // therefore have finished with it when OnPreguntarIA returns.
    struct TBorrado {
        QString Archivo;
        ~TBorrado() { QFile::remove(Archivo); }
    } borrado{archivo};
    // "SinDialogo" is needed: the reserved file already exists and would otherwise raise the
    // replace question.
    if (!ExportarAExcel(archivo, QStringLiteral("SinDialogo")))
        return;
    // Applied after the export, to whatever file now stands under the name, since writing it may
    // have replaced the reserved one.
    QFile::setPermissions(archivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString respuesta;
    OnPreguntarIA(archivo, QStringLiteral("Origen:TKVODBGrid"), respuesta);
}
