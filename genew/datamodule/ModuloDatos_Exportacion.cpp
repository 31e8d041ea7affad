// Data sets written to delimited text files and workbooks, and delimited
// text files read back into data sets.
#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasDetalle.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasPalabras.h"
#include "genew/datamodule/ModuloDatos_Ayudas.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVOTable.h"
#include "genew/kvo/ZorExcel.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/os/Procesos.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TScreen.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <vector>

using moduloDatos::ComoTabla;
using moduloDatos::Confirmado;

namespace {

// Shared by the text export, the text import and the workbook export.
const QString TablaNoActiva = QStringLiteral("¡La tabla o consulta debe estar activada previamente!");
const QString PreguntaFormato = QStringLiteral("¿Desea incluir la definición del formato de los campos?");
const QString CRLF = QStringLiteral("\r\n");
// Tells header lines from detail lines in a text file that holds both: the import takes a line as
// a header when this text stands right after the index values.
const QString Marcador = QStringLiteral("0");
const QString CamposCabecera = QStringLiteral("CamposCabecera=");
const QString CamposLinea = QStringLiteral("CamposLinea=");
// Bounds the error list of an import. Once it is full, further failures are no longer listed,
// though the import itself can go on.
constexpr int MaximoErrores = 1000;

// The value of "Clave=" in Opciones, up to the next ",".
QString ValorOpcion(const QString& Opciones, const QString& Clave)
{
    // From "SinDialogo,SeparadorASCII=PuntoyComa,Silenciosa" the key "SeparadorASCII=" gives
    // "PuntoyComa". The last option runs to the end of the text, a missing one gives an empty
    // string, and a value cannot hold a comma itself.
    const qsizetype desde = Opciones.indexOf(Clave);
    if (desde < 0)
        return QString();
    const QString resto = Opciones.mid(desde + Clave.size());
    const qsizetype coma = resto.indexOf(u',');
    return coma < 0 ? resto : resto.left(coma);
}

// The writer and the line reader both work from this pair, so a file reads back properly only with
// the separators it was written with.
struct TSeparadores {
    QString Campo;
    QString SaltoLinea; // what stands for a CR LF inside a value
};

// Picks a base pair first: the fixed one for ConDelimitadorStd or SinDialogo, otherwise the one in
// the general parameters. The SeparadorASCII= and SeparadorCRLF= options then override it one by
// one, for exports only.
TSeparadores Separadores(const TModuloDatos& Modulo, const QString& Opciones, bool Exportacion)
{
    TSeparadores s;
    if (Opciones.contains(QLatin1String("ConDelimitadorStd")) || Opciones.contains(QLatin1String("SinDialogo"))) {
        s.Campo = QStringLiteral("|");
        s.SaltoLinea = QStringLiteral("·");
    } else {
        s.Campo = Modulo.ParamGeneral(QStringLiteral("CaracterSeparadorASCII"));
        s.SaltoLinea = Modulo.ParamGeneral(QStringLiteral("CaracterSeparadorCRLF"));
    }
    // An import stops at the base pair, so the override options have no effect on it.
    if (!Exportacion)
        return s;
    if (Opciones.contains(QLatin1String("SeparadorASCII="))) {
        s.Campo = ValorOpcion(Opciones, QStringLiteral("SeparadorASCII="));
        if (s.Campo == QLatin1String("PuntoyComa"))
            s.Campo = QStringLiteral(";");
    }
    if (Opciones.contains(QLatin1String("SeparadorCRLF="))) {
        s.SaltoLinea = ValorOpcion(Opciones, QStringLiteral("SeparadorCRLF="));
        if (s.SaltoLinea == QLatin1String("CRLF"))
            s.SaltoLinea = CRLF;
    }
    return s;
}

// Index fields of a header that is a TKVOTable; 0 for any other data set.
int CamposIndice(TDataSet* DataSet)
{
    auto* tabla = qobject_cast<TKVOTable*>(DataSet);
    return tabla ? tabla->IndexFieldCount() : 0;
}

// With these three the export loops read as a plain for over a data set, for the header and for
// the lines nested in it.
void Primero(TDataSet* DataSet) { ComoTabla(DataSet, [](auto* t) { t->First(); }); }
void Siguiente(TDataSet* DataSet) { ComoTabla(DataSet, [](auto* t) { t->Next(); }); }
bool Fin(TDataSet* DataSet) { return ComoTabla(DataSet, [](auto* t) { return t->Eof(); }); }

QString Error(const std::exception& e)
{
    // The library's own exceptions carry their text as a QString; the what() of others is taken as
    // UTF-8.
    if (const auto* propia = dynamic_cast<const Exception*>(&e))
        return propia->Message();
    return QString::fromUtf8(e.what());
}

// ---------------------------------------------------------------- delimited text

class TEscrituraTexto {
public:
    TEscrituraTexto(QSaveFile& Archivo, const TSeparadores& S) : m_archivo(Archivo), m_s(S) {}

    // With one index field and the marker at position 1, a header with CODIGO and NOMBRE gives
    // "CamposCabecera=CODIGO|0|NOMBRE|", and its records look like "10|0|Ana|".
    void Definicion(const QString& Prefijo, TDataSet* DataSet, int PosicionMarcador)
    {
        QString linea = Prefijo;
        for (int k = 0; k < DataSet->FieldCount(); ++k) {
            if (k == PosicionMarcador)
                linea += Marcador + m_s.Campo;
            linea += DataSet->Fields(k)->FieldName() + m_s.Campo;
        }
        // The loop stops before a position equal to the field count, as when all the header fields
        // belong to the index, so the marker is added here. A negative position meets neither
        // test.
        if (PosicionMarcador >= DataSet->FieldCount())
            linea += Marcador + m_s.Campo;
        Escribir(linea);
    }
    // PosicionMarcador < 0: no marker.
    void Registro(TDataSet* DataSet, int PosicionMarcador)
    {
        QString linea;
        for (int k = 0; k < DataSet->FieldCount(); ++k) {
            if (k == PosicionMarcador)
                linea += Marcador + m_s.Campo;
            QString valor = TextoCampoRegistro(DataSet->Fields(k));
            // Must come before Escribir, which takes out CR and LF: with "·" as substitute, a
            // value of two lines a and b is written as a·b and can be split again on import.
            // Without a substitute the two lines run together.
            if (!m_s.SaltoLinea.isEmpty())
                valor.replace(CRLF, m_s.SaltoLinea);
            linea += valor + m_s.Campo;
        }
        if (PosicionMarcador >= DataSet->FieldCount())
            linea += Marcador + m_s.Campo;
        Escribir(linea);
    }

private:
    void Escribir(QString linea)
    {
        // A record has to stay on one physical line, so line breaks still in the values go before
        // the real line end is added.
        linea.remove(u'\r');
        linea.remove(u'\n');
        QByteArray bytes = ToWindows1252(linea);
        bytes.append("\r\n", 2);
        // The result of write is not looked at here; QSaveFile remembers a write error and makes
        // commit fail, which is where the export reports it.
        m_archivo.write(bytes);
    }

    QSaveFile& m_archivo;
    const TSeparadores& m_s;
};

// Blanks and control characters off both ends.
QString Recortar(const QString& Texto)
{
    // Compared by character code, so a no-break space stays, which QString::trimmed would take
    // off. Text made only of blanks gives an empty string.
    qsizetype desde = 0, hasta = Texto.size();
    while (desde < hasta && Texto[desde].unicode() <= u' ')
        ++desde;
    while (hasta > desde && Texto[hasta - 1].unicode() <= u' ')
        --hasta;
    return Texto.mid(desde, hasta - desde);
}

// The elements of a line read back.
class TLineaLeida {
public:
    TLineaLeida(const QString& Linea, const TSeparadores& S)
    {
        // Splitting by an empty separator would cut the line into single characters, so the whole
        // line is kept as one element instead.
        m_piezas = S.Campo.isEmpty() ? QStringList{Linea} : Linea.split(S.Campo);
        for (QString& pieza : m_piezas) {
            // Trimmed before the line breaks are restored; the other way round, a break at either
            // end of a value would be lost.
            pieza = Recortar(pieza);
            if (!S.SaltoLinea.isEmpty())
                pieza.replace(S.SaltoLinea, CRLF);
        }
    }
    // A position past the end gives an empty text, so short lines need no check by the caller.
    QString Elemento(int k) const { return m_piezas.value(k); }
    int Cantidad() const { return int(m_piezas.size()); }

private:
    QStringList m_piezas;
};

// Names of a definition line, up to the first empty one.
QStringList NombresDefinicion(const QString& Linea, const QString& Prefijo, const TSeparadores& S)
{
    QString resto = Linea;
    resto.remove(Prefijo);
    const TLineaLeida elementos(resto, S);
    QStringList nombres;
    // The separator after the last name leaves an empty element, which ends the list. A marker
    // stays in it as the name 0: that keeps the index of each name equal to the index of its
    // value, and the import skips it when FindField finds no such field.
    for (int k = 0; k < elementos.Cantidad() && !elementos.Elemento(k).isEmpty(); ++k)
        nombres << elementos.Elemento(k);
    return nombres;
}

// Calculated and lookup fields get no value when the import assigns by position.
bool Asignable(const TField* Campo) { return Campo->FieldKind() == fkData; }

// ---------------------------------------------------------------- workbook

QString TextoDecimal(const TField* Campo)
{
    // With a comma as local separator 1234,5 becomes 1234.5, so the number in the workbook does
    // not depend on regional settings.
    QString texto = Campo->AsString();
    return texto.replace(FormatSettings().DecimalSeparator, u'.');
}

QString TextoMemo(const TField* Campo)
{
    QString texto = Campo->AsString();
    texto.replace(CRLF, QStringLiteral("\n"));
    texto.remove(QStringLiteral("<ULTIMALINEA>"));
    return texto;
}

bool EsFechaHora(TFieldType Tipo) { return Tipo == ftDateTime || Tipo == ftDate; }

// 0 means that no width is set and the column keeps the default one. Text fields take their size,
// cut at 255, the widest column Excel accepts.
int AnchoColumna(const TField* Campo)
{
    switch (Campo->DataType()) {
    case ftFloat:
    case ftCurrency:
    case ftBCD: return 15;
    case ftDate:
    case ftDateTime:
    case ftSmallint:
    case ftInteger: return 10;
    case ftString:
    case ftFixedChar:
    case ftWideString: return std::min(Campo->Size(), 255);
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo: return 40;
    default: return 0;
    }
}

// A Tag of 999 keeps a field out of the workbook. The text export does not look at it.
bool Exportable(const TField* Campo) { return Campo->Tag() != 999; }

// Lays data sets out as rows of one sheet. m_fila runs on through header and line data sets alike,
// so their blocks follow one another down the sheet. Anchos, Titulos and Fila count only the
// Exportable fields, which is what keeps widths, titles and values in the same columns.
class THojaExcel {
public:
    THojaExcel(TZorExcel& Escritor, bool ConTitulos) : m_x(Escritor), m_titulos(ConTitulos) {}

    void Anchos(TDataSet* DataSet)
    {
        m_x.IniciarDatosColumnas();
        int columna = 0;
        for (int k = 0; k < DataSet->FieldCount(); ++k) {
            const TField* campo = DataSet->Fields(k);
            if (!Exportable(campo))
                continue;
            // Counted even when no width is set, so the next field still gets its own column
            // number.
            ++columna;
            if (const int ancho = AnchoColumna(campo); ancho > 0)
                m_x.AsignarAnchoColumnaMasivo(columna, ancho);
        }
        m_x.CerrarDatosColumnas();
    }
    void Titulos(TDataSet* DataSet)
    {
        // Leaves before the row number moves, so a sheet without titles has no blank rows in their
        // place.
        if (!m_titulos)
            return;
        m_x.IniciarFilaMasivo(++m_fila);
        int columna = 0;
        for (int k = 0; k < DataSet->FieldCount(); ++k) {
            const TField* campo = DataSet->Fields(k);
            if (Exportable(campo))
                m_x.AsignarValorCeldaStringMasivo(
                    m_fila, ++columna, TModuloDatos::GetMsgIdioma(SepararPalabras(campo->FieldName()), QString(), QString()));
        }
        m_x.CerrarFilaMasivo();
    }
    void Fila(TDataSet* DataSet)
    {
        m_x.IniciarFilaMasivo(++m_fila);
        int columna = 0;
        for (int k = 0; k < DataSet->FieldCount(); ++k) {
            const TField* campo = DataSet->Fields(k);
            if (Exportable(campo))
                Celda(campo, ++columna);
        }
        m_x.CerrarFilaMasivo();
    }

private:
    void Celda(const TField* Campo, int Columna)
    {
        const TFieldType tipo = Campo->DataType();
        // Tested ahead of the dates, so a date-time field that EsCampoHora accepts gets a time
        // cell. A null gives no cell, while midnight is written as 00:00:00. In the mask nn stands
        // for minutes, since mm means months.
        if (EsCampoHora(Campo) || tipo == ftTime) {
            if (!Campo->IsNull())
                m_x.AsignarValorCeldaHoraMasivo(m_fila, Columna,
                                                FormatDateTime(QStringLiteral("hh:nn:ss"), Campo->AsDateTime()));
        } else if (EsFechaHora(tipo)) {
            // A date of 0 stands for no date and leaves the cell out. The mask keeps the day only,
            // so the time part of a date-time field is not written.
            if (Campo->AsDateTime() != 0)
                m_x.AsignarValorCeldaFechaMasivo(m_fila, Columna,
                                                 FormatDateTime(QStringLiteral("dd/mm/yyyy"), Campo->AsDateTime()));
        } else if (IsMemoType(tipo)) {
            m_x.AsignarValorCeldaStringMasivo(m_fila, Columna, TextoMemo(Campo));
        } else if (tipo == ftFloat || tipo == ftCurrency || tipo == ftBCD) {
            m_x.AsignarValorCeldaDecimalMasivo(m_fila, Columna, TextoDecimal(Campo));
        } else if (tipo == ftInteger || tipo == ftSmallint) {
            m_x.AsignarValorCeldaIntegerMasivo(m_fila, Columna, Campo->AsString());
        } else if (tipo == ftBlob || tipo == ftGraphic) {
            // Binary data has no cell; the column stays under its title.
        } else {
            m_x.AsignarValorCeldaStringMasivo(m_fila, Columna, Campo->AsString());
        }
    }

    TZorExcel& m_x;
    bool m_titulos;
    int m_fila = 0;
};

} // namespace

// ---------------------------------------------------------------- export to text

void TModuloDatos::ExportarRegistros(TDataSet* DataSetCab, TDataSet* DataSetLin,
                                     const QString& NombreFicheroPorDefecto, const QString& Opciones)
{
    // Writes the header records, each followed by the records DataSetLin offers at that moment, so
    // DataSetLin has to follow the current header record by itself. Without DataSetLin the file is
    // a plain list with no marker.
    if (!DataSetCab || !DataSetCab->Active()) {
        MensajeAviso(TablaNoActiva);
        return;
    }
    // Besides skipping the dialog and the format question, this option makes Separadores start
    // from the fixed pair.
    const bool sinDialogo = Opciones.contains(QLatin1String("SinDialogo"));
    QString archivo = NombreFicheroPorDefecto;
    if (!sinDialogo) {
        SaveDialog1->SetTitle(QStringLiteral("Introducir el Nombre del Fichero de Texto"));
        SaveDialog1->SetFilter(QStringLiteral("Archivos de Texto (*.TXT)|*.TXT|Todos los Archivos (*.*)|*.*"));
        SaveDialog1->SetFileName(NombreFicheroPorDefecto);
        if (!SaveDialog1->Execute())
            return;
        archivo = SaveDialog1->FileName();
    }
    // Written beside the target and put in its place at the end: a failure
    // never leaves half a file.
    QSaveFile salida(archivo);
    if (!salida.open(QIODevice::WriteOnly)) {
        MensajeAviso(QStringLiteral("¡Imposible crear el fichero ASCII!. Motivo: ") + salida.errorString());
        return;
    }
    const TSeparadores s = Separadores(*this, Opciones, true);
    const TCursorEspera espera;

    // ConFormatoCampos settles it as yes; SinFormatoCampos or SinDialogo settle it as no; in the
    // remaining case the user is asked.
    bool definicion = Opciones.contains(QLatin1String("ConFormatoCampos"));
    if (!definicion && !sinDialogo && !Opciones.contains(QLatin1String("SinFormatoCampos")))
        definicion = Confirmado(PreguntaFormato);

    // The marker stands after the header's index fields (first for a data
    // set without them), in the definition as in every header line, so a
    // definition read back names each value.
    const int marcador = DataSetLin ? CamposIndice(DataSetCab) : -1;
    TEscrituraTexto escritura(salida, s);
    try {
        if (definicion) {
            escritura.Definicion(CamposCabecera, DataSetCab, marcador);
            if (DataSetLin)
                escritura.Definicion(CamposLinea, DataSetLin, -1);
        }
        for (Primero(DataSetCab); !Fin(DataSetCab); Siguiente(DataSetCab)) {
            escritura.Registro(DataSetCab, marcador);
            if (!DataSetLin)
                continue;
            for (Primero(DataSetLin); !Fin(DataSetLin); Siguiente(DataSetLin))
                escritura.Registro(DataSetLin, -1);
        }
    } catch (const std::exception& e) {
        // Drops what was written so far, so a file already there under that name keeps its
        // content.
        salida.cancelWriting();
        MensajeAviso(QStringLiteral("¡Imposible crear el fichero ASCII!. Motivo: ") + Error(e));
        return;
    }
    // Only now does the new file take the place of the target; earlier write errors also surface
    // here.
    if (!salida.commit())
        MensajeAviso(QStringLiteral("¡Imposible crear el fichero ASCII!. Motivo: ") + salida.errorString());
}

// ---------------------------------------------------------------- import from text

QString TModuloDatos::ImportarRegistros(TDataSet* DataSetCab, TDataSet* DataSetLin,
                                        const QString& NombreFicheroPorDefecto, const QString& Opciones)
{
    // Reads the whole file, then inserts one record per line into the header or the line data set.
    // A failed record is cancelled and listed, and the ones already posted stay. The empty string
    // comes back when nothing was started.
    if (!DataSetCab || !DataSetCab->Active()) {
        MensajeAviso(TablaNoActiva);
        return QString();
    }
    const TSeparadores s = Separadores(*this, Opciones, false);
    const bool sinDialogo = Opciones.contains(QLatin1String("SinDialogo"));
    // Counts only where values are assigned by position: it leaves the key fields out.
    const bool nuevo = Opciones.contains(QLatin1String("Nuevo"));
    QString archivo = NombreFicheroPorDefecto;
    if (!sinDialogo) {
        if (!Confirmado(QStringLiteral("¿Realmente desea importar registros desde un fichero de texto (ASCII)?")))
            return QString();
        OpenDialog1->SetFileName(NombreFicheroPorDefecto);
        if (!OpenDialog1->Execute())
            return QString();
        archivo = OpenDialog1->FileName();
    }
    QFile entrada(archivo);
    if (!entrada.open(QIODevice::ReadOnly)) {
        MensajeAviso(QStringLiteral("¡ El fichero ASCII origen no está preparado !"));
        return QString();
    }
    const QString contenido = FromWindows1252(entrada.readAll());
    entrada.close();
    if (contenido.isEmpty())
        return QString();
    // Split at LF with a trailing CR taken off, so files with either kind of line end are read.
    QStringList lineas = contenido.split(u'\n');
    for (QString& linea : lineas)
        if (linea.endsWith(u'\r'))
            linea.chop(1);
    if (lineas.size() > 1 && lineas.last().isEmpty())
        lineas.removeLast(); // after the final CR LF

    QStringList nombresCabecera, nombresLinea;
    // Definitions are looked for only in the first line for the header and in the second for the
    // lines. With them values go by field name, without them by field order.
    const bool conCabecera = lineas.value(0).contains(CamposCabecera);
    if (conCabecera)
        nombresCabecera = NombresDefinicion(lineas.value(0), CamposCabecera, s);
    const bool conLinea = lineas.size() > 1 && lineas.value(1).contains(CamposLinea);
    if (conLinea)
        nombresLinea = NombresDefinicion(lineas.value(1), CamposLinea, s);

    // Number of index fields, and therefore the position of the marker in a line that has one.
    const int n = CamposIndice(DataSetCab);
    // Remembered because the filter is switched off during the import and put back after the loop.
    const bool filtrada = DataSetCab->Filtered();
    ComoTabla(DataSetCab, [](auto* t) { t->SetFiltered(false); });
    bool preguntarError = true;
    ListaErrores = std::make_unique<TStringList>();
    const TCursorEspera espera;

    for (qsizetype i = 0; i < lineas.size(); ++i) {
        if ((i == 0 && conCabecera) || (i == 1 && conLinea))
            continue;
        const TLineaLeida e(lineas[i], s);
        QStringList partesClave;
        // Builds the key shown in messages. Without index fields n is 0, and the first element is
        // used so that the message still points to a record.
        for (int k = 0; k < std::max(n, 1); ++k)
            partesClave << e.Elemento(k);
        const QString clave = partesClave.join(u'/');
        // With n = 2, "A|7|0|Ana|" has the marker at position 2 and is header A/7, while
        // "A|7|3|Tornillo|" has 3 there and is a line, named A/7/3 in messages. Without DataSetLin
        // all records go to the header.
        const QString marca = e.Elemento(n);
        const bool esLinea = DataSetLin && marca != Marcador;
        TDataSet* destino = esLinea ? DataSetLin : DataSetCab;
        try {
            destino->Insert();
            if (esLinea) {
                if (conLinea) {
                    for (int k = 0; k < nombresLinea.size(); ++k) {
                        TField* campo = DataSetLin->FindField(nombresLinea[k]);
                        if (!campo)
                            continue;
                        // A refused value costs just that field here; in the other branches the
                        // exception reaches the outer catch and the whole record fails.
                        try {
                            AsignarTextoCampoRegistro(campo, e.Elemento(k));
                        } catch (const std::exception&) {
                            // a value the field refuses is left out
                        }
                    }
                } else {
                    // With Nuevo the first n + 1 fields, the header's key and the line's own, are
                    // not taken from the file and keep what the insertion gives them.
                    for (int k = nuevo ? n + 1 : 0; k < DataSetLin->FieldCount(); ++k) {
                        TField* campo = DataSetLin->Fields(k);
                        if (!campo->ReadOnly() && Asignable(campo))
                            AsignarTextoCampoRegistro(campo, e.Elemento(k));
                    }
                }
            } else if (conCabecera) {
                for (int k = 0; k < nombresCabecera.size(); ++k)
                    if (TField* campo = DataSetCab->FindField(nombresCabecera[k]))
                        AsignarTextoCampoRegistro(campo, e.Elemento(k));
            } else {
                for (int k = nuevo ? n : 0; k < DataSetCab->FieldCount(); ++k) {
                    TField* campo = DataSetCab->Fields(k);
                    // With lines the marker stands after the first n values.
                    const int elemento = DataSetLin && k >= n ? k + 1 : k;
                    if (Asignable(campo))
                        AsignarTextoCampoRegistro(campo, e.Elemento(elemento));
                }
            }
            // Inside the try, so a record refused on saving is handled like one refused on
            // assignment.
            ComoTabla(destino, [](auto* t) { t->Post(); });
        } catch (const std::exception& ex) {
            // Takes the data set out of insert mode before the next line; an exception from Cancel
            // itself must not end the import.
            try {
                destino->Cancel();
            } catch (const std::exception&) {
            }
            const QString motivo = Error(ex);
            if (ListaErrores->Count() <= MaximoErrores)
                ListaErrores->Add(QString::number(ListaErrores->Count() + 1) + QStringLiteral(" - ") +
                                  (esLinea ? QStringLiteral("Error grabando el registro/línea ") + clave + u'/' + marca
                                           : QStringLiteral("Error grabando el registro ") + clave) +
                                  QStringLiteral(". ") + QStringLiteral("Motivo: ") + motivo);
            // Asked at the first failure only. NO leaves the loop, though the filter is still
            // restored and the list offered; another answer lets later failures be listed without
            // asking.
            if (preguntarError) {
                const QString pregunta =
                    esLinea ? QStringLiteral("¡Imposible grabar el registro/línea ") + clave + u'/' + marca +
                                  QStringLiteral("!. ¿Desea continuar?. (Motivo: ") + motivo + u')'
                            : QStringLiteral("¡Imposible grabar el registro ") + clave +
                                  QStringLiteral("!. ¿Desea continuar?.") + CRLF + QStringLiteral("(Motivo: ") +
                                  motivo + u')';
                QString respuesta;
                MensajeConfirmacion(pregunta, QStringLiteral("NO"), respuesta);
                if (respuesta == QLatin1String("NO"))
                    break;
                preguntarError = false;
            }
        }
    }

    try {
        ComoTabla(DataSetCab, [filtrada](auto* t) { t->SetFiltered(filtrada); });
    } catch (const std::exception&) {
    }
    if (ListaErrores->Count() > 0) {
        if (ListaErrores->Count() > MaximoErrores - 1)
            ListaErrores->Add(QStringLiteral("¡Hay demasiados errores!"));
        if (Confirmado(QStringLiteral("Se han producido incidencias en el proceso. ¿Desea ver los detalles?")))
            MostrarDetalle(ListaErrores->Text(), QStringLiteral("Incidencias producidas en la importación"),
                           QString());
    }
    ListaErrores.reset();
    return OpenDialog1->FileName();
}

// ---------------------------------------------------------------- export to a workbook

void TModuloDatos::ExportarRegistrosAExcel(TDataSet* DataSetCab, TDataSet* DataSetLin, const QString& NombreFichero,
                                           const QString& Opciones)
{
    // Two layouts come out of this method. Without lines there are column widths, one title row
    // and then the records. With lines there are no widths, and titles are repeated for each
    // block, since header and lines share columns of different content.
    const bool sinDialogo = Opciones.contains(QLatin1String("SinDialogo"));
    // A closed line data set counts as none, which selects the plain layout.
    if (DataSetLin && !DataSetLin->Active())
        DataSetLin = nullptr;
    if (!DataSetCab || !DataSetCab->Active()) {
        if (!sinDialogo)
            MensajeAviso(TablaNoActiva);
        return;
    }
    QString archivo = NombreFichero;
    if (!sinDialogo) {
        SaveDialog1->SetTitle(GetMsgIdioma(QStringLiteral("Introducir el Nombre del Fichero de Excel"), QString(), QString()));
        SaveDialog1->SetFileName(NombreFichero + QStringLiteral(".xlsx"));
        SaveDialog1->SetFilter(
            GetMsgIdioma(QStringLiteral("Archivos Excel (*.xlsx)|*.XLSX|Todos los Archivos (*.*)"), QString(), QString()));
        if (!SaveDialog1->Execute())
            return;
        archivo = SaveDialog1->FileName();
    }
    const QString nombre = QFileInfo(archivo).fileName();
    // A name with nothing before its first dot, such as ".xlsx", counts as no name given.
    if (nombre.section(u'.', 0, 0).isEmpty())
        return;
    // Added before the existence test, so the test looks at the file that will really be written:
    // informe becomes informe.xlsx, while INFORME.XLSX stays as it is.
    if (!nombre.contains(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        archivo += QStringLiteral(".xlsx");
    if (QFileInfo::exists(archivo) &&
        !Confirmado(QStringLiteral("El archivo ya existe. ¿Desea remplazarlo?")))
        return;

    TZorExcel escritor;
    const TCursorEspera espera;
    QString error;
    // Without the workbook nothing else can be written: its reason is the one to tell.
    if (!escritor.CrearDocumentoMasivo(archivo, error)) {
        if (!sinDialogo)
            MensajeAviso(QStringLiteral("¡No ha sido posible grabar el archivo!. Motivo: ") + error);
        return;
    }
    // Titles are written unless the user answers NO; where the question is not asked they stay on.
    bool titulos = true;
    if (!sinDialogo && !Opciones.contains(QLatin1String("SinFormatoCampos"))) {
        QString respuesta;
        MensajeConfirmacion(PreguntaFormato, QStringLiteral("NO"), respuesta);
        titulos = respuesta != QLatin1String("NO");
    }
    const bool progreso = !Opciones.contains(QLatin1String("Silenciosa"));
    if (progreso)
        MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Exportar a Excel"), QStringLiteral("Procesando..."),
                        QString());
    // Closes the progress display from its destructor, so the early return below and an exception
    // are covered as well as the normal end.
    struct TFinProgreso {
        bool Activo;
        ~TFinProgreso()
        {
            if (Activo)
                MensajeProgreso(QStringLiteral("OFF"), QString(), QString(), QString());
        }
    } finProgreso{progreso};

    THojaExcel hoja(escritor, titulos);
    bool grabado = false;
    try {
        // Column widths stand before the rows in an xlsx sheet, so they have to be sent before
        // IniciarDatosHoja.
        if (!DataSetLin)
            hoja.Anchos(DataSetCab);
        escritor.IniciarDatosHoja();
        if (!DataSetLin)
            hoja.Titulos(DataSetCab);
        const int total = DataSetCab->RecordCount();
        int n = 0;
        for (Primero(DataSetCab); !Fin(DataSetCab); Siguiente(DataSetCab)) {
            if (progreso) {
                // RecordCount may be lower than the records actually met, so the larger figure is
                // shown and the text cannot read "7 de 5".
                MensajeProgreso(QString(), QString(),
                                QStringLiteral("Exportando ") + QString::number(++n) + QStringLiteral(" de ") +
                                    QString::number(std::max(total, n)),
                                QString());
                // Lets the progress display repaint during the loop, which otherwise holds the
                // event queue.
                QCoreApplication::processEvents();
            }
            // With titles on, a header with two lines takes five rows: titles, header, titles,
            // line, line. The next header's titles start at row 6.
            if (DataSetLin)
                hoja.Titulos(DataSetCab);
            hoja.Fila(DataSetCab);
            if (!DataSetLin)
                continue;
            hoja.Titulos(DataSetLin);
            for (Primero(DataSetLin); !Fin(DataSetLin); Siguiente(DataSetLin))
                hoja.Fila(DataSetLin);
        }
        escritor.CerrarDatosHoja();
        // The workbook counts as saved only if closing it succeeds. An exception on the way leaves
        // grabado false and puts its reason in error.
        grabado = escritor.CerrarDocumentoMasivo(error);
    } catch (const std::exception& e) {
        error = Error(e);
    }
    if (!grabado) {
        if (!sinDialogo)
            MensajeAviso(QStringLiteral("¡No ha sido posible grabar el archivo!. Motivo: ") + error);
        return;
    }
    if (sinDialogo)
        return;
    const QString pregunta =
        GetMsgIdioma(QStringLiteral("El resultado ha sido guardado en $Fichero"), QStringLiteral("Fichero=") + archivo,
                     QString()) +
        QStringLiteral(". ") + QStringLiteral("¿Desea abrir el archivo y visualizar su contenido?");
    // The && keeps the launcher from running unless the user agrees; a result other than 0 is
    // taken as a failed start.
    if (Confirmado(pregunta) && LanzadorProcesos().Iniciar(QStringLiteral("xdg-open"), {archivo}) != 0)
        MensajeAviso(QStringLiteral("¡Imposible ejecutar la aplicación!"));
}
