#pragma once
// The workbook writer of the grid's export: one sheet written row after row
// (streaming: a row, once left, cannot be written again), its column widths
// first. Every cell value arrives as text and is stored typed: integers
// and decimals ("." as separator) as numbers, dates "dd/mm/yyyy" and times
// "hh:nn:ss" as date and time cells; a text that does not read as its type
// is stored as text, an empty one leaves the cell empty. Calls answer
// whether they were accepted; the workbook is written at the end, by
// CerrarDocumentoMasivo. Rows and columns are numbered from 1.
#include <QByteArray>
#include <QString>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;
struct TXlsxDinamico;

class TZorExcel {
public:
    TZorExcel();
    // An unfinished workbook is dropped: no file is written.
    ~TZorExcel();
    TZorExcel(const TZorExcel&) = delete;
    TZorExcel& operator=(const TZorExcel&) = delete;

    bool CrearDocumentoMasivo(const QString& NombreArchivo, QString& msgError);
    bool IniciarDatosColumnas();
    // Ancho in characters.
    bool AsignarAnchoColumnaMasivo(int IndiceColumna, int Ancho);
    bool CerrarDatosColumnas();
    bool IniciarDatosHoja();
    bool IniciarFilaMasivo(int IndiceFila);
    bool AsignarValorCeldaStringMasivo(int IndiceFila, int IndiceColumna, const QString& Valor);
    bool AsignarValorCeldaIntegerMasivo(int IndiceFila, int IndiceColumna, const QString& Valor);
    bool AsignarValorCeldaDecimalMasivo(int IndiceFila, int IndiceColumna, const QString& Valor);
    bool AsignarValorCeldaFechaMasivo(int IndiceFila, int IndiceColumna, const QString& Valor);
    bool AsignarValorCeldaHoraMasivo(int IndiceFila, int IndiceColumna, const QString& Valor);
    bool CerrarFilaMasivo();
    bool CerrarDatosHoja();
    bool CerrarDocumentoMasivo(QString& msgError);

private:
    bool Celda(int IndiceFila, int IndiceColumna) const;
    bool Texto(int IndiceFila, int IndiceColumna, const QString& Valor);

    const TXlsxDinamico* m_xlsx = nullptr; // set once the library is loaded
    lxw_workbook* m_libro = nullptr;
    lxw_worksheet* m_hoja = nullptr;
    lxw_format* m_formatoFecha = nullptr;
    lxw_format* m_formatoHora = nullptr;
    QByteArray m_carpetaTemporal; // kept alive while the workbook uses it
    int m_fila = 0;
};
