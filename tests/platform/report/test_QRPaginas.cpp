// Pages made one by one as pictures, the preview's wait, stretching labels,
// sub-detail bands and a report refused before it starts.
#include "InformePrueba.h"

#include "platform/report/TQRPreview.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QPainter>
#include <QPicture>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(PaginasInforme, UnaAUnaConAvance)
{
    TInformePrueba f;
    QList<int> listas, avances;
    TQuickRep::TPaginas paginas;
    ASSERT_TRUE(f.informe.GenerarPaginas(
        paginas,
        [&](int n) {
            listas << n;
            // The page just finished is there already, the next not yet.
            EXPECT_EQ(paginas.size(), n);
        },
        [&](int a) { avances << a; }));
    EXPECT_EQ(listas, QList<int>({1, 2, 3}));
    EXPECT_EQ(paginas.size(), 3);
    EXPECT_EQ(avances.size(), 60); // 60 records, one step each
    EXPECT_EQ(avances.last(), 100);
    EXPECT_EQ(paginas[0]->boundingRect().size(), f.informe.TamanoPagina());
    EXPECT_GT(paginas[0]->size(), 0u);
}

TEST(PaginasInforme, InformeRechazadoAntesDeEmpezar)
{
    TInformePrueba f;
    TQuickRep::TPaginas paginas;
    QString error;
    f.informe.BeforePrint = [](TComponent*, bool&) { throw std::runtime_error("demasiados campos"); };
    EXPECT_FALSE(f.informe.GenerarPaginas(paginas, nullptr, nullptr, &error));
    EXPECT_EQ(error, "demasiados campos");
    EXPECT_TRUE(paginas.isEmpty());
    f.informe.BeforePrint = [](TComponent*, bool& imprimir) { imprimir = false; };
    EXPECT_FALSE(f.informe.ExportToPDF(QDir::temp().filePath("nada.pdf"), &error));
}

// A label with AutoStretch makes its band as tall as its whole text, wrapped or in lines.
TEST(PaginasInforme, EtiquetasQueEstiran)
{
    const QString largo = "una dos tres cuatro cinco seis siete ocho nueve diez once doce";
    struct Caso {
        bool estira, ajusta;
        QString texto;
        bool masPaginas;
    };
    const Caso casos[] = {{false, true, largo, false}, {true, true, largo, true}, {true, false, "una\ndos\ntres", true},
                          {true, false, "corto", false}};
    for (const Caso& c : casos) {
        TInformePrueba f(40); // 40 lines of 15 pixels fit one page
        f.detalle->Height = 15;
        auto* etiqueta = new TQRLabel(nullptr, f.detalle);
        etiqueta->Left = 300;
        etiqueta->Width = 120;
        etiqueta->Height = 15;
        etiqueta->AutoStretch = c.estira;
        etiqueta->WordWrap = c.ajusta;
        const QString texto = c.texto;
        etiqueta->OnPrint = [texto](TComponent*, QString& t) { t = texto; };
        const auto paginas = f.informe.TextosPaginas();
        EXPECT_EQ(paginas.size() > 1, c.masPaginas) << c.texto.toStdString() << " " << c.estira;
        if (c.estira && !c.ajusta && c.masPaginas) {
            // The next customer's line comes after the whole text of the first.
            QStringList lineas;
            for (const QStringList& l : paginas[0])
                lineas << l.join("|");
            EXPECT_TRUE(lineas.join("\n").contains("1|Cliente 1|una\ndos\ntres\n2|Cliente 2|una"))
                << lineas.join("\n").toStdString();
        }
    }
}

TEST(PaginasInforme, SubdetalleBajoCadaRegistro)
{
    TInformePrueba f(2);
    TDataSet lineas;
    auto rs = std::make_shared<TRecordset>(std::vector<TColumnDef>{Col("Linea", ftString)});
    rs->AppendRow({Variant("línea A")});
    rs->AppendRow({Variant("línea B")});
    lineas.SetRecordset(rs);
    lineas.Open();
    auto* sub = new TQRSubDetail(nullptr, &f.informe);
    sub->DataSet = &lineas;
    sub->Height = 20;
    auto* texto = new TQRDBText(nullptr, sub);
    texto->Left = 40;
    texto->DataField = "Linea";
    QStringList orden;
    for (const auto& linea : f.informe.TextosPaginas().value(0))
        orden << linea.join("|");
    const QString todo = orden.join("\n");
    EXPECT_TRUE(todo.contains("1|Cliente 1\nlínea A\nlínea B\n2|Cliente 2\nlínea A\nlínea B")) << todo.toStdString();
}

TEST(VistaPrevia, EsperaHastaQueSeCierraLaVentana)
{
    TInformePrueba f(200);
    QWidget* abierta = nullptr;
    int paginasVistas = 0;
    f.informe.OnPreview = [&](TComponent*) {
        auto* ventana = new QWidget;
        ventana->setAttribute(Qt::WA_DeleteOnClose);
        auto* vista = new TQRPreview(nullptr, ventana);
        vista->QuickRep = &f.informe;
        vista->OnPageAvailable = [&](TComponent*, int n) { paginasVistas = n; };
        ventana->show();
        f.informe.VentanaPrevia = ventana;
        abierta = ventana;
        QTimer::singleShot(0, ventana, [vista, ventana] {
            vista->Generar();
            vista->SetPageNumber(99);
            EXPECT_EQ(vista->PageNumber(), vista->PaginasListas());
            vista->SetZoom(1000);
            EXPECT_EQ(vista->Zoom(), TQRPreview::ZoomMaximo);
            ventana->close();
        });
    };
    f.informe.Preview();
    EXPECT_NE(abierta, nullptr);
    EXPECT_GT(paginasVistas, 3);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(f.informe.VentanaPrevia, nullptr); // gone with its window
}

} // namespace

namespace {

// A page picture shows texts however they are aligned.
TEST(PaginasInforme, TextosAlineadosEnLaImagen)
{
    for (const Qt::Alignment alineacion : {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight}) {
        TInformePrueba f(1);
        auto* titulo = new TQRLabel(nullptr, f.titulo);
        titulo->Caption = "MMMMMMMM";
        titulo->Font.Size = 14;
        titulo->Top = 5;
        titulo->Width = 600;
        titulo->Height = 24;
        titulo->AutoSize = false;
        titulo->Alignment = alineacion;
        TQuickRep::TPaginas paginas;
        ASSERT_TRUE(f.informe.GenerarPaginas(paginas, nullptr, nullptr));
        QImage imagen(f.informe.TamanoPagina(), QImage::Format_RGB32);
        imagen.fill(Qt::white);
        {
            QPainter p(&imagen);
            p.drawPicture(0, 0, *paginas[0]);
        }
        const int y = int(10 * 96 / 25.4) + 40 + 5 + 10; // under the page header
        const int x0 = int(10 * 96 / 25.4);
        const int desde = alineacion == Qt::AlignLeft ? 0 : alineacion == Qt::AlignHCenter ? 250 : 500;
        int oscuros = 0;
        for (int x = x0 + desde; x < x0 + desde + 100; ++x)
            oscuros += qGray(imagen.pixel(x, y)) < 128;
        EXPECT_GT(oscuros, 5) << int(alineacion);
    }
}

} // namespace
