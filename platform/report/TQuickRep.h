#pragma once
// The object model of banded reports: a report, its bands and the elements
// printed on them, each kind a class of its own with the properties the
// report forms set. Positions and sizes are in the report's page units.
// Owner (TComponent) is the report form; the QObject parent is where an
// element sits: its band, or the report for a band.
#include "platform/component/TComponent.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/Graphics.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QPrinter;
class TQuickRep;
class TDataSet;
class QPicture;

struct TQRFont {
    QString Name = QStringLiteral("Arial");
    int Size = 10;
    TColor Color = clBlack;
    bool Bold = false, Italic = false, Underline = false;
};

// The lines drawn around an element.
struct TQRFrame {
    bool DrawLeft = false, DrawTop = false, DrawRight = false, DrawBottom = false;
    TColor Color = clBlack;
    int Width = 1;
};

struct TQRPen {
    TColor Color = clBlack;
    int Width = 1;
};

struct TQRBrush {
    TColor Color = clWhite;
    bool Clear = false; // nothing filled
};

// Anything printed: a place, a size, colours and a font.
class TQRPrintable : public QObject, public TComponent {
    Q_OBJECT
public:
    // Parent: the band (or report) it sits on.
    TQRPrintable(TComponent* Owner, TQRPrintable* Parent);

    // The band or report it sits on; null for a report.
    TQRPrintable* ParentControl() const { return qobject_cast<TQRPrintable*>(parent()); }
    // The report it belongs to, itself for a report.
    TQuickRep* Report() const;

    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool Enabled = true;
    TColor Color = clWhite; // background
    bool Transparent = false;
    TQRFont Font;
    TQRFrame Frame;
};

// --- Bands ---
enum class TQRBandType {
    rbTitle, rbPageHeader, rbDetail, rbPageFooter, rbSummary,
    rbGroupHeader, rbGroupFooter, rbColumnHeader, rbSubDetail, rbChild
};

class TQRCustomBand : public TQRPrintable {
    Q_OBJECT
public:
    TQRCustomBand(TComponent* Owner, TQRPrintable* Parent, TQRBandType Tipo)
        : TQRPrintable(Owner, Parent), BandType(Tipo)
    {
    }
    TQRBandType BandType;
    // Asked before the band prints: PrintBand false leaves it out.
    TEvent<TComponent*, bool&> BeforePrint;
    // The band starts a page of its own (unless the page has no detail yet).
    bool ForceNewPage = false;
};

class TQRBand : public TQRCustomBand {
    Q_OBJECT
public:
    TQRBand(TComponent* Owner, TQRPrintable* Parent, TQRBandType Tipo = TQRBandType::rbDetail)
        : TQRCustomBand(Owner, Parent, Tipo)
    {
    }
};

// The header of a group of records: it prints when the value of Expression
// changes, and FooterBand (a group footer band) when the group ends. Groups
// nest in the order the report holds them, the first the outermost.
class TQRGroup : public TQRCustomBand {
    Q_OBJECT
public:
    TQRGroup(TComponent* Owner, TQRPrintable* Parent) : TQRCustomBand(Owner, Parent, TQRBandType::rbGroupHeader) {}
    QString Expression;
    TQRCustomBand* FooterBand = nullptr;
};

// Prints right after its parent band.
class TQRChildBand : public TQRCustomBand {
    Q_OBJECT
public:
    TQRChildBand(TComponent* Owner, TQRPrintable* Parent) : TQRCustomBand(Owner, Parent, TQRBandType::rbChild) {}
    TQRCustomBand* ParentBand = nullptr;
};

// A detail band of a second data set, once per record of it.
class TQRSubDetail : public TQRCustomBand {
    Q_OBJECT
public:
    TQRSubDetail(TComponent* Owner, TQRPrintable* Parent) : TQRCustomBand(Owner, Parent, TQRBandType::rbSubDetail)
    {
    }
    QString DataSetName;
    // The data set itself; when null, the component of the report's owner named DataSetName.
    TDataSet* DataSet = nullptr;
};

// --- Texts ---
class TQRCustomLabel : public TQRPrintable {
    Q_OBJECT
public:
    using TQRPrintable::TQRPrintable;
    Qt::Alignment Alignment = Qt::AlignLeft;
    bool AutoSize = true;
    bool WordWrap = false;
    // The band grows to hold the whole text (wrapped at the element's width
    // with WordWrap, else line by line).
    bool AutoStretch = false;
    // The text about to print, which the handler may change.
    TEvent<TComponent*, QString&> OnPrint;
};

// A fixed text.
class TQRLabel : public TQRCustomLabel {
    Q_OBJECT
public:
    using TQRCustomLabel::TQRCustomLabel;
    QString Caption;
};

// The value of a field of a data set (named, so the model knows no data access).
class TQRDBText : public TQRCustomLabel {
    Q_OBJECT
public:
    using TQRCustomLabel::TQRCustomLabel;
    QString DataSetName;
    QString DataField;
};

struct TQRNodo;

// The value of an expression: numbers, 'texts', fields ("Campo" of the
// report's data set, "DataSet.Campo" of another), + - * /, comparisons,
// UPPER, LOWER, STR, IF and the totals SUM, COUNT, MAX, MIN, AVERAGE, which
// gather one value for every detail record printed.
class TQRExpr : public TQRCustomLabel {
    Q_OBJECT
public:
    TQRExpr(TComponent* Owner, TQRPrintable* Parent);
    ~TQRExpr() override;
    QString Expression;
    // FormatFloat's mask for a numeric result; empty: its shortest text.
    QString Mask;
    // The totals start again once the expression has printed.
    bool ResetAfterPrint = false;

    // The printed text; a malformed expression prints nothing.
    QString Value();
    // The totals take the current record.
    void Acumular();
    void Reset();
    bool TieneTotales();

    // The value of an expression in the place of Contexto (its report's data set).
    static QString Evaluar(TQRPrintable* Contexto, const QString& Expresion);

private:
    TQRNodo* Arbol();
    std::unique_ptr<TQRNodo> m_arbol;
    QString m_arbolDe; // the text m_arbol was made of
};

// Data of the report itself: date, time, page number...
enum class TQRSysDataType { qrsTime, qrsDate, qrsDateTime, qrsPageNumber, qrsReportTitle, qrsDetailCount,
                            qrsDetailNo };

class TQRSysData : public TQRCustomLabel {
    Q_OBJECT
public:
    using TQRCustomLabel::TQRCustomLabel;
    TQRSysDataType Data = TQRSysDataType::qrsDate;
    QString Text; // printed before the data
};

// Lines of text.
class TQRMemo : public TQRCustomLabel {
    Q_OBJECT
public:
    TQRMemo(TComponent* Owner, TQRPrintable* Parent) : TQRCustomLabel(Owner, Parent) { AutoSize = false; }
    TStringList Lines;
};

// --- Drawings ---
enum class TQRShapeType { qrsRectangle, qrsCircle, qrsVertLine, qrsHorLine, qrsTopAndBottom, qrsRightAndLeft };

class TQRShape : public TQRPrintable {
    Q_OBJECT
public:
    using TQRPrintable::TQRPrintable;
    TQRShapeType Shape = TQRShapeType::qrsRectangle;
    TQRPen Pen;
    TQRBrush Brush;
};

class TQRImage : public TQRPrintable {
    Q_OBJECT
public:
    using TQRPrintable::TQRPrintable;
    QImage Picture;
    bool Stretch = false; // the picture fills the element
    bool Center = false;
    bool AutoSize = false;
};

// --- The report ---
enum class TQRPrinterOrientation { poPortrait, poLandscape };

enum class TQRPaperSize { A4, A3, Custom };

// Margins and sheet in millimetres; A4 and A3 fix the sheet, Custom takes Width and Length.
struct TQRPage {
    TQRPrinterOrientation Orientation = TQRPrinterOrientation::poPortrait;
    double LeftMargin = 0, RightMargin = 0, TopMargin = 0, BottomMargin = 0;
    double Width = 210, Length = 297; // the sheet, portrait
    TQRPaperSize PaperSize = TQRPaperSize::A4;
};

// How the report goes to the printer (its orientation is the page's). An empty PrinterName: the one the
// program has chosen; FirstPage and LastPage 0: from the first, to the last.
struct TQRPrinterSettings {
    QString PrinterName;
    int Copies = 1;
    int FirstPage = 0, LastPage = 0;
    bool Duplex = false;
    bool Color = true;
    int OutputBin = 0; // the printer's paper source (QPrinter::PaperSource), 0: automatic
};

// The report: its bands are its children, in printing order.
class TQuickRep : public TQRPrintable {
    Q_OBJECT
public:
    explicit TQuickRep(TComponent* Owner) : TQRPrintable(Owner, nullptr) {}
    TQRPage Page;
    QString ReportTitle;

    // Rendering (QRGenerador.cpp). Element positions and sizes are screen
    // pixels (96 an inch) from the band's corner; a band's Height likewise.
    // The detail bands print once per record of DataSet from its first, once
    // when there is none, never when it is closed.
    TDataSet* DataSet = nullptr;
    TQRPrinterSettings PrinterSettings;
    // The page header on the first page, the page footer on the last.
    bool FirstPageHeader = true, LastPageFooter = true;
    // False: a data set without records gives no pages at all.
    bool PrintIfEmpty = true;
    // Before each generation: PrintReport false (or an exception, whose text
    // becomes the reason) makes nothing.
    TEvent<TComponent*, bool&> BeforePrint;
    // Asked between records: true stops the report after the current one.
    std::function<bool()> Cancelado;
    // After the report went to the printer or a file.
    TEvent<TComponent*> AfterPrint;
    // One job on the program's printer (PrinterSettings.PrinterName chosen
    // first when given); false with the reason in Error when it failed.
    bool Print(QString* Error = nullptr);
    // The pages as a PDF file; false with the reason in Error.
    bool ExportToPDF(const QString& Archivo, QString* Error = nullptr);
    // The texts the pages print, page by page, line by line (top to bottom),
    // each line's texts from left to right; nothing is painted.
    QList<QList<QStringList>> TextosPaginas();
    // Those texts as a file: Texto (Windows-1252, each text at its column),
    // CSV (Windows-1252, ";" between texts) or HTML (UTF-8, a table a page).
    enum class TQRFiltro { Texto, CSV, HTML };
    bool ExportToFilter(TQRFiltro Filtro, const QString& Archivo, QString* Error = nullptr);
    // The page being generated (from 1) and the pages generated last.
    int PageNumber() const { return m_pagina; }
    int PageCount() const { return m_paginas; }

    // The pages as pictures (screen pixels, the whole sheet), made one by
    // one: PaginaLista gets each page's number as soon as it is finished and
    // Progreso the share of records gone through (0 to 100), so a window can
    // show the first pages while the rest are still being made. False with
    // the reason in Error when nothing could be made.
    using TPaginas = QList<std::shared_ptr<QPicture>>;
    bool GenerarPaginas(TPaginas& Paginas, const std::function<void(int)>& PaginaLista,
                        const std::function<void(int)>& Progreso, QString* Error = nullptr);
    // The size of a page in screen pixels, as the orientation gives it.
    QSize TamanoPagina() const;
    // Pictures already made to the program's printer, the pages from
    // Primera to Ultima (0: to the last); false with the reason in Error.
    bool ImprimirPaginas(const TPaginas& Paginas, int Primera, int Ultima, QString* Error = nullptr);

    // Asks OnPreview to open a window on the report (it sets VentanaPrevia)
    // and returns once that window is hidden or gone, events running meanwhile.
    TEvent<TComponent*> OnPreview;
    QPointer<QWidget> VentanaPrevia;
    void Preview();

private:
    friend class TQRGenerador;
    // Runs Trabajo on the program's printer set up for this report (copies,
    // duplex, colour, tray, whole sheet, page); the printer is shared, so
    // what the report changed goes back after the job.
    bool EnImpresoraPreparada(const std::function<bool(QPrinter&)>& Trabajo);
    int m_pagina = 0, m_paginas = 0;
};
