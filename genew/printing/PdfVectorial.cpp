/*
 * Builds a PDF in memory and writes it out without a PDF library. BeginPage opens a page, and the
 * drawing methods add lines of PDF operators to it, converting millimetres from the top left
 * corner into points from the bottom left one; before the first page they do nothing. The font set
 * by SetFont is shared state that applies to the texts drawn after it, also on later pages.
 * ToBytes then numbers the objects, writes them and adds the table of their positions, and
 * SaveToFile puts the result on disk.
 */
#include "genew/printing/PdfVectorial.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"

#include <QFile>
#include <QPainter>

namespace {

// A point is 1/72 inch and an inch 25.4 mm, so a width of 210 mm becomes 595.276 points.
constexpr double kPuntosPorMM = 72 / 25.4;

const char* const kFuentes[8] = {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
                                 "Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"};

QByteArray Entero(qint64 Valor)
{
    return QByteArray::number(Valor);
}

// Only the dotted style has a pattern, 1 point on and 2 off; the other styles come out as a solid
// line.
QByteArray Trazo(Qt::PenStyle Estilo)
{
    return Estilo == Qt::DotLine ? QByteArrayLiteral("[1 2] 0 d") : QByteArrayLiteral("[] 0 d");
}

// Turns a pen width in pixels into points: 2 pixels at 150 DPI are 0.96. A width under 1 counts as
// one pixel, and a missing resolution as 150.
double Grosor(int WidthPx, int DPI)
{
    return std::max(WidthPx, 1) * 72.0 / (DPI < 1 ? 150 : DPI);
}

} // namespace

// Three decimals with a point as separator, whatever the system's locale, as PDF syntax requires.
// A tiny negative such as -0.0001 would read "-0.000" and is written as zero.
QByteArray TPdfVectorialWriter::FormatNumber(double Value)
{
    QByteArray Texto = QByteArray::number(Value, 'f', 3);
    if (Texto == "-0.000")
        Texto = "0.000";
    return Texto;
}

// TColor keeps red in the low byte and blue in the third, so 0x0000FF gives "1.000 0.000 0.000".
// The operator, RG for lines or rg for fills, is added by the caller.
QByteArray TPdfVectorialWriter::ColorToPdf(TColor Color)
{
    const auto Parte = [](int Componente) { return FormatNumber(Componente / 255.0); };
    return Parte(Color & 0xFF) + ' ' + Parte((Color >> 8) & 0xFF) + ' ' + Parte((Color >> 16) & 0xFF);
}

// Writes a text as a PDF string in Windows-1252, which matches the WinAnsiEncoding of the fonts.
// Bytes outside printable ASCII become three octal digits: "é" is 233 and gives \351. Brackets and
// the backslash get a backslash in front, since they would otherwise end or alter the string.
QByteArray TPdfVectorialWriter::EscapePdfString(const QString& Text)
{
    const QByteArray Bytes = ToWindows1252(Text);
    QByteArray Salida;
    Salida.reserve(Bytes.size() + 2);
    Salida += '(';
    for (const char C : Bytes) {
        const auto B = static_cast<unsigned char>(C);
        if (B < 32 || B >= 127) {
            Salida += '\\';
            Salida += char('0' + (B >> 6));
            Salida += char('0' + ((B >> 3) & 7));
            Salida += char('0' + (B & 7));
        } else {
            if (C == '(' || C == ')' || C == '\\')
                Salida += '\\';
            Salida += C;
        }
    }
    Salida += ')';
    return Salida;
}

void TPdfVectorialWriter::Clear()
{
    FPages.clear();
    // The pointer refers to a page just destroyed. With null, drawing is ignored until the next
    // BeginPage.
    FCurrentPage = nullptr;
}

// Appends a page and makes it the target of all drawing; earlier pages can no longer be drawn on.
void TPdfVectorialWriter::BeginPage(double PageWidthMM, double PageHeightMM)
{
    auto Pagina = std::make_unique<TPdfVectorialPage>();
    Pagina->WidthPt = PageWidthMM * kPuntosPorMM;
    Pagina->HeightPt = PageHeightMM * kPuntosPorMM;
    // Taken before the move. It stays valid when the vector grows, because each page lives in its
    // own allocation.
    FCurrentPage = Pagina.get();
    FPages.push_back(std::move(Pagina));
}

// An empty name or a size that is not positive keeps the previous one, while colour and style are
// always replaced.
void TPdfVectorialWriter::SetFont(const QString& Name, int Size, TColor Color, TFontStyles Style)
{
    if (!Name.isEmpty())
        FCurrentFontName = Name;
    if (Size > 0)
        FCurrentFontSize = Size;
    FCurrentFontColor = Color;
    FCurrentFontStyle = Style;
}

// Only two families exist: names containing "courier" in any case use F5 to F8, all others F1 to
// F4. Bold adds 1, italic 2 and both 3, so "Courier New" in bold is F6. Underline and strikeout
// play no part.
QByteArray TPdfVectorialWriter::CurrentFontResource() const
{
    int Indice = FCurrentFontName.toUpper().contains(QLatin1String("COURIER")) ? 5 : 1;
    const bool Negrita = FCurrentFontStyle.Contains(fsBold), Cursiva = FCurrentFontStyle.Contains(fsItalic);
    Indice += Negrita && Cursiva ? 3 : Cursiva ? 2 : Negrita ? 1 : 0;
    return 'F' + Entero(Indice);
}

// Needs an open page; each drawing method checks for one before calling.
void TPdfVectorialWriter::AddContent(const QByteArray& Line)
{
    FCurrentPage->Content.append(Line);
}

void TPdfVectorialWriter::DrawText(double XMM, double YMM, const QString& Text)
{
    if (!FCurrentPage)
        return;
    // PDF measures upwards and places text by its baseline, taken as 0.82 of the font size below
    // the top. On a page 297 mm high, size 10 at 10 mm gives 841.890 - 28.346 - 8.2 = 805.343.
    const double Y = FCurrentPage->HeightPt - YMM * kPuntosPorMM - 0.82 * FCurrentFontSize;
    // One buffer per line: pages of many short lines are the common case.
    QByteArray Linea;
    // An escaped character takes four bytes, so the buffer seldom has to grow.
    Linea.reserve(64 + Text.size() * 4);
    Linea += "BT /";
    Linea += CurrentFontResource();
    Linea += ' ';
    Linea += Entero(FCurrentFontSize);
    Linea += " Tf ";
    Linea += ColorToPdf(FCurrentFontColor);
    Linea += " rg ";
    Linea += FormatNumber(XMM * kPuntosPorMM);
    Linea += ' ';
    Linea += FormatNumber(Y);
    Linea += " Td ";
    Linea += EscapePdfString(Text);
    Linea += " Tj ET";
    AddContent(Linea);
}

void TPdfVectorialWriter::DrawLine(double X1MM, double Y1MM, double X2MM, double Y2MM, int WidthPx, int DPI,
                                   TColor Color, Qt::PenStyle Style)
{
    if (!FCurrentPage || Style == Qt::NoPen)
        return;
    const double H = FCurrentPage->HeightPt;
    // Stands outside the q and Q pair, so the pattern outlasts this line; that is why lines and
    // rectangles each set their own.
    AddContent(Trazo(Style));
    AddContent("q " + ColorToPdf(Color) + " RG " + FormatNumber(Grosor(WidthPx, DPI)) + " w "
               + FormatNumber(X1MM * kPuntosPorMM) + ' ' + FormatNumber(H - Y1MM * kPuntosPorMM) + " m "
               + FormatNumber(X2MM * kPuntosPorMM) + ' ' + FormatNumber(H - Y2MM * kPuntosPorMM) + " l S Q");
}

// Draws a rectangle with outline, filling or both; without either it adds nothing. Only a solid
// brush fills. The two unnamed values are not used.
void TPdfVectorialWriter::DrawRect(double X1MM, double Y1MM, double X2MM, double Y2MM, double, double, int WidthPx,
                                   int DPI, TColor PenColor, Qt::PenStyle PenStyle, TColor BrushColor,
                                   Qt::BrushStyle BrushStyle)
{
    if (!FCurrentPage)
        return;
    const bool SinPluma = PenStyle == Qt::NoPen, Relleno = BrushStyle == Qt::SolidPattern;
    if (SinPluma && !Relleno)
        return;
    // PDF operators: f fills, S draws the outline and B does both.
    const char* Operador = SinPluma ? "f" : !Relleno ? "S" : "B";
    const double X = X1MM * kPuntosPorMM, W = (X2MM - X1MM) * kPuntosPorMM, Alto = (Y2MM - Y1MM) * kPuntosPorMM;
    // The re operator starts at the lower left corner, so the height is subtracted as well: from
    // 10 to 20 mm on a page of 841.890 points, Y is 785.197.
    const double Y = FCurrentPage->HeightPt - Y1MM * kPuntosPorMM - Alto;
    AddContent(Trazo(PenStyle));
    AddContent("q " + ColorToPdf(PenColor) + " RG " + ColorToPdf(BrushColor) + " rg "
               + FormatNumber(Grosor(WidthPx, DPI)) + " w " + FormatNumber(X) + ' ' + FormatNumber(Y) + ' '
               + FormatNumber(W) + ' ' + FormatNumber(Alto) + " re " + Operador + " Q");
}

void TPdfVectorialWriter::DrawGraphic(double X1MM, double Y1MM, double X2MM, double Y2MM, const QImage& Picture)
{
    if (!FCurrentPage || Picture.isNull() || Picture.width() < 1 || Picture.height() < 1)
        return;
    // Transparent parts show white, as on paper.
    QImage Lienzo(Picture.size(), QImage::Format_RGB888);
    Lienzo.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter Pintor(&Lienzo);
        Pintor.drawImage(0, 0, Picture);
    }
    auto Imagen = std::make_unique<TPdfVectorialImage>();
    Imagen->Width = Lienzo.width();
    Imagen->Height = Lienzo.height();
    Imagen->Data.reserve(qsizetype(Imagen->Width) * Imagen->Height * 3);
    // Copied row by row because QImage pads each row to a multiple of 4 bytes: at a width of 5
    // only 15 of the 16 bytes are pixels, and the PDF expects them without gaps.
    for (int Fila = 0; Fila < Lienzo.height(); ++Fila)
        Imagen->Data.append(reinterpret_cast<const char*>(Lienzo.constScanLine(Fila)), qsizetype(Imagen->Width) * 3);
    // Numbered within the page, Im1, Im2 and so on; each page lists its own images, so names may
    // repeat between pages. The count is read before this image is added.
    Imagen->Name = QStringLiteral("Im%1").arg(FCurrentPage->Images.size() + 1);

    const double X = X1MM * kPuntosPorMM, W = (X2MM - X1MM) * kPuntosPorMM, Alto = (Y2MM - Y1MM) * kPuntosPorMM;
    const double Y = FCurrentPage->HeightPt - Y1MM * kPuntosPorMM - Alto;
    // PDF draws an image in a square of side 1; this matrix stretches it to W by Alto and moves it
    // to its lower left corner.
    AddContent("q " + FormatNumber(W) + " 0 0 " + FormatNumber(Alto) + ' ' + FormatNumber(X) + ' ' + FormatNumber(Y)
               + " cm /" + Imagen->Name.toLatin1() + " Do Q");
    FCurrentPage->Images.push_back(std::move(Imagen));
}

// Numbering comes first because objects refer to others written later, as the page tree does to
// its pages. The numbers are stored in the pages and images, and each call assigns them afresh
// from 11, so calling it again gives the same bytes.
QByteArray TPdfVectorialWriter::ToBytes() const
{
    // Object numbers: catalogue, page tree, eight fonts, then per page its
    // images, its content and itself.
    int Siguiente = 11;
    // One page with two images takes 11 and 12 for the images, 13 for the content and 14 for the
    // page, leaving a size of 15 that also counts object 0.
    for (const auto& Pagina : FPages) {
        for (const auto& Imagen : Pagina->Images)
            Imagen->ObjectID = Siguiente++;
        Pagina->ContentObjectID = Siguiente++;
        Pagina->PageObjectID = Siguiente++;
    }
    const int Tamano = Siguiente;

    QByteArray Salida;
    // Only an estimate to avoid repeated growth; a wrong guess costs time, not correctness.
    qsizetype Reserva = 4096;
    for (const auto& Pagina : FPages) {
        Reserva += 1024 + Pagina->Content.size() * 80;
        for (const auto& Imagen : Pagina->Images)
            Reserva += Imagen->Data.size() + 256;
    }
    Salida.reserve(Reserva);
    std::vector<qsizetype> Posiciones(size_t(Tamano), 0);
    Salida += "%PDF-1.4\n%DADERAVA vector PDF\n";
    const auto Objeto = [&](int Numero, const QByteArray& Cuerpo) {
        // The position must be noted before the object is written: the table at the end points to
        // its first byte.
        Posiciones[size_t(Numero)] = Salida.size();
        Salida += Entero(Numero) + " 0 obj\n" + Cuerpo + "\nendobj\n";
    };

    Objeto(1, "<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray Hijos;
    for (const auto& Pagina : FPages)
        Hijos += Entero(Pagina->PageObjectID) + " 0 R ";
    Objeto(2, "<< /Type /Pages /Kids [" + Hijos + "] /Count " + Entero(qint64(FPages.size())) + " >>");
    for (int I = 0; I < 8; ++I)
        Objeto(3 + I, QByteArray("<< /Type /Font /Subtype /Type1 /BaseFont /") + kFuentes[I]
                          + " /Encoding /WinAnsiEncoding >>");

    // The outer dictionary is left open here and closed further down, after the images of the page
    // have been added.
    const QByteArray Fuentes = "<< /Font << /F1 3 0 R /F2 4 0 R /F3 5 0 R /F4 6 0 R /F5 7 0 R /F6 8 0 R /F7 9 0 R "
                               "/F8 10 0 R >>";
    for (const auto& Pagina : FPages) {
        for (const auto& Imagen : Pagina->Images)
            Objeto(Imagen->ObjectID, "<< /Type /XObject /Subtype /Image /Width " + Entero(Imagen->Width) + " /Height "
                                         + Entero(Imagen->Height)
                                         + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length "
                                         + Entero(Imagen->Data.size()) + " >>\nstream\n" + Imagen->Data
                                         + "\nendstream");
        // Joined before writing because the length, line ends included, precedes the data.
        QByteArray Contenido;
        for (const QByteArray& Linea : Pagina->Content)
            Contenido += Linea + "\r\n";
        Objeto(Pagina->ContentObjectID,
               "<< /Length " + Entero(Contenido.size()) + " >>\nstream\n" + Contenido + "endstream");
        QByteArray Recursos = Fuentes;
        if (!Pagina->Images.empty()) {
            Recursos += " /XObject << ";
            for (const auto& Imagen : Pagina->Images)
                Recursos += '/' + Imagen->Name.toLatin1() + ' ' + Entero(Imagen->ObjectID) + " 0 R ";
            Recursos += " >>";
        }
        Recursos += " >>";
        Objeto(Pagina->PageObjectID, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + FormatNumber(Pagina->WidthPt)
                                         + ' ' + FormatNumber(Pagina->HeightPt) + "] /Resources " + Recursos
                                         + " /Contents " + Entero(Pagina->ContentObjectID) + " 0 R >>");
    }

    const qsizetype InicioXref = Salida.size();
    Salida += "xref\n0 " + Entero(Tamano) + "\n0000000000 65535 f \n";
    // Each entry has to be exactly 20 bytes, so the position is filled to ten digits and a blank
    // precedes the line feed. The first object follows a 30-byte header and appears as 0000000030.
    for (int I = 1; I < Tamano; ++I)
        Salida += QByteArray::number(Posiciones[size_t(I)]).rightJustified(10, '0') + " 00000 n \n";
    Salida += "trailer << /Size " + Entero(Tamano) + " /Root 1 0 R >>\nstartxref\n" + Entero(InicioXref) + "\n%%EOF";
    return Salida;
}

// An existing file is emptied on opening, before the bytes are built. Failure to open, write or
// flush raises the same exception; the flush is part of the test because a write may only have
// reached the buffer.
void TPdfVectorialWriter::SaveToFile(const QString& FileName) const
{
    QFile Archivo(FileName);
    if (!Archivo.open(QIODevice::WriteOnly | QIODevice::Truncate) || Archivo.write(ToBytes()) < 0
        || !Archivo.flush())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, Archivo.errorString()));
}
