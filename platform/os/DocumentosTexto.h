#pragma once
// The plain text of word-processor documents without the word processor: a
// .docx is read straight from its zip (word/document.xml), an RTF file goes
// through the outside converter unrtf to HTML and Qt's text document.
#include <QByteArray>
#include <QString>

// The bytes of one entry of a zip file (stored or deflated). Raises
// EFOpenError when the file cannot be read, Exception when it is not a zip
// or has no such entry.
QByteArray LeerEntradaZip(const QString& Archivo, const QString& Entrada);

// The text of a .docx document: one line per paragraph, joined by CR LF; a
// tab as a tab, a manual line break as a line of its own. Any other format
// raises Exception ("... no disponible en esta plataforma").
QString TextoDocumentoWord(const QString& Archivo);

// The RTF document as HTML (UTF-8 text) from unrtf, pictures left out.
// Raises EFOpenError when the file cannot be read, Exception when unrtf is
// missing or fails.
QString HtmlDocumentoRTF(const QString& Archivo);
// The RTF document's plain text, formatting dropped: lines joined by CR LF,
// no trailing line break.
QString TextoDocumentoRTF(const QString& Archivo);
