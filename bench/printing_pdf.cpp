// The vector PDF writer: A4 pages of 60 text lines, each under a rule,
// drawn and saved; prints pages per second.
#include "genew/printing/PdfVectorial.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const int paginas = 5000;
    QStringList textos; // the data the elements print, ready before the run
    for (int l = 0; l < 60; ++l)
        textos << QStringLiteral("Línea %1  Artículo 000%1  12,50 € x 3  37,50 €").arg(l);
    TPdfVectorialWriter w;
    QElapsedTimer reloj;
    reloj.start();
    for (int p = 0; p < paginas; ++p) {
        w.BeginPage(210, 297);
        w.SetFont("Arial", 9, 0, {});
        for (int l = 0; l < 60; ++l) {
            const double y = 20 + l * 4.2;
            w.DrawText(15, y, textos[l]);
            w.DrawLine(15, y + 4, 195, y + 4, 1, 150, 0x808080, Qt::SolidLine);
        }
    }
    const qint64 dibujo = reloj.nsecsElapsed();
    w.SaveToFile(dir.filePath("bench.pdf"));
    const double segundos = reloj.nsecsElapsed() / 1e9;
    std::printf("pdf writer: %d pages of 60 lines in %.3f s (drawing %.3f s): %.0f pages/s\n", paginas, segundos,
                dibujo / 1e9, paginas / segundos);
    return 0;
}
