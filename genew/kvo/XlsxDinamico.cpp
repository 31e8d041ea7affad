/*
 * Loads libxlsxwriter at run time and fills a table of function pointers, which XlsxDinamico hands
 * to its callers as one shared constant.
 */
#include "genew/kvo/XlsxDinamico.h"

#include "platform/os/BibliotecaDinamica.h"

namespace {

using TCargaXlsx = TCargaBiblioteca<TXlsxDinamico>;

TCargaXlsx CargarXlsx()
{
    TCargaXlsx carga;
    TBibliotecaDinamica biblioteca(QStringLiteral("xlsxwriter"), 4);
    TXlsxDinamico& f = carga.funciones;
    // Each pointer has the type declared in the library's header, so the name given here must be
    // that of the same function.
    biblioteca.Resolver(f.workbook_new_opt, "workbook_new_opt");
    biblioteca.Resolver(f.workbook_add_worksheet, "workbook_add_worksheet");
    biblioteca.Resolver(f.workbook_add_format, "workbook_add_format");
    biblioteca.Resolver(f.format_set_num_format, "format_set_num_format");
    biblioteca.Resolver(f.worksheet_set_column, "worksheet_set_column");
    biblioteca.Resolver(f.worksheet_write_string, "worksheet_write_string");
    biblioteca.Resolver(f.worksheet_write_number, "worksheet_write_number");
    biblioteca.Resolver(f.worksheet_write_datetime, "worksheet_write_datetime");
    biblioteca.Resolver(f.workbook_close, "workbook_close");
    biblioteca.Resolver(f.lxw_workbook_free, "lxw_workbook_free");
    biblioteca.Resolver(f.lxw_strerror, "lxw_strerror");
    biblioteca.Completa(carga.error);
    return carga;
}

} // namespace

const TXlsxDinamico* XlsxDinamico(QString& error)
{
    // Initialised by the first call, even with several threads calling at once. A load that ended
    // in an error is kept too and not tried again.
    static const TCargaXlsx carga = CargarXlsx();
    return carga.Funciones(error);
}
