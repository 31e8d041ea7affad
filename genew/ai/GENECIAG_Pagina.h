#pragma once
// The conversation page: its Markdown turned into HTML and set into the page
// template read from the installation folder.
#include "genew/ai/GENECIAG_Mapas.h"

#include <QString>

// The page template's text, read as UTF-8 (a byte-order mark is dropped);
// raises EFOpenError when the file cannot be read.
QString LoadHtmlTemplate(const QString& FileName);

// The template with "{{WARNING_HTML}}" (the AI warning, or nothing when
// WithWarning is false), "{{BODY_HTML}}" and "{{MAIN_FONT}}" replaced in that
// order; level-2 headings become level 3 throughout the page.
QString ApplyHtmlTemplate(const QString& Template, const QString& Body, bool WithWarning, const QString& FontName);
// The same with the application's font.
QString ApplyHtmlTemplate(const QString& Template, const QString& Body, bool WithWarning);

// The conversation's Markdown (tables included) as HTML. Raw HTML shows as
// text, except the question heading the form writes and a bold label
// (<b>…</b>); link addresses of dangerous schemes are dropped.
QString MarkdownToHtmlBody(const QString& Markdown);
// The page: the body with its SQL toggles, places and maps rendered (places
// found are kept in Found), set into the template with the warning.
QString MarkdownToHtml(const QString& Markdown, const QString& Template, TGeocodedLocations& Found);
