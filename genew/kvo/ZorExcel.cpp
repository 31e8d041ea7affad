/*
 * Writes a one-sheet workbook through the function table that XlsxDinamico returns.
 * CrearDocumentoMasivo checks the destination, loads the library and prepares the sheet and its
 * formats; then come the column widths, and IniciarFilaMasivo has to open each row before its
 * cells. The typed cell methods parse their text and hand whatever does not parse to Texto, which
 * also refuses cells outside the open row. CerrarDocumentoMasivo produces the file and reports
 * errors that appear only at that point.
 */
#include "genew/kvo/ZorExcel.h"

#include "genew/kvo/XlsxDinamico.h"
#include "platform/os/CarpetaTemporal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace {

// The likely failures get a Spanish text of their own; any other carries the library's message
// after a Spanish prefix.
QString TextoError(const TXlsxDinamico& x, lxw_error Error)
{
    switch (Error) {
    case LXW_ERROR_CREATING_XLSX_FILE:
        return QStringLiteral("No se puede crear el archivo (la carpeta no existe o no hay permiso de escritura).");
    case LXW_ERROR_CREATING_TMPFILE: return QStringLiteral("No se puede crear un archivo temporal.");
    case LXW_ERROR_MEMORY_MALLOC_FAILED: return QStringLiteral("No hay memoria suficiente.");
    default: break;
    }
    return QStringLiteral("Error del escritor de libros: ") + QString::fromUtf8(x.lxw_strerror(Error));
}

// "dd/mm/yyyy" and "hh:nn:ss" as the export writes them.
bool LeerFecha(const QString& Texto, lxw_datetime& Fecha)
{
    static const QRegularExpression patron(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const QRegularExpressionMatch m = patron.match(Texto.trimmed());
    if (!m.hasMatch())
        return false;
    // The text has the day first and the structure the year: "5/3/2024" becomes {2024, 3, 5}.
    // Fecha is filled before the range check, so it counts only when the answer is true.
    Fecha = lxw_datetime{m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt(), 0, 0, 0};
    // The workbook's days run from 1900; earlier dates stay as text.
    return Fecha.year >= 1900 && Fecha.month >= 1 && Fecha.month <= 12 && Fecha.day >= 1 && Fecha.day <= 31;
}

bool LeerHora(const QString& Texto, lxw_datetime& Hora)
{
    static const QRegularExpression patron(QStringLiteral("^(\\d{1,2}):(\\d{2}):(\\d{2})$"));
    const QRegularExpressionMatch m = patron.match(Texto.trimmed());
    if (!m.hasMatch())
        return false;
    // With a zero date the library stores just the fraction of the day: "06:00:00" becomes 0.25.
    Hora = lxw_datetime{0, 0, 0, m.captured(1).toInt(), m.captured(2).toInt(), double(m.captured(3).toInt())};
    return Hora.hour < 24 && Hora.min < 60 && Hora.sec < 60;
}

} // namespace

TZorExcel::TZorExcel() = default;

TZorExcel::~TZorExcel()
{
    // m_libro is only ever obtained through m_xlsx, so the table is there whenever a workbook is.
    if (m_libro)
        m_xlsx->lxw_workbook_free(m_libro);
}

bool TZorExcel::CrearDocumentoMasivo(const QString& NombreArchivo, QString& msgError)
{
    msgError.clear();
    // A workbook left open by an earlier call is dropped unwritten before the new one starts.
    if (m_libro) {
        m_xlsx->lxw_workbook_free(m_libro);
        m_libro = nullptr;
    }
    // The path is checked before the library is loaded, so a bad name fails early and with a
    // precise message; the library itself would not create the file until the close.
    const QFileInfo destino(NombreArchivo);
    if (destino.fileName().isEmpty() || destino.isDir()) {
        msgError = QStringLiteral("El nombre del archivo no es válido: ") + NombreArchivo;
        return false;
    }
    const QFileInfo carpeta(destino.absolutePath());
    if (!carpeta.isDir()) {
        msgError = QStringLiteral("No existe la carpeta ") + QDir::toNativeSeparators(carpeta.filePath());
        return false;
    }
    // An existing file is going to be replaced, so it must be writable as well as its folder.
    if (!carpeta.isWritable() || (destino.exists() && !destino.isWritable())) {
        msgError = QStringLiteral("No hay permiso de escritura en ") + QDir::toNativeSeparators(destino.filePath());
        return false;
    }
    m_xlsx = XlsxDinamico(msgError);
    if (!m_xlsx)
        return false;
    // The rows wait in the user's private folder until the workbook is written.
    try {
        m_carpetaTemporal = QFile::encodeName(CrearCarpetaTemporalPrivada());
    } catch (const std::exception&) {
        // Not fatal: an empty name becomes a null tmpdir below, and the library then uses the
        // system's temporary folder.
        m_carpetaTemporal.clear();
    }
    lxw_workbook_options opciones{};
    // Each row goes to a temporary file when a later one begins, so memory does not grow with the
    // number of rows. This is why rows cannot be revisited.
    opciones.constant_memory = LXW_TRUE;
    opciones.tmpdir = m_carpetaTemporal.isEmpty() ? nullptr : m_carpetaTemporal.data();
    opciones.use_zip64 = LXW_FALSE;
    const QByteArray nombre = QFile::encodeName(destino.absoluteFilePath());
    m_libro = m_xlsx->workbook_new_opt(nombre.constData(), &opciones);
    if (!m_libro) {
        msgError = TextoError(*m_xlsx, LXW_ERROR_MEMORY_MALLOC_FAILED);
        return false;
    }
    m_hoja = m_xlsx->workbook_add_worksheet(m_libro, "Hoja1");
    // In constant_memory mode the sheet opens its temporary file as it is created, so a null is
    // reported as a failure of that file.
    if (!m_hoja) {
        m_xlsx->lxw_workbook_free(m_libro);
        m_libro = nullptr;
        msgError = TextoError(*m_xlsx, LXW_ERROR_CREATING_TMPFILE);
        return false;
    }
    // The formats belong to the workbook and are freed with it.
    m_formatoFecha = m_xlsx->workbook_add_format(m_libro);
    m_xlsx->format_set_num_format(m_formatoFecha, "dd/mm/yyyy");
    m_formatoHora = m_xlsx->workbook_add_format(m_libro);
    m_xlsx->format_set_num_format(m_formatoHora, "hh:mm:ss");
    // No row is open yet: cells are refused until IniciarFilaMasivo accepts one.
    m_fila = 0;
    return true;
}

// Like the other methods that open or close a section, it writes nothing and only answers whether
// there is a sheet.
bool TZorExcel::IniciarDatosColumnas() { return m_hoja != nullptr; }

bool TZorExcel::AsignarAnchoColumnaMasivo(int IndiceColumna, int Ancho)
{
    if (!m_hoja || IndiceColumna < 1)
        return false;
    // The library counts from 0 and takes a range: column 3 is passed as 2 to 2.
    const auto c = static_cast<lxw_col_t>(IndiceColumna - 1);
    return m_xlsx->worksheet_set_column(m_hoja, c, c, Ancho, nullptr) == LXW_NO_ERROR;
}

bool TZorExcel::CerrarDatosColumnas() { return m_hoja != nullptr; }

bool TZorExcel::IniciarDatosHoja() { return m_hoja != nullptr; }

bool TZorExcel::IniciarFilaMasivo(int IndiceFila)
{
    // Rows only go forward.
    if (!m_hoja || IndiceFila < 1 || IndiceFila < m_fila)
        return false;
    // The same row may be opened again: after row 5, both 5 and 7 are accepted and 4 is refused.
    m_fila = IndiceFila;
    return true;
}

// A cell is accepted only in the row now open; the upper limits of the sheet are left to the
// library, whose error turns into false.
bool TZorExcel::Celda(int IndiceFila, int IndiceColumna) const
{
    return m_hoja && IndiceFila == m_fila && IndiceColumna >= 1;
}

bool TZorExcel::Texto(int IndiceFila, int IndiceColumna, const QString& Valor)
{
    if (!Celda(IndiceFila, IndiceColumna))
        return false;
    // An empty value counts as accepted though nothing is written.
    if (Valor.isEmpty())
        return true;
    const QByteArray utf8 = Valor.toUtf8();
    return m_xlsx->worksheet_write_string(m_hoja, static_cast<lxw_row_t>(IndiceFila - 1),
                                          static_cast<lxw_col_t>(IndiceColumna - 1), utf8.constData(),
                                          nullptr) == LXW_NO_ERROR;
}

bool TZorExcel::AsignarValorCeldaStringMasivo(int IndiceFila, int IndiceColumna, const QString& Valor)
{
    return Texto(IndiceFila, IndiceColumna, Valor);
}

bool TZorExcel::AsignarValorCeldaIntegerMasivo(int IndiceFila, int IndiceColumna, const QString& Valor)
{
    bool ok = false;
    const qint64 n = Valor.trimmed().toLongLong(&ok);
    // The whole text must be a number: "12" is stored as one, "12 kg" as text. A refused cell
    // takes the same way out, and Texto answers false for it.
    if (!ok || !Celda(IndiceFila, IndiceColumna))
        return Texto(IndiceFila, IndiceColumna, Valor);
    return m_xlsx->worksheet_write_number(m_hoja, static_cast<lxw_row_t>(IndiceFila - 1),
                                          static_cast<lxw_col_t>(IndiceColumna - 1), double(n),
                                          nullptr) == LXW_NO_ERROR;
}

bool TZorExcel::AsignarValorCeldaDecimalMasivo(int IndiceFila, int IndiceColumna, const QString& Valor)
{
    bool ok = false;
    const double n = Valor.trimmed().toDouble(&ok); // QString reads the C locale: "." decimals
    if (!ok || !std::isfinite(n) || !Celda(IndiceFila, IndiceColumna))
        return Texto(IndiceFila, IndiceColumna, Valor);
    return m_xlsx->worksheet_write_number(m_hoja, static_cast<lxw_row_t>(IndiceFila - 1),
                                          static_cast<lxw_col_t>(IndiceColumna - 1), n, nullptr) == LXW_NO_ERROR;
}

bool TZorExcel::AsignarValorCeldaFechaMasivo(int IndiceFila, int IndiceColumna, const QString& Valor)
{
    lxw_datetime fecha{};
    if (!LeerFecha(Valor, fecha) || !Celda(IndiceFila, IndiceColumna))
        return Texto(IndiceFila, IndiceColumna, Valor);
    // The cell holds a day count; without m_formatoFecha it would show as a plain number.
    return m_xlsx->worksheet_write_datetime(m_hoja, static_cast<lxw_row_t>(IndiceFila - 1),
                                            static_cast<lxw_col_t>(IndiceColumna - 1), &fecha,
                                            m_formatoFecha) == LXW_NO_ERROR;
}

bool TZorExcel::AsignarValorCeldaHoraMasivo(int IndiceFila, int IndiceColumna, const QString& Valor)
{
    lxw_datetime hora{};
    if (!LeerHora(Valor, hora) || !Celda(IndiceFila, IndiceColumna))
        return Texto(IndiceFila, IndiceColumna, Valor);
    return m_xlsx->worksheet_write_datetime(m_hoja, static_cast<lxw_row_t>(IndiceFila - 1),
                                            static_cast<lxw_col_t>(IndiceColumna - 1), &hora,
                                            m_formatoHora) == LXW_NO_ERROR;
}

bool TZorExcel::CerrarFilaMasivo() { return m_hoja != nullptr; }

bool TZorExcel::CerrarDatosHoja() { return m_hoja != nullptr; }

bool TZorExcel::CerrarDocumentoMasivo(QString& msgError)
{
    msgError.clear();
    if (!m_libro) {
        msgError = QStringLiteral("No hay ningún libro abierto.");
        return false;
    }
    const lxw_error error = m_xlsx->workbook_close(m_libro); // writes and frees the workbook
    // workbook_close frees the workbook even when it fails, so the pointers are cleared before the
    // error is looked at; otherwise the destructor would free it twice. m_xlsx stays, as
    // TextoError needs it.
    m_libro = nullptr;
    m_hoja = nullptr;
    m_formatoFecha = nullptr;
    m_formatoHora = nullptr;
    if (error != LXW_NO_ERROR) {
        msgError = TextoError(*m_xlsx, error);
        return false;
    }
    return true;
}
