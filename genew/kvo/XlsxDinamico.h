#pragma once
// The libxlsxwriter functions the grid's workbook export uses, from the
// library loaded on the first export: most sessions never export and should
// not pay for it at every start.
#include <QString>

#include <xlsxwriter.h>

struct TXlsxDinamico {
    decltype(&::workbook_new_opt) workbook_new_opt;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet;
    decltype(&::workbook_add_format) workbook_add_format;
    decltype(&::format_set_num_format) format_set_num_format;
    decltype(&::worksheet_set_column) worksheet_set_column;
    decltype(&::worksheet_write_string) worksheet_write_string;
    decltype(&::worksheet_write_number) worksheet_write_number;
    decltype(&::worksheet_write_datetime) worksheet_write_datetime;
    decltype(&::workbook_close) workbook_close;
    decltype(&::lxw_workbook_free) lxw_workbook_free;
    decltype(&::lxw_strerror) lxw_strerror;
};

// libxlsxwriter's functions, the library loaded once per process; null and
// the reason, in Spanish, in error when it cannot be.
const TXlsxDinamico* XlsxDinamico(QString& error);
