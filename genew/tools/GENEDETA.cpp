/*
 * Shows a long text modally, as plain text in a read-only memo or as an HTML page in a text
 * browser, and lets the user print it. MostrarDetalle drives the work: Preparar sets caption,
 * font, size and view, then the modal loop runs, and an exception from either step ends in
 * GuardarEnArchivo. An HTML text travels through a file on disk that MostrarPagina writes before
 * the browser loads it. Preparar leaves one of the two views hidden, and pbImprimirClick reads
 * that state to decide what goes to the printer.
 */
#include "genew/tools/GENEDETA.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasOpciones.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "platform/os/Dialogos.h"
#include "platform/os/Impresoras.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TPanel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// ImprimirLineas splits the memo's text on a lone \n, so line breaks are brought to that form
// before they enter the memo.
QString ConSaltosQt(QString Texto)
{
    return SustituirSaltosLinea(Texto, QStringLiteral("\n"));
}

// The page as lines of text, for an installation whose policy rules out
// the page view.
QString PaginaComoTexto(const QString& Html)
{
    // The blank lines of the source are collapsed before the tags are replaced; done later, this
    // would also swallow the breaks that come from the tags themselves.
    QString texto = SustituirHastaEstable(CRLF + CRLF, CRLF, Html);
    texto = SustituirHastaEstable(QStringLiteral("<br><br>"), CRLF, texto);
    texto = SustituirHastaEstable(QStringLiteral("<hr>"), QString(125, u'-'), texto);
    return TfGENEINIC::HtmlToText(texto);
}

// A positive number, or nothing.
bool LeerMedida(const QString& Texto, int& Medida)
{
    // Medida is written just for a value above zero, so the caller loads its default first: "640"
    // stores 640, while "abc", "" and "-5" leave the default in place.
    bool ok = false;
    const int valor = Texto.trimmed().toInt(&ok);
    if (ok && valor > 0)
        Medida = valor;
    return ok;
}

} // namespace

TfGENEDETA::TfGENEDETA(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENEDETA"));
    setWindowFlags(Qt::Dialog);
    SetPosition(TPosition::poScreenCenter);

    Panel1 = new TPanel(this, this);
    Panel1->SetName(QStringLiteral("Panel1"));
    pbImprimir = new TButton(this, Panel1);
    pbImprimir->SetName(QStringLiteral("pbImprimir"));
    pbImprimir->SetCaption(QStringLiteral("Imprimir"));
    pbImprimir->setToolTip(QStringLiteral("Imprimir el texto"));
    connect(pbImprimir, &QPushButton::clicked, this, [this] { pbImprimirClick(); });
    auto* arriba = new QHBoxLayout(Panel1);
    arriba->setContentsMargins(2, 2, 2, 2);
    arriba->addWidget(pbImprimir);
    arriba->addStretch(1);

    MemoDetalle = new QPlainTextEdit(this);
    MemoDetalle->setObjectName(QStringLiteral("MemoDetalle"));
    MemoDetalle->setReadOnly(true);
    MemoDetalle->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoDetalle->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    WebBrowserDetalle = new QTextBrowser(this);
    WebBrowserDetalle->setObjectName(QStringLiteral("WebBrowserDetalle"));
    WebBrowserDetalle->hide();
    // Following a link changes the source without passing through MostrarPagina, so the text size
    // is adjusted from here too.
    connect(WebBrowserDetalle, &QTextBrowser::sourceChanged, this, [this] { AjustarZoom(); });

    Panel2 = new TPanel(this, this);
    Panel2->SetName(QStringLiteral("Panel2"));
    pbConforme = CrearBotonDialogo(this, Panel2, QStringLiteral("pbConforme"), QStringLiteral("&Conforme"), mrOk);
    pbConforme->SetDefault(true);
    // The layout keeps "&Conforme" centred whatever the window's width.
    auto* abajo = new QHBoxLayout(Panel2);
    abajo->setContentsMargins(2, 2, 2, 2);
    abajo->addStretch(1);
    abajo->addWidget(pbConforme);
    abajo->addStretch(1);

    auto* capas = new QVBoxLayout(this);
    capas->setContentsMargins(0, 0, 0, 0);
    capas->setSpacing(0);
    capas->addWidget(Panel1);
    // Both views share the stretch: a hidden widget takes no room in a Qt layout, so the one left
    // visible fills the space between the panels.
    capas->addWidget(MemoDetalle, 1);
    capas->addWidget(WebBrowserDetalle, 1);
    capas->addWidget(Panel2);

    PrintDialog1 = new TPrintDialog(this);
    PrintDialog1->SetName(QStringLiteral("PrintDialog1"));
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->SetName(QStringLiteral("SaveDialog1"));

    resize(480, 480);
    // The first one is the long-lived one.
    if (!fGENEDETA)
        fGENEDETA = this;
}

TfGENEDETA::~TfGENEDETA()
{
    // Another instance may hold the global, and destroying this one must not clear it.
    if (fGENEDETA == this)
        fGENEDETA = nullptr;
}

QString TfGENEDETA::ArchivoPaginaDetalle()
{
    // The name keeps the program's extension: "app.exe" gives "app.exe.html". As the path is the
    // same for each detail, a new page overwrites the one before.
    const QString carpeta = DirectorioTemporalWindows.isEmpty() ? GetDirectorioTemporal() : DirectorioTemporalWindows;
    return QDir(carpeta).filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName() +
                                  QStringLiteral(".html"));
}

void TfGENEDETA::MostrarDetalle(const QString& Texto, const QString& Titulo, const QString& Opciones)
{
    if (Texto.trimmed().isEmpty())
        return;
    // The try covers the preparation as well as the modal loop, so a page file that cannot be
    // written also ends in the offer to save the text.
    try {
        Preparar(Texto, Titulo, Opciones);
        ShowModal();
    } catch (...) {
        // An exception out of the modal loop can leave the window on screen, and it must be gone
        // before the question is asked.
        if (isVisible())
            hide();
        GuardarEnArchivo(Texto, Titulo);
    }
}

// The window is reused between calls, so font, size and view are set anew from their defaults and
// nothing from the previous Opciones remains.
void TfGENEDETA::Preparar(const QString& Texto, const QString& Titulo, const QString& Opciones)
{
    SetCaption(Titulo);

    QFont fuente = FuenteAplicacion.value_or(QApplication::font());
    const QString textoFuente = LeerValorTexto(QStringLiteral("Fuente"), Opciones);
    if (!textoFuente.isEmpty()) {
        // Either part may be missing: "Courier New,10" sets both, "Courier New" keeps the default
        // size and ",12" keeps the default family.
        const QString nombre = textoFuente.section(u',', 0, 0).trimmed();
        if (!nombre.isEmpty())
            fuente.setFamily(nombre);
        int puntos = 0;
        if (LeerMedida(textoFuente.section(u',', 1, 1), puntos))
            fuente.setPointSize(puntos);
    }
    MemoDetalle->setFont(fuente);
    pbConforme->setFocus();
    MemoDetalle->setPlainText(ConSaltosQt(Texto));

    int ancho = TfGENEINIC::ScaleValue(480);
    int alto = TfGENEINIC::ScaleValue(480);
    const QString formato = LeerValorTexto(QStringLiteral("Formato"), Opciones);
    if (!formato.isEmpty()) {
        // Given measures replace the scaled 480 as they are, without scaling: "800,600" gives 800
        // by 600, and "800" alone keeps the default height.
        LeerMedida(formato.section(u',', 0, 0), ancho);
        LeerMedida(formato.section(u',', 1, 1), alto);
    }
    resize(ancho, alto);

    const bool html = LeerValorTexto(QStringLiteral("Interprete"), Opciones).trimmed().compare(
                          QLatin1String("HTML"), Qt::CaseInsensitive) == 0;
    if (html && !PolicyRules.contains(QLatin1String("IgnoreTEdgeBrowser"))) {
        MostrarPagina(Texto);
        MemoDetalle->hide();
        WebBrowserDetalle->show();
        return;
    }
    // The policy rules out the page, so the raw HTML already put in the memo is replaced by its
    // text.
    if (html)
        MemoDetalle->setPlainText(ConSaltosQt(PaginaComoTexto(Texto)));
    WebBrowserDetalle->hide();
    MemoDetalle->show();
}

void TfGENEDETA::MostrarPagina(const QString& Html)
{
    const QString archivo = ArchivoPaginaDetalle();
    QFile pagina(archivo);
    const QByteArray bytes = Html.toUtf8();
    // A short write counts as a failure too, since half a page must not be shown. The exception
    // travels up to MostrarDetalle.
    if (!pagina.open(QIODevice::WriteOnly | QIODevice::Truncate) || pagina.write(bytes) != bytes.size())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(archivo, pagina.errorString()));
    // Closing flushes the buffered bytes; the browser opens the same file next and must find it
    // complete.
    pagina.close();
    const QUrl direccion = QUrl::fromLocalFile(archivo);
    // The same file again: the browser must read it anew.
    if (WebBrowserDetalle->source() == direccion)
        WebBrowserDetalle->reload();
    else
        WebBrowserDetalle->setSource(direccion);
    AjustarZoom();
}

// The page's text at the size of the menus, as the screen shows them.
void TfGENEDETA::AjustarZoom()
{
    // pointSizeF() is -1 for a font sized in pixels, which the test below rules out. The
    // comparison makes repeated calls harmless.
    const QFont menus = QApplication::font("QMenu");
    QFont fuente = WebBrowserDetalle->font();
    if (menus.pointSizeF() > 0 && fuente.pointSizeF() != menus.pointSizeF()) {
        fuente.setPointSizeF(menus.pointSizeF());
        WebBrowserDetalle->setFont(fuente);
    }
}

// Writes the text as MostrarDetalle received it, in UTF-8, so an HTML detail is saved as its
// source and not as the memo shows it.
void TfGENEDETA::GuardarEnArchivo(const QString& Texto, const QString& Titulo)
{
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("Esta información excede la capacidad de visualización. ¿Desea guardar esta "
                                       "información en un archivo? "),
                        QStringLiteral("NO"), respuesta);
    if (respuesta != QLatin1String("SI"))
        return;
    SaveDialog1->SetFileName(Titulo + QStringLiteral(".TXT"));
    if (!SaveDialog1->Execute())
        return;
    // What cannot be written is not worth another message here.
    QFile archivo(SaveDialog1->FileName());
    if (archivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        archivo.write(Texto.toUtf8());
}

void TfGENEDETA::pbImprimirClick()
{
    if (!PrintDialog1->Execute())
        return;
    try {
        // isHidden() tells which view Preparar chose, whatever the state of the window around it.
        if (!WebBrowserDetalle->isHidden())
            WebBrowserDetalle->print(&PrepararTrabajoImpresion(Caption()));
        else
            ImprimirLineas();
    } catch (...) {
        MensajeAviso(QStringLiteral("¡Error Imprimiendo el texto!"));
    }
}

void TfGENEDETA::ImprimirLineas()
{
    // The caption in capitals and an empty line go first: "Errores" over "a" and "b" prints as
    // ERRORES, a blank, a, b. Empty lines in the text are kept by the split.
    QStringList lineas{Caption().toUpper(), QString()};
    lineas += MemoDetalle->toPlainText().split(u'\n');
    if (!ImprimirLineasTexto(lineas, MemoDetalle->font(), Caption()))
        throw EInOutError(QStringLiteral("The printer cannot print the job"));
}

void TfGENEDETA::showEvent(QShowEvent* event)
{
    // Created before the frame at start: configured on its first showing.
    if (!m_configurado && fGENEINIC) {
        // Set before the call, so that a further show event or an exception during the
        // configuration does not start it again.
        m_configurado = true;
        fGENEINIC->ConfigurarForm(this);
    }
    TfGENEINIC::SetInternacionalizacion(this, QString());
    TForm::showEvent(event);
    pbConforme->setFocus();
}

void TfGENEDETA::keyPressEvent(QKeyEvent* event)
{
    // Shift+Escape closes as well; with Ctrl or Alt held the key goes on to the base class.
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        event->accept();
        close();
        return;
    }
    TForm::keyPressEvent(event);
}
