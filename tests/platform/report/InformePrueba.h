#pragma once
// A small banded report for tests: a title, a page header, one detail band
// per customer of a table held in memory and a page footer with the page
// number; 60 customers fill three A4 pages. Also reads PDF files back with
// the poppler tools.
#include "platform/db/TDataSet.h"
#include "platform/report/TQuickRep.h"

#include "support/ColumnasPrueba.h"

#include <QProcess>
#include <QRegularExpression>

struct TInformePrueba {
    TDataSet clientes;
    TQuickRep informe{nullptr};
    TQRBand* titulo = new TQRBand(nullptr, &informe, TQRBandType::rbTitle);
    TQRBand* cabecera = new TQRBand(nullptr, &informe, TQRBandType::rbPageHeader);
    TQRBand* detalle = new TQRBand(nullptr, &informe, TQRBandType::rbDetail);
    TQRBand* pie = new TQRBand(nullptr, &informe, TQRBandType::rbPageFooter);

    explicit TInformePrueba(int Clientes = 60)
    {
        auto rs = std::make_shared<TRecordset>(std::vector<TColumnDef>{Col("Codigo", ftInteger), Col("Nombre", ftString)});
        for (int i = 1; i <= Clientes; ++i)
            rs->AppendRow({Variant(i), Variant(QStringLiteral("Cliente %1").arg(i))});
        clientes.SetRecordset(rs);
        clientes.Open();
        informe.DataSet = &clientes;
        informe.ReportTitle = QStringLiteral("Listado de clientes");
        informe.Page.TopMargin = informe.Page.BottomMargin = informe.Page.LeftMargin = 10;
        titulo->Height = 30;
        auto* nombreInforme = new TQRSysData(nullptr, titulo);
        nombreInforme->Data = TQRSysDataType::qrsReportTitle;
        cabecera->Height = 40;
        auto* columna = new TQRLabel(nullptr, cabecera);
        columna->Caption = QStringLiteral("Nombre del cliente");
        detalle->Height = 40;
        auto* codigo = new TQRDBText(nullptr, detalle);
        codigo->DataField = QStringLiteral("Codigo");
        auto* nombre = new TQRDBText(nullptr, detalle);
        nombre->Left = 100;
        nombre->DataField = QStringLiteral("Nombre");
        pie->Height = 30;
        auto* pagina = new TQRSysData(nullptr, pie);
        pagina->Data = TQRSysDataType::qrsPageNumber;
        pagina->Text = QStringLiteral("Página ");
    }

    static QString Ejecutar(const QString& Programa, const QStringList& Argumentos)
    {
        QProcess p;
        p.start(Programa, Argumentos);
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    static int PaginasPdf(const QString& Archivo)
    {
        const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                           .match(Ejecutar(QStringLiteral("pdfinfo"), {Archivo}));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    // The text of the pages, each ended by a form feed.
    static QString TextoPdf(const QString& Archivo)
    {
        return Ejecutar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Archivo, QStringLiteral("-")});
    }
};
