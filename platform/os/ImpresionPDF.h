#pragma once
// Printing a PDF file page by page on the process-wide printer: each page is
// a job of its own, drawn over the whole sheet; a page wider than it is
// high is turned a quarter clockwise onto the sheet.
#include <QString>

// Raises Exception when the file cannot be loaded as a PDF document.
// Titulo names the jobs. The number of pages sent.
int ImprimirArchivoPDF(const QString& Archivo, const QString& Titulo);
