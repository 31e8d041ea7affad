#pragma once
// A small writer of vector PDF 1.4 files: text in the standard Type 1 fonts,
// lines, rectangles and uncompressed RGB pictures, kept in memory page by
// page and written in one pass.
#include "platform/ui/Graphics.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

class TPdfVectorialImage {
public:
    QString Name;
    int Width = 0, Height = 0;
    QByteArray Data; // Width × Height × 3 bytes, red green blue, rows top down
    int ObjectID = 0;
};

class TPdfVectorialPage {
public:
    double WidthPt = 0, HeightPt = 0;
    QList<QByteArray> Content; // content-stream lines, already in the file's bytes
    std::vector<std::unique_ptr<TPdfVectorialImage>> Images;
    int ContentObjectID = 0, PageObjectID = 0;
};

class TPdfVectorialWriter {
public:
    TPdfVectorialWriter() = default;
    ~TPdfVectorialWriter() { Clear(); }
    TPdfVectorialWriter(const TPdfVectorialWriter&) = delete;
    TPdfVectorialWriter& operator=(const TPdfVectorialWriter&) = delete;

    void Clear();
    void BeginPage(double PageWidthMM, double PageHeightMM);
    void SetFont(const QString& Name, int Size, TColor Color, TFontStyles Style);
    void DrawText(double XMM, double YMM, const QString& Text);
    void DrawLine(double X1MM, double Y1MM, double X2MM, double Y2MM, int WidthPx, int DPI, TColor Color,
                  Qt::PenStyle Style);
    void DrawRect(double X1MM, double Y1MM, double X2MM, double Y2MM, double RXMM, double RYMM, int WidthPx,
                  int DPI, TColor PenColor, Qt::PenStyle PenStyle, TColor BrushColor, Qt::BrushStyle BrushStyle);
    void DrawGraphic(double X1MM, double Y1MM, double X2MM, double Y2MM, const QImage& Picture);
    // Throws EFCreateError when the file cannot be written.
    void SaveToFile(const QString& FileName) const;
    // The whole document as SaveToFile writes it.
    QByteArray ToBytes() const;

    int PageCount() const { return int(FPages.size()); }
    const TPdfVectorialPage* Page(int Index) const { return FPages[size_t(Index)].get(); }

    // Three decimals and ".", whatever the locale.
    static QByteArray FormatNumber(double Value);
    static QByteArray ColorToPdf(TColor Color);
    // A PDF literal string of the text in the Windows Latin code page.
    static QByteArray EscapePdfString(const QString& Text);

private:
    QByteArray CurrentFontResource() const;
    void AddContent(const QByteArray& Line);

    std::vector<std::unique_ptr<TPdfVectorialPage>> FPages;
    TPdfVectorialPage* FCurrentPage = nullptr;
    QString FCurrentFontName = QStringLiteral("Helvetica");
    int FCurrentFontSize = 10;
    TColor FCurrentFontColor = clBlack;
    TFontStyles FCurrentFontStyle;
};
