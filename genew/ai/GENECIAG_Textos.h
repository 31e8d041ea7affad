#pragma once
// Text routines of the AI conversation: line breaks, the service's insertion
// marks, SQL laid out for reading, stored data sets named "@N" written into
// a question, and the check that a generated statement only reads.
#include <QList>
#include <QString>

// One SQL result kept for "@N" references.
struct TStoredDataSet {
    QString Id;          // "@" and its number
    QString Description; // the question that produced it, trimmed
    QString DataSetText; // column names, then rows (CR LF), fields split by "|"
};

// CR LF, a lone CR and a lone LF all become CR LF.
QString NormalizeLineBreaks(const QString& Text);
// Without any <ins ...> or </ins> tag, every run of white space one blank, trimmed.
QString StripInsTags(const QString& Text);
// One clause a line: SELECT, FROM, WHERE, GROUP BY, HAVING, ORDER BY and
// the joins start lines; ON, AND and OR start lines indented by two blanks.
QString FormatSqlText(const QString& Sql);
// The stored data sets the question names ("@N", each once, in text order
// without case), as "Id | Description" CR LF and the text, joined by a
// blank line; names without a data set are left out.
QString GetReferencedDataSets(const QString& Question, const QList<TStoredDataSet>& DataSets);
// Why a generated statement may not run as a query: empty when it is one
// SELECT (or WITH ... SELECT) statement that only reads.
QString MotivoSentenciaNoLectura(const QString& Sql);
