/*
 * Runs a chat window that sends questions to a language model and shows the answers as an HTML
 * page in an embedded browser. StartConversation prepares the service client and its files, and
 * has to succeed before a question can be sent. pbEnviarClick packs a question into a shared
 * request, ExecuteRequest works through it on a worker thread, and CompleteRequest takes the
 * result back on the form's thread. For general questions the model first writes a SQL statement,
 * which runs on the form's thread, and its rows go back to the model to be worded. The
 * conversation is kept as Markdown and drawn again after each answer or deletion, while
 * ConsultarIA is the entry point that opens the window as a modal dialog or as a window of its
 * own.
 */
#include "genew/ai/GENECIAG.h"

#include "genew/ai/GENECIAG_Pagina.h"
#include "genew/ai/OpenAIClient.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasOpciones.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "platform/component/TApplication.h"
#include "platform/os/CarpetaTemporal.h"
#include "platform/rtl/ExceptionText.h"
#include "platform/ui/TEdgeBrowser.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TQuorixApplication.h"
#include "platform/ui/TScreen.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TStatusBar.h"

#include <QCloseEvent>
#include <atomic>
#include <QDateTime>
#include <QDir>
#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString kOrigenGeneral = QStringLiteral("Origen:General");
const QString kOrigenGrid = QStringLiteral("Origen:TKVODBGrid");
const QString kOrigenPreview = QStringLiteral("Origen:TfGENEPREV");
const QString kOrigenSQL = QStringLiteral("Origen:GetTransactSQL");
// This text contains kOrigenSQL, so a contains() test for kOrigenSQL is true for both. Code that
// has to tell them apart must test this one first.
const QString kOrigenSQLTotal = QStringLiteral("Origen:GetTransactSQL(FullAccess)");
const QString kOrigenDataSets = QStringLiteral("Origen:DataSets");
// FormShow puts this exact list in AttachedFile, and StartConversation compares against it to
// decide whether the shared vector store can be used. The names are separated by semicolons.
const QString kArchivosNucleo = QStringLiteral("Database.txt;Forgkeys.txt;DBFuncs.txt");
const QString kErrorExtraccion = QStringLiteral("Se ha producido un error al extraer los datos: ");
// The domain of the host names the web views serve page folders under: ".invalid"
// names never resolve, so nothing on the network can answer for it.
const QString kDominioPaginas = QStringLiteral("quorix.invalid");
const QString kCarpetaPaginas = QStringLiteral("QuorixERPWebView2");
// The opening of a question's heading element, up to its id.
const QString kInicioPregunta = QStringLiteral("<div class=\"ai-question\" data-question-id=\"");
// The most HTML the web engine shows from a string (it goes as a base64 data address).
constexpr qsizetype kMaximoPaginaTexto = 2 * 1024 * 1024;
// What the web view's failure to start reports when the engine gives no code of its own.
constexpr quint32 kCodigoFalloVista = 0x80004005;

// Installs the page's script object once per page.
const QString kScriptPagina = QStringLiteral(R"JS((function () {
if (window.QuorixERPGeneciagScripts) return;
var enviar = function (m) {
    if (window.chrome && window.chrome.webview && window.chrome.webview.postMessage) window.chrome.webview.postMessage(m);
};
window.addEventListener('beforeprint', function () { enviar({ type: 'print-start' }); });
window.addEventListener('afterprint', function () { enviar({ type: 'print-end' }); });
var OFFSET = 24;
var preguntas = function () { return Array.prototype.slice.call(document.querySelectorAll('.ai-question')); };
var arriba = function (el) { return el.getBoundingClientRect().top + window.pageYOffset; };
var ir = function (el, instantaneo) {
    window.scrollTo({ top: Math.max(0, arriba(el) - OFFSET), behavior: instantaneo ? 'instant' : 'smooth' });
};
var alternar = function (boton, el, panel, textoVer, textoOcultar) {
    var ver = panel.style.display === 'none';
    panel.style.display = ver ? 'block' : 'none';
    if (el !== panel) el.style.display = ver ? 'block' : 'none';
    boton.textContent = ver ? textoOcultar : textoVer;
};
var objetivo = function (boton) {
    if (!boton || !boton.getAttribute) return null;
    var id = boton.getAttribute('data-target');
    return id ? document.getElementById(id) : null;
};
window.QuorixERPGeneciagScripts = {
    print: function () { window.print(); },
    navigateToQuestion: function (nav) {
        var q = preguntas(), i, t = null;
        if (!q.length) return;
        var marca = window.pageYOffset + OFFSET + 1;
        if (nav === 'first') t = q[0];
        else if (nav === 'last') t = q[q.length - 1];
        else if (nav === 'next') {
            for (i = 0; i < q.length && !t; i++) if (arriba(q[i]) > marca + 2) t = q[i];
            if (!t) t = q[q.length - 1];
        } else {
            for (i = q.length - 1; i >= 0 && !t; i--) if (arriba(q[i]) < marca - 2) t = q[i];
            if (!t) t = q[0];
        }
        ir(t, false);
    },
    toggleSql: function (boton) {
        var el = objetivo(boton);
        if (!el || !el.parentElement) return;
        alternar(boton, el, el.parentElement, 'Mostrar SQL', 'Ocultar SQL');
    },
    toggleTokenUsage: function (boton) {
        var el = objetivo(boton);
        if (!el) return;
        alternar(boton, el, el, 'Mostrar Info', 'Ocultar Info');
    },
    deleteQuestion: function (boton) {
        if (!boton || !boton.closest) return;
        var q = boton.closest('.ai-question'), todas = preguntas();
        if (!q || todas[todas.length - 1] !== q) return;
        var id = q.getAttribute('data-question-id');
        if (!id) return;
        var bloque = q.closest('h1, h2, h3, h4, h5, h6') || q;
        var fin = document.getElementById('final-documento');
        var sig = bloque.nextElementSibling;
        while (sig && !(fin && (sig === fin || sig.contains(fin)))
               && !(sig.classList.contains('ai-question') || sig.querySelector('.ai-question'))) {
            var siguiente = sig.nextElementSibling;
            sig.remove();
            sig = siguiente;
        }
        bloque.remove();
        enviar({ type: 'delete-question', questionId: id });
    },
    scrollToLastQuestion: function (instantaneo) {
        var q = preguntas();
        if (q.length) { ir(q[q.length - 1], instantaneo); return; }
        var alto = Math.max(document.body ? document.body.scrollHeight : 0, document.documentElement.scrollHeight);
        window.scrollTo({ top: alto, behavior: instantaneo ? 'instant' : 'smooth' });
    }
};
})();
)JS");

TSpeedButton* Boton(TfGENECIAG* form, QWidget* padre, const QString& nombre, const QString& pista)
{
    auto* b = new TSpeedButton(form, padre);
    b->SetName(nombre);
    b->setToolTip(pista);
    return b;
}

// Exceptions must not travel through Qt's signal delivery, so each click handler runs inside a
// catch that passes them to the application's handler. Using form as the context object drops the
// connection when the form is destroyed.
template <typename F>
void Conectar(TfGENECIAG* form, TSpeedButton* boton, F accion)
{
    QObject::connect(boton, &QToolButton::clicked, form, [form, boton, accion] {
        try {
            (form->*accion)(boton);
        } catch (...) {
            ApplicationHandleException(form);
        }
    });
}

} // namespace

// Finds the file whatever the case of its name on disk, so "askaiprompt.md" answers for
// "AskAIPrompt.md" on a case-sensitive file system. With no match it returns the path under the
// name asked for, and the failure shows up when that path is opened.
QString RutaArchivoIA(const QString& Nombre)
{
    const QDir carpeta(PathBaseDatosGeneral.isEmpty() ? QDir::currentPath() : PathBaseDatosGeneral);
    const QStringList presentes = carpeta.entryList(QDir::Files | QDir::Hidden);
    for (const QString& presente : presentes)
        if (presente.compare(Nombre, Qt::CaseInsensitive) == 0)
            return carpeta.filePath(presente);
    return carpeta.filePath(Nombre);
}

// Builds the widgets in code and wires them, but starts no conversation. ConsultarIA sets
// AttachedFile and Params after construction, so whatever depends on them waits for FormShow.
TfGENECIAG::TfGENECIAG(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENECIAG"));
    SetCaption(QStringLiteral("Consultar a la IA"));
    SetPosition(TPosition::poMainFormCenter);
    resize(583, 560);
    QFont letra(QStringLiteral("Segoe UI"));
    setFont(letra);

    PanelControl = new TPanel(this, this);
    PanelControl->SetName(QStringLiteral("PanelControl"));
    pbMenu = Boton(this, PanelControl, QStringLiteral("pbMenu"), QStringLiteral("Menú de Opciones"));
    pbMaximizar = Boton(this, PanelControl, QStringLiteral("pbMaximizar"),
                        QStringLiteral("Ajustar el área visible a la pantalla"));
    pbNuevo = Boton(this, PanelControl, QStringLiteral("pbNuevo"), QStringLiteral("Iniciar una nueva conversación"));
    pbPrimero = Boton(this, PanelControl, QStringLiteral("pbPrimero"), QStringLiteral("Ir a la primera pregunta"));
    pbAnterior = Boton(this, PanelControl, QStringLiteral("pbAnterior"), QStringLiteral("Ir a la pregunta anterior"));
    pbSiguiente =
        Boton(this, PanelControl, QStringLiteral("pbSiguiente"), QStringLiteral("Ir a la pregunta siguiente"));
    pbUltimo = Boton(this, PanelControl, QStringLiteral("pbUltimo"), QStringLiteral("Ir a la ultima pregunta"));
    pbSalir = Boton(this, PanelControl, QStringLiteral("pbSalir"), QString());
    pbSalir->SetCaption(QStringLiteral("&Salir"));
    auto* barra = new QHBoxLayout(PanelControl);
    barra->setContentsMargins(2, 2, 2, 2);
    for (TSpeedButton* b : {pbMenu, pbMaximizar, pbNuevo, pbPrimero, pbAnterior, pbSiguiente, pbUltimo})
        barra->addWidget(b);
    barra->addStretch(1);
    // Kept out of the layout: it sits on the right edge, whatever the bar's
    // width, and FormResize places it.
    OnResize = [this](TComponent* Sender) { FormResize(Sender); };
    PanelControl->installEventFilter(this);

    PageControl1 = new TPageControl(this, this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PagConversacion = new TTabSheet(this, PageControl1);
    PagConversacion->SetName(QStringLiteral("PagConversacion"));
    PagConversacion->SetCaption(QStringLiteral("Conversación"));
    PagInformacion = new TTabSheet(this, PageControl1);
    PagInformacion->SetName(QStringLiteral("PagInformacion"));
    PagInformacion->SetCaption(QStringLiteral("Información"));

    PanelPregunta = new TPanel(this, PagConversacion);
    PanelPregunta->SetName(QStringLiteral("PanelPregunta"));
    Panel4 = new TPanel(this, PanelPregunta);
    Panel4->SetName(QStringLiteral("Panel4"));
    Panel4->setFixedHeight(50);
    LabelNumeroAlbaran = new TLabel(this, Panel4);
    LabelNumeroAlbaran->SetName(QStringLiteral("LabelNumeroAlbaran"));
    LabelNumeroAlbaran->SetCaption(QStringLiteral("Pregunta a la IA"));
    edPrompt = new QPlainTextEdit(Panel4);
    edPrompt->setObjectName(QStringLiteral("edPrompt"));
    edPrompt->installEventFilter(this);
    pbMicro = Boton(this, Panel4, QStringLiteral("pbMicro"), QStringLiteral("Dictar texto en la pregunta"));
    // A checkable button flips by itself on each click; pbMicroClick then sets it to the real
    // state of the dictation.
    pbMicro->setCheckable(true);
    pbEnviar = Boton(this, Panel4, QStringLiteral("pbEnviar"), QStringLiteral("Enviar la pregunta a la IA"));
    auto* fila = new QHBoxLayout(Panel4);
    fila->addWidget(LabelNumeroAlbaran);
    fila->addWidget(edPrompt, 1);
    fila->addWidget(pbMicro);
    fila->addWidget(pbEnviar);
    EdgeBrowser = new TEdgeBrowser(this, PanelPregunta);
    EdgeBrowser->SetName(QStringLiteral("EdgeBrowser"));
    auto* pregunta = new QVBoxLayout(PanelPregunta);
    pregunta->setContentsMargins(0, 0, 0, 0);
    pregunta->addWidget(Panel4);
    pregunta->addWidget(EdgeBrowser, 1);
    auto* conversacion = new QVBoxLayout(PagConversacion);
    conversacion->setContentsMargins(0, 0, 0, 0);
    conversacion->addWidget(PanelPregunta);

    EdgeBrowserInformacion = new TEdgeBrowser(this, PagInformacion);
    EdgeBrowserInformacion->SetName(QStringLiteral("EdgeBrowserInformacion"));
    auto* informacion = new QVBoxLayout(PagInformacion);
    informacion->setContentsMargins(0, 0, 0, 0);
    informacion->addWidget(EdgeBrowserInformacion);

    StatusBar1 = new TStatusBar(this, this);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));
    StatusBar1->SetSimplePanel(true);

    auto* capas = new QVBoxLayout(this);
    capas->setContentsMargins(0, 0, 0, 0);
    capas->setSpacing(0);
    capas->addWidget(PanelControl);
    capas->addWidget(PageControl1, 1);
    capas->addWidget(StatusBar1);

    Conectar(this, pbEnviar, &TfGENECIAG::pbEnviarClick);
    Conectar(this, pbNuevo, &TfGENECIAG::pbNuevoClick);
    Conectar(this, pbMaximizar, &TfGENECIAG::pbMaximizarClick);
    Conectar(this, pbMicro, &TfGENECIAG::pbMicroClick);
    Conectar(this, pbSalir, &TfGENECIAG::pbSalirClick);
    Conectar(this, pbPrimero, &TfGENECIAG::pbPrimeroClick);
    Conectar(this, pbAnterior, &TfGENECIAG::pbAnteriorClick);
    Conectar(this, pbSiguiente, &TfGENECIAG::pbSiguienteClick);
    Conectar(this, pbUltimo, &TfGENECIAG::pbUltimoClick);
    connect(EdgeBrowser, &TEdgeBrowser::NavigationCompleted, this, [this](bool ok) {
        try {
            EdgeBrowserNavigationCompleted(ok, 0);
        } catch (...) {
            ApplicationHandleException(this);
        }
    });
    // Both views report to the same handler, so printing from either page holds the window open.
    for (TEdgeBrowser* web : {EdgeBrowser, EdgeBrowserInformacion})
        connect(web, &TEdgeBrowser::WebMessageReceived, this, [this](const QString& json) {
            try {
                EdgeBrowserWebMessageReceived(json);
            } catch (...) {
                ApplicationHandleException(this);
            }
        });

    // The default for windows opened through LlamarPrograma, where ConsultarIA does not set
    // Params.
    Params = kOrigenGeneral;
    OnShow = [this](TComponent* Sender) {
        try {
            FormShow(Sender);
        } catch (...) {
            ApplicationHandleException(this);
        }
    };
    FormCreate(this);
}

TfGENECIAG::~TfGENECIAG()
{
    // An empty QDir path means the current directory, so without this test a form that got no
    // private folder would delete the program's working directory.
    if (!FSecureHostFolder.isEmpty())
        QDir(FSecureHostFolder).removeRecursively();
}

void TfGENECIAG::FormCreate(TComponent*)
{
    // The key stays in these fields: never shown, logged nor put in a page.
    const QString cfg = ModuloDatos ? ModuloDatos->ParamGeneral(QStringLiteral("CfgIAG")) : QString();
    APIKey = LeerValorTexto(QStringLiteral("ChatGPTAPIKey"), cfg);
    LangModel = LeerValorTexto(QStringLiteral("LangModel"), cfg);
    // Each form its own host and folder: two conversations open at once, in
    // this program or another of the same user, must not show each other's page.
    static std::atomic<int> formas{0};
    // The first form of a process gets the host "geneciag-1.quorix.invalid" and a folder ending in
    // "<pid>-1". The counter separates forms within one process and the process id separates
    // programs.
    const int numero = ++formas;
    FSecureHostName = QStringLiteral("geneciag-%1.%2").arg(numero).arg(kDominioPaginas);
    // Without a private folder the pages go as strings.
    try {
        FSecureHostFolder = CrearCarpetaTemporalPrivada() + kCarpetaPaginas
                            + QStringLiteral("/%1-%2").arg(QCoreApplication::applicationPid()).arg(numero);
    } catch (const std::exception&) {
        // The empty name is the signal used later: MapVirtualHost then refuses, RenderConversation
        // falls back to strings, and the destructor has nothing to remove.
        FSecureHostFolder.clear();
    }
    FWebViewReady = FTokenWebViewReady = FSecureHostReady = FTokenSecureHostReady = false;
}

// Sets size, caption and attachments from Params, then starts the conversation and finally the
// browser view. If StartConversation throws, the OnShow handler reports it and the view is not set
// up in this pass.
void TfGENECIAG::FormShow(TComponent*)
{
    if (fGENEINIC) {
        fGENEINIC->ConfigurarForm(this);
        TfGENEINIC::SetInternacionalizacion(this, IdiomaAplicacion);
        if (Params == kOrigenGeneral
            && (ModalidadInterfazOperativa == QLatin1String("Lateral")
                || ModalidadInterfazOperativa == QLatin1String("Clasica")))
            fGENEINIC->SetFormDimensionStd(this, QStringLiteral("RightSide"));
    }
    // A main window reduced to its bar gives no place to centre on: the screen does.
    auto* principal = dynamic_cast<QWidget*>(Application()->MainForm());
    if (principal && principal->height() <= 50 && Params != kOrigenGeneral)
        if (const QScreen* pantalla = principal->screen()) {
            // frameGeometry includes the title bar and borders, so the window is centred as the
            // user sees it, and within the area left free by the taskbar.
            QRect marco = frameGeometry();
            marco.moveCenter(pantalla->availableGeometry().center());
            move(marco.topLeft());
        }
    if (Params.contains(kOrigenGrid)) {
        SetCaption(QStringLiteral("Preguntar a la IA acerca de esta consulta"));
        if (principal)
            resize(width(), principal->height() * 3 / 4);
    } else if (Params.contains(kOrigenPreview)) {
        SetCaption(QStringLiteral("Preguntar a la IA acerca de este informe"));
    } else if (Params.contains(kOrigenSQL)) {
        SetCaption(QStringLiteral("Preguntar a la IA para crear una consulta Transact SQL"));
        // In this mode the generated SQL goes back to the caller and the window closes on the
        // first good answer. There is no conversation to move through, so those buttons and the
        // information tab are turned off.
        resize(width(), 230);
        for (TSpeedButton* b : {pbNuevo, pbMenu, pbPrimero, pbAnterior, pbSiguiente, pbUltimo, pbMaximizar})
            b->setEnabled(false);
        PagInformacion->SetTabVisible(false);
    }
    // Replaces whatever attachment the caller gave: questions that end in SQL need the description
    // of the database.
    if (Params.contains(kOrigenGeneral) || Params.contains(kOrigenSQL))
        AttachedFile = kArchivosNucleo;
    PageControl1->SetActivePage(PagConversacion);
    StartConversation();
    // The control may have made its view when it was shown: the form still
    // sets it up once.
    if (!FWebViewReady) {
        // The view may fail to start with or without a reason. The reason goes to the log, while
        // the code passed below becomes the exception the user sees.
        QString motivo;
        const bool creada = EdgeBrowser->CreateWebView(&motivo);
        if (!creada && !motivo.isEmpty())
            qWarning("%s", qPrintable(motivo));
        EdgeBrowserCreateWebViewCompleted(creada, creada ? 0 : kCodigoFalloVista);
    }
}

// Places the exit button against the right edge and shrinks it to a square without a caption when
// it would cover the last navigation button. Unscaled, in a bar 583 wide with a margin of 2, the
// full button would start at 491; if pbUltimo ends at 500, the square form is used.
void TfGENECIAG::FormResize(TComponent*)
{
    const QMargins margen = PanelControl->layout()->contentsMargins();
    const int alto = pbUltimo->height();
    const int ancho = TfGENEINIC::ScaleValue(90);
    const int derecha = PanelControl->width() - margen.right();
    if (derecha - ancho < pbUltimo->x() + pbUltimo->width()) {
        pbSalir->SetCaption(QString());
        pbSalir->setGeometry(derecha - alto, pbUltimo->y(), alto, alto);
    } else {
        pbSalir->SetCaption(QStringLiteral("&Salir"));
        pbSalir->setGeometry(derecha - ancho, pbUltimo->y(), ancho, alto);
    }
}

// keyPressEvent calls this for Escape, while Enter typed in the prompt is taken earlier by
// eventFilter. close() still goes through closeEvent, which may refuse.
void TfGENECIAG::FormKeyDown(TComponent*, int& Key, TShiftState Shift)
{
    if (Key == Qt::Key_Escape) {
        Key = 0;
        close();
    } else if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && edPrompt->hasFocus()
               && !(Shift & Qt::ShiftModifier)) {
        Key = 0;
        pbEnviarClick(pbEnviar);
    }
}

bool TfGENECIAG::eventFilter(QObject* watched, QEvent* event)
{
    // The bar is laid out after the form's own resize: place the exit button then too.
    if (watched == PanelControl && event->type() == QEvent::Resize)
        FormResize(this);
    // The form sees Escape and Enter before the memo: Enter sends, never breaks a line.
    if (watched == edPrompt && event->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        const int key = tecla->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Nothing may be thrown out of an event filter into Qt, so errors from sending are
            // reported here.
            try {
                if (key == Qt::Key_Escape)
                    close();
                else
                    pbEnviarClick(pbEnviar);
            } catch (...) {
                ApplicationHandleException(this);
            }
            // The key is swallowed even when the send failed or was refused; otherwise the editor
            // would add a line break to the question.
            return true;
        }
    }
    return TForm::eventFilter(watched, event);
}

void TfGENECIAG::keyPressEvent(QKeyEvent* event)
{
    // A local copy, because FormKeyDown takes the key by reference and may change it.
    int key = event->key();
    if (key == Qt::Key_Escape) {
        FormKeyDown(this, key, ShiftStateOf(event));
        return;
    }
    TForm::keyPressEvent(event);
}

void TfGENECIAG::closeEvent(QCloseEvent* event)
{
    // The worker thread uses this form and its FOpenAI, and its blocking call needs the form's
    // event loop. Closing during a request could destroy the form under it.
    if (FRequestInProgress) {
        SetStatus(QStringLiteral("Espere a que termine la consulta en curso."));
        event->ignore();
        return;
    }
    // The flag follows the print-start and print-end messages of the page script, so the page
    // stays alive until the browser has finished with it.
    if (FPrintInProgress) {
        SetStatus(QStringLiteral("Espere a que termine o cancele la impresión en curso."));
        event->ignore();
        return;
    }
    TForm::closeEvent(event);
}

void TfGENECIAG::SetStatus(const QString& Text) { StatusBar1->SetSimpleText(Text); }

void TfGENECIAG::PostStatus(const QString& Text)
{
    // Lets the worker set the status without touching widgets from its own thread. Queued calls to
    // one object run in the order posted, so these texts appear before CompleteRequest clears the
    // bar.
    QMetaObject::invokeMethod(this, [this, Text] { SetStatus(Text); }, Qt::QueuedConnection);
}

// Locks the controls that could disturb a running request: pbNuevo, for one, would replace the
// FOpenAI the worker is using.
void TfGENECIAG::SetRequestInProgress(bool Busy)
{
    FRequestInProgress = Busy;
    for (QWidget* w : std::initializer_list<QWidget*>{pbEnviar, pbNuevo, pbMicro, pbMenu, edPrompt})
        w->setEnabled(!Busy);
    // For SQL requests the tab stays hidden after the work ends as well, as FormShow left it.
    PagInformacion->SetTabVisible(!Busy && !Params.contains(kOrigenSQL));
    if (Busy) {
        setCursor(Qt::WaitCursor);
    } else {
        unsetCursor();
        // Has to follow the loop above, since a disabled widget does not take the focus.
        edPrompt->setFocus();
    }
}

// Opens a row for the question with its counts still to come, and returns its index so that
// CompleteRequest can fill them in. The list is only appended to, and StartConversation leaves it
// alone, so an index stays valid while a request runs.
int TfGENECIAG::AddTokenUsage(const QString& Prompt)
{
    TTokenUsage fila;
    fila.ConversationId = FTokenConversationId;
    fila.Prompt = Prompt;
    FTokenUsage.append(fila);
    return static_cast<int>(FTokenUsage.size()) - 1;
}

// Names the result "@1", "@2" and so on within the conversation. The user can type that name in a
// later question, and pbEnviarClick then sends the stored rows along. Runs on the form's thread,
// as the list has no lock.
QString TfGENECIAG::StoreDataSet(const QString& Description, const QString& Result)
{
    ++FNextDataSetId;
    TStoredDataSet ds;
    ds.Id = QStringLiteral("@") + QString::number(FNextDataSetId);
    ds.Description = Description.trimmed();
    ds.DataSetText = Result;
    FStoredDataSets.append(ds);
    return ds.Id;
}

// Starts again at the service: new client, no previous response, questions and data sets numbered
// from 1. The visible text in TheConversation is not touched; pbNuevoClick clears it first.
void TfGENECIAG::StartConversation()
{
    ++FTokenConversationId;
    FLastResponseId.clear();
    FNextQuestionId = 0;
    FNextDataSetId = 0;
    FStoredDataSets.clear();

    FOpenAI.reset();
    FOpenAI = std::make_unique<TOpenAIClient>(APIKey, LangModel);
    FOpenAI->LoadInstructions(RutaArchivoIA(QStringLiteral("AskAIPrompt.md")));
    // While the template is empty RenderConversation draws nothing.
    FHTMLTemplate = LoadHtmlTemplate(RutaArchivoIA(QStringLiteral("IAHTMLTemplate.html")));

    TCursorEspera espera;
    try {
        FOpenAI->ClearConversationFiles();
        const QString adjuntos = AttachedFile.trimmed();
        if (!adjuntos.isEmpty()) {
            const QStringList nombres = adjuntos.split(u';');
            QString almacen, clave;
            QStringList ids;
            QStringList nucleo;
            // Filled only for the standard list, which lives in the general database folder. An
            // empty nucleo therefore means that the attachment came from the caller and its path
            // is used as given.
            if (adjuntos.compare(kArchivosNucleo, Qt::CaseInsensitive) == 0)
                for (const QString& n : nombres)
                    nucleo << RutaArchivoIA(n.trimmed());
            // When the service already has a store for these files, its ids are handed to the new
            // client and no file is uploaded.
            if (!nucleo.isEmpty() && TOpenAIClient::TryGetCoreVectorStore(APIKey, nucleo, almacen, ids, clave)) {
                FOpenAI->SeedCoreVectorStore(clave, almacen, ids);
            } else {
                for (const QString& n : nombres) {
                    QString nombre = n.trimmed();
                    if (nombre.isEmpty())
                        continue;
                    if (!nucleo.isEmpty())
                        nombre = RutaArchivoIA(nombre);
                    const QString id = FOpenAI->UploadFileCached(APIKey, nombre);
                    // Files the retrieval tool can index go to the conversation's search files;
                    // the others are attached directly to the input.
                    if (FOpenAI->IsSupportedForRetrieval(nombre))
                        FOpenAI->AddConversationFile(id);
                    else
                        FOpenAI->AddDirectInputFile(id);
                }
            }
        }
    } catch (...) {
        // Leaves no half-prepared client behind: with FOpenAI null, pbEnviarClick raises an error
        // instead of asking without the files.
        FOpenAI.reset();
        throw;
    }
}

// Gathers on the form's thread what the worker will need, so the worker does not read the widgets.
// The prompt is left in place until the answer arrives, and so survives an error.
void TfGENECIAG::pbEnviarClick(TComponent*)
{
    const QString texto = edPrompt->toPlainText();
    if (texto.isEmpty())
        return;
    if (!FOpenAI)
        throw Exception(QStringLiteral("La conversación no ha sido iniciada."));
    // One request at a time, because the worker shares FOpenAI with the form and each question
    // continues from the previous response.
    if (FRequestInProgress)
        return;

    // Shared by the thread's lambda and by the queued call to CompleteRequest, so it lives until
    // the last of them is done.
    auto req = std::make_shared<TAIRequest>();
    req->Question = texto;
    req->TypedPrompt = texto;
    const int n = ++FNextQuestionId;
    // After "### " the text must match kInicioPregunta exactly, because DeleteQuestion finds the
    // question by it. The first question gets the id "question-1".
    req->QuestionMarkdown = QStringLiteral("### <div class=\"ai-question\" data-question-id=\"question-%1\">").arg(n)
                            + req->TypedPrompt + QStringLiteral("</div>");
    req->Origin = Params;
    static const QRegularExpression referencia(QStringLiteral("@\\d+"));
    // An "@" followed by digits anywhere in the text, as in "compara @1 con @2", turns this into a
    // question about stored data and replaces the origin taken from Params.
    if (referencia.match(req->Question).hasMatch())
        req->Origin = kOrigenDataSets;
    // Requests for SQL get no usage row; CompleteRequest checks the index range before writing the
    // counts.
    if (!req->Origin.contains(kOrigenSQL))
        req->TokenIndex = AddTokenUsage(req->TypedPrompt);
    // The worker gets its own copy. FLastResponseId changes only when the request ends without an
    // error, so a failed question does not break the chain.
    req->ResponseId = FLastResponseId;
    if (req->Origin.contains(kOrigenDataSets)) {
        QString conjuntos = GetReferencedDataSets(req->TypedPrompt, FStoredDataSets);
        // The question is still sent when none of the ids is known, with this sentence in place of
        // the data, so the model can tell the user.
        if (conjuntos.isEmpty())
            conjuntos = QStringLiteral("No se han encontrado datasets para los identificadores indicados.");
        req->Question = QStringLiteral("En base a los conjuntos de datos que te proporciono a continuación, "
                                       "responde a esta pregunta: ")
                        + req->Question + QStringLiteral(". Estos son los conjuntos de datos: ") + conjuntos;
    }
    SetStatus(req->Origin.contains(kOrigenSQL) || req->Origin.contains(kOrigenGeneral)
                  ? QStringLiteral("Construyendo expresión Transact-SQL...")
                  : QStringLiteral("Pensando..."));
    SetRequestInProgress(true);
    QThread* hilo = QThread::create([this, req] { ExecuteRequest(req); });
    // Connected before the start, so that even a thread that ends at once is deleted.
    connect(hilo, &QThread::finished, hilo, &QObject::deleteLater);
    hilo->start();
}

QString TfGENECIAG::RunGeneratedSql(const QString& Sql)
{
    // Only a single statement that reads may run: the service's text is
    // outside input. The words are checked here; the engine then refuses
    // (or, on the server, undoes) whatever would still write.
    const QString motivo = MotivoSentenciaNoLectura(Sql);
    // Refusals come back as ordinary text. ExecuteRequest recognises them by the leading "Error",
    // so these messages have to keep that beginning.
    if (!motivo.isEmpty())
        return QStringLiteral("Error. No es posible ejecutar la sentencia SQL. Motivo: ") + motivo;
    // The query function is a hook that may be unset, so it is tested before the call.
    if (!EjecutarSentenciaSQLModuloDatos)
        return QStringLiteral("Error. No hay base de datos abierta.");
    return EjecutarSentenciaSQLModuloDatos(Sql, QString(),
                                           QStringLiteral("Query,FieldNamesON,Silenciosa,SoloLectura"));
}

// Runs on the worker thread and reaches the form through queued or blocking calls. Questions on
// stored data and on a grid or report take one call to the model, a request for SQL returns the
// statement itself, and a general question takes two calls with the query between them. Exceptions
// are turned into ErrorText, so that CompleteRequest is still queued; without it the form would
// stay locked and refuse to close.
void TfGENECIAG::ExecuteRequest(std::shared_ptr<TAIRequest> Request)
{
    TAIRequest& r = *Request;
    // The client reports the tokens of its last call, so this has to follow each AskAI. Two calls
    // of 900 and 1500 input tokens add up to 2400 for the question.
    auto sumar = [&r, this] {
        r.InputTokens += FOpenAI->LastInputTokens();
        r.OutputTokens += FOpenAI->LastOutputTokens();
    };
    try {
        if (r.Origin.contains(kOrigenDataSets)) {
            r.AnswerText = FOpenAI->AskAI(r.Question, r.ResponseId, QString());
            sumar();
        } else if (r.Origin.contains(kOrigenSQL) || r.Origin.contains(kOrigenGeneral)) {
            PostStatus(QStringLiteral("Construyendo sentencia Transact-SQL..."));
            QString opciones = r.Origin.contains(kOrigenSQLTotal) ? QStringLiteral("GetTransactSQL(FullAccess)")
                                                                 : QStringLiteral("GetTransactSQL");
            opciones += QStringLiteral(",VersionSQLServer=") + VersionSQLServer;
            r.GeneratedSql = FOpenAI->AskAI(r.Question, r.ResponseId, opciones);
            sumar();
            // Turns the line breaks into spaces so that the statement is a single line.
            r.GeneratedSql = StripInsTags(NormalizeLineBreaks(r.GeneratedSql).replace(CRLF, QStringLiteral(" ")));
            // A reply starting with "Error:" is the model declining to write a statement; it is
            // shown as the answer and not run.
            if (r.GeneratedSql.startsWith(QLatin1String("Error:"))) {
                r.AnswerText = r.GeneratedSql;
            } else if (!r.GeneratedSql.isEmpty()) {
                if (r.Origin.contains(kOrigenGeneral)) {
                    // The query and the data set list belong to the form's thread, so the worker
                    // waits here while that thread does the work. The wait makes it valid to
                    // capture r by reference. Calling this from the form's thread itself would
                    // deadlock.
                    QMetaObject::invokeMethod(
                        this,
                        [this, &r] {
                            SetStatus(QStringLiteral("Extrayendo datos..."));
                            r.ResultText = RunGeneratedSql(r.GeneratedSql);
                            // The statement is percent-encoded so that a "|" or "]]" within it
                            // cannot end the marker early: "SELECT 1" becomes "SELECT%201". The
                            // time in milliseconds gives the element its id.
                            r.SqlMarker = QStringLiteral("[[SQLTOGGLE|ai-sql-")
                                          + QString::number(QDateTime::currentMSecsSinceEpoch()) + u'|'
                                          + QString::fromLatin1(QUrl::toPercentEncoding(r.GeneratedSql))
                                          + QStringLiteral("]]");
                            // Empty and failed results get no "@" name, so a later question cannot
                            // refer to them.
                            if (!r.ResultText.isEmpty() && !r.ResultText.startsWith(QLatin1String("Error")))
                                r.DataSetLabel = QStringLiteral("Id dataset: ")
                                                 + StoreDataSet(r.TypedPrompt, r.ResultText);
                        },
                        Qt::BlockingQueuedConnection);
                    if (r.ResultText.isEmpty()) {
                        r.AnswerText =
                            QStringLiteral("No existen datos para su consulta. Pruebe a reformular la pregunta.");
                    } else if (r.ResultText.startsWith(QLatin1String("Error"))) {
                        r.AnswerText = kErrorExtraccion + r.ResultText;
                    } else {
                        PostStatus(QStringLiteral("Conformando una respuesta..."));
                        QString citada = r.TypedPrompt;
                        // The question is quoted between single quotes in the next prompt, so its
                        // own quotes are doubled: l'any becomes l''any.
                        citada.replace(u'\'', QStringLiteral("''"));
                        r.AnswerText = FOpenAI->AskAI(QStringLiteral("El resultado de la pregunta: '") + citada
                                                          + QStringLiteral("' es el siguiente dataset: ")
                                                          + r.ResultText
                                                          + QStringLiteral(". Muestra este resultado en el formato "
                                                                           "más adecuado posible."),
                                                      r.ResponseId, QString());
                        sumar();
                    }
                } else {
                    // For a SQL origin the statement is the answer and is not run here.
                    r.AnswerText = r.GeneratedSql;
                }
            }
        } else {
            r.AnswerText = FOpenAI->AskAI(r.Question, r.ResponseId, QString());
            sumar();
        }
    } catch (const std::exception& e) {
        r.ErrorText = MotivoDe(e);
        // CompleteRequest recognises a failure by a non-empty ErrorText, so an exception without a
        // message gets a general one.
        if (r.ErrorText.isEmpty())
            r.ErrorText = QStringLiteral("Error al consultar a la IA.");
    } catch (...) {
        r.ErrorText = QStringLiteral("Error al consultar a la IA.");
    }
    // Capturing the shared pointer keeps the request alive after this thread ends.
    QMetaObject::invokeMethod(this, [this, Request] { CompleteRequest(Request); }, Qt::QueuedConnection);
}

// Runs on the form's thread and is the only place where a request's outcome reaches the
// conversation. An error leaves the conversation, the last response id and the typed prompt as
// they were, so the question can be sent again.
void TfGENECIAG::CompleteRequest(std::shared_ptr<TAIRequest> Request)
{
    const TAIRequest& r = *Request;
    // Comes first because closeEvent refuses to close while a request is marked as running, and
    // the SQL branch below closes the form.
    SetRequestInProgress(false);
    SetStatus(QString());
    // Done before the error check: tokens spent by a first call count even when the second one
    // failed.
    if (r.TokenIndex >= 0 && r.TokenIndex < FTokenUsage.size()) {
        FTokenUsage[r.TokenIndex].InputTokens = r.InputTokens;
        FTokenUsage[r.TokenIndex].OutputTokens = r.OutputTokens;
    }
    if (!r.ErrorText.isEmpty()) {
        ::MensajeError(r.ErrorText);
        return;
    }
    FLastResponseId = r.ResponseId;
    if (r.Origin.contains(kOrigenSQL)) {
        // The caller wants the statement itself, so Answer holds the formatted SQL rather than a
        // page.
        Answer = FormatSqlText(r.AnswerText);
        if (Modal())
            SetModalResult(mrOk);
        else
            close();
        return;
    }
    SetStatus(QStringLiteral("Adaptación visual..."));
    QString texto = r.AnswerText;
    // With stored data the toggle for the SQL follows the "@" label on its line. A query that
    // failed or found nothing has a marker but no label, and its marker is changed to the block
    // form.
    if (!r.DataSetLabel.isEmpty())
        texto += CRLF + CRLF + QStringLiteral("<b>") + r.DataSetLabel + QStringLiteral("</b> ") + r.SqlMarker;
    else if (!r.SqlMarker.isEmpty())
        texto += CRLF + CRLF
                 + QString(r.SqlMarker).replace(QStringLiteral("[[SQLTOGGLE|"), QStringLiteral("[[SQLTOGGLEBLOCK|"));
    // The "---" before each question is more than decoration: DeleteQuestion uses it to find where
    // a question begins and ends.
    TheConversation = NormalizeLineBreaks(TheConversation + CRLF + CRLF + QStringLiteral("---") + CRLF
                                          + r.QuestionMarkdown + CRLF + CRLF + texto);
    SetMarkdown(TheConversation);
    edPrompt->clear();
    SetStatus(QString());
}

void TfGENECIAG::SetMarkdown(const QString& Markdown)
{
    // Kept even when there is no view yet; EdgeBrowserCreateWebViewCompleted draws it once the
    // view exists.
    FMarkdown = Markdown;
    if (FWebViewReady || EdgeBrowser->WebViewCreated()) {
        FWebViewReady = true;
        RenderConversation(Markdown);
    }
}

// Builds the whole page again from the Markdown and shows it through a file under the virtual
// host. If that fails it passes the page as a string, and a page too long for that is replaced by
// a short notice.
void TfGENECIAG::RenderConversation(const QString& Markdown)
{
    if (!FWebViewReady || FHTMLTemplate.isEmpty())
        return;
    const QString pagina = MarkdownToHtml(Markdown, FHTMLTemplate, FGeocodedLocations);
    if (!WritePageAndNavigate(pagina, QStringLiteral("chat.html"), FSecureHostReady, FWebViewReady, EdgeBrowser)) {
        // A string larger than the engine takes would show a blank view.
        const QByteArray utf8 = pagina.toUtf8();
        // Measured as base64, which grows by a third: the limit of 2,097,152 characters is reached
        // by 1,572,864 bytes of HTML.
        if (utf8.toBase64().size() > kMaximoPaginaTexto) {
            // The size is rounded up to whole KB, so 1,600,000 bytes are reported as 1563. The
            // text includes a folder path, hence the escaping when it is put into the page.
            const QString aviso = QStringLiteral("La conversación ocupa %1 KB y no puede mostrarse: la carpeta de "
                                                 "páginas \"%2\" no está disponible y el navegador integrado no "
                                                 "muestra más de 2 MB sin ella. Inicie una nueva conversación.")
                                      .arg((utf8.size() + 1023) / 1024)
                                      .arg(FSecureHostFolder);
            EdgeBrowser->NavigateToString(
                QStringLiteral("<!DOCTYPE html><html lang=\"es\"><head><meta charset=\"utf-8\"></head><body><p>")
                    + aviso.toHtmlEscaped() + QStringLiteral("</p></body></html>"),
                QUrl(QStringLiteral("about:blank")));
            SetStatus(aviso);
        } else {
            EdgeBrowser->NavigateToString(pagina, QUrl(QStringLiteral("about:blank")));
        }
    }
    // ConsultarIA hands this back to the caller of a modal question, so for a grid or a report the
    // response is the full HTML page.
    Answer = pagina;
}

// Links the host name to the page folder once per view. Mapped is set only after each step has
// worked, so a failure is tried again at the next drawing.
bool TfGENECIAG::MapVirtualHost(TEdgeBrowser* WebView, bool Ready, bool& Mapped)
{
    if (Mapped)
        return true;
    if (!Ready || !WebView || FSecureHostFolder.isEmpty())
        return false;
    if (!QDir().mkpath(FSecureHostFolder))
        return false;
    if (!WebView->SetVirtualHostNameToFolderMapping(FSecureHostName, FSecureHostFolder))
        return false;
    Mapped = true;
    return true;
}

bool TfGENECIAG::WritePageAndNavigate(const QString& Page, const QString& PageName, bool& Mapped, bool Ready,
                                      TEdgeBrowser* WebView)
{
    if (!MapVirtualHost(WebView, Ready, Mapped))
        return false;
    // A page that cannot be written still shows, from its string.
    QFile archivo(QDir(FSecureHostFolder).filePath(PageName));
    // Starts with the UTF-8 byte order mark, so the browser reads accented letters correctly
    // whatever the template declares.
    const QByteArray datos = QByteArrayLiteral("\xEF\xBB\xBF") + Page.toUtf8();
    // The flush is part of the test because a full disk may only show when the buffered bytes are
    // written out.
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate) || archivo.write(datos) != datos.size()
        || !archivo.flush()) {
        qWarning("No se puede escribir la página %s: %s", qPrintable(archivo.fileName()),
                 qPrintable(archivo.errorString()));
        return false;
    }
    // Closed before navigating, so the browser finds the complete file and no open handle on it.
    archivo.close();
    // The changing query keeps the engine from showing its cached copy.
    const QUrl direccion = TEdgeBrowser::VirtualHostUrl(
        FSecureHostName, PageName, QStringLiteral("v=") + QString::number(QDateTime::currentMSecsSinceEpoch()));
    return WebView->Navigate(direccion.toString(QUrl::FullyEncoded));
}

// Each navigation makes a new document without the script object, so the installer goes in front
// of each call. On a page that already has it, its first line returns and the print listeners are
// not added twice.
QString TfGENECIAG::WrapPageScript(const QString& Call) { return kScriptPagina + Call; }

void TfGENECIAG::NavigateQuestion(const QString& Direction)
{
    if (!FWebViewReady && !EdgeBrowser->WebViewCreated())
        return;
    // Builds a quoted script string through JSON: the array ["next"] loses its first and last
    // characters and leaves "next" with its quotes, and special characters would come out escaped.
    EdgeBrowser->ExecuteScript(WrapPageScript(QStringLiteral("window.QuorixERPGeneciagScripts.navigateToQuestion(")
                                              + QString::fromUtf8(QJsonDocument(QJsonArray{Direction})
                                                                      .toJson(QJsonDocument::Compact))
                                                    .mid(1)
                                                    .chopped(1)
                                              + QStringLiteral(");")));
    edPrompt->setFocus();
}

void TfGENECIAG::pbPrimeroClick(TComponent*) { NavigateQuestion(QStringLiteral("first")); }
// The script has no case named "prev"; whatever is not first, last or next takes its final branch,
// which goes back.
void TfGENECIAG::pbAnteriorClick(TComponent*) { NavigateQuestion(QStringLiteral("prev")); }
void TfGENECIAG::pbSiguienteClick(TComponent*) { NavigateQuestion(QStringLiteral("next")); }
void TfGENECIAG::pbUltimoClick(TComponent*) { NavigateQuestion(QStringLiteral("last")); }

// The page script has already removed the question from the screen; this removes it from the
// Markdown and draws the page again, or the question would return with the next answer. An unknown
// id changes nothing.
void TfGENECIAG::DeleteQuestion(const QString& QuestionId)
{
    const QString marca = kInicioPregunta + QuestionId + QStringLiteral("\">");
    const qsizetype posicion = TheConversation.indexOf(marca);
    if (posicion < 0)
        return;
    // The separator is the nearest "---" before the heading, so it goes together with its
    // question.
    qsizetype inicio = TheConversation.lastIndexOf(QStringLiteral("---"), posicion);
    if (inicio < 0)
        inicio = posicion;
    // Without a later question the cut reaches the end of the text. With one, it stops at the last
    // "---" before it, so a horizontal rule inside the answer being deleted does not end the cut
    // early.
    qsizetype fin = TheConversation.indexOf(kInicioPregunta, posicion + marca.size());
    if (fin < 0) {
        fin = TheConversation.size();
    } else {
        // The next question keeps its own separator and heading.
        const qsizetype separador = TheConversation.lastIndexOf(QStringLiteral("---"), fin);
        // If no separator lay between the two questions, the search would find the one before this
        // question and nothing would be removed.
        if (separador > posicion)
            fin = separador;
    }
    TheConversation.remove(inicio, fin - inicio);
    SetMarkdown(TheConversation);
}

// Finishes the setup of the view. The host is mapped before the first drawing so that the page can
// come from its file, and FMarkdown brings in anything stored before the view existed. The error
// shows the code as eight hexadecimal digits.
void TfGENECIAG::EdgeBrowserCreateWebViewCompleted(bool Success, quint32 ResultCode)
{
    FWebViewReady = Success;
    if (!Success)
        throw Exception(QStringLiteral("No se ha podido iniciar el navegador integrado. Código: 0x%1")
                            .arg(ResultCode, 8, 16, QLatin1Char('0')));
    EdgeBrowser->DisableDefaultContextMenus();
    MapVirtualHost(EdgeBrowser, FWebViewReady, FSecureHostReady);
    RenderConversation(FMarkdown);
}

// The form is shown before its page loads: a load that ends after the user
// closed it must not bring it back.
void TfGENECIAG::EdgeBrowserNavigationCompleted(bool, int)
{
    if (!isVisible())
        return;
    // Ties the page's zoom to the menu font, with 10 points as 100%: 9 points give 0.9 and 12 give
    // 1.2. Qt returns -1 for a font sized in pixels, and the zoom is then 1.0.
    const qreal puntos = QApplication::font("QMenu").pointSizeF();
    EdgeBrowser->SetZoomFactor(puntos > 0 ? puntos / 10.0 : 1.0);
    // A redrawn page opens at the top, so it jumps to the newest question without the smooth
    // scrolling used by the buttons.
    EdgeBrowser->ExecuteScript(WrapPageScript(QStringLiteral("window.QuorixERPGeneciagScripts.scrollToLastQuestion(true);")));
    if (isActiveWindow())
        edPrompt->setFocus();
    SetStatus(QString());
    unsetCursor();
}

// Receives what the page script posts. Text that is not a JSON object and unknown types are
// ignored, so new message types need a branch here as well as in the script.
void TfGENECIAG::EdgeBrowserWebMessageReceived(const QString& Json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(Json.toUtf8());
    if (!doc.isObject())
        return;
    const QJsonObject mensaje = doc.object();
    const QString tipo = mensaje.value(QStringLiteral("type")).toString();
    const QString pregunta = mensaje.value(QStringLiteral("questionId")).toString();
    if (tipo == QLatin1String("print-start")) {
        FPrintInProgress = true;
        SetStatus(QStringLiteral("Imprimiendo..."));
    } else if (tipo == QLatin1String("print-end")) {
        FPrintInProgress = false;
        SetStatus(QString());
    } else if (tipo == QLatin1String("delete-question") && !pregunta.isEmpty()) {
        DeleteQuestion(pregunta);
    }
}

void TfGENECIAG::pbNuevoClick(TComponent*)
{
    {
        // The inner block ends the wait before the prompt is cleared and focused. If
        // StartConversation throws, those steps are skipped and the typed text stays.
        TCursorEspera espera;
        TheConversation.clear();
        FLastResponseId.clear();
        SetMarkdown(QString());
        StartConversation();
    }
    edPrompt->clear();
    PageControl1->SetActivePage(PagConversacion);
    edPrompt->setFocus();
}

void TfGENECIAG::pbMaximizarClick(TComponent*)
{
    // An MDI child is maximised within its frame; a separate window takes the "Fit" size from the
    // main form.
    if (FormStyle() == fsMDIChild)
        showMaximized();
    else if (fGENEINIC)
        fGENEINIC->SetFormDimensionStd(this, QStringLiteral("Fit"));
}

void TfGENECIAG::pbMicroClick(TComponent*)
{
    if (ConmutarDictado)
        ConmutarDictado(edPrompt);
    // Undoes the button's own toggle when dictation did not start or is aimed at another control.
    pbMicro->setChecked(fGENEINIC && fGENEINIC->DictadoControlObjetivo == edPrompt);
}

void TfGENECIAG::pbSalirClick(TComponent*)
{
    // The caller reads Answer after the modal window ends, so leaving by this button returns an
    // empty response.
    Answer.clear();
    close();
}

// "Ninguno" refuses everything and "Total" allows everything. Any other level allows questions
// about a grid or a report, but not general ones or requests for SQL.
bool AccesoIAPermitido(const QString& Nivel, const QString& Origen)
{
    if (Nivel == QLatin1String("Ninguno"))
        return false;
    const bool deDatos = Origen.contains(kOrigenGrid) || Origen.contains(kOrigenPreview);
    return deDatos || Nivel == QLatin1String("Total");
}

// Reduces the caller's text to one known origin. The full-access SQL origin comes before the plain
// one because it contains it; in the opposite order full access would be lost. Unrecognised text
// counts as a general question.
QString ParamsDeOrigenIA(const QString& Origen)
{
    for (const QString& o : {kOrigenGrid, kOrigenPreview, kOrigenSQLTotal, kOrigenSQL})
        if (Origen.contains(o))
            return o;
    return kOrigenGeneral;
}

// Questions about a grid, a report or SQL run as a modal dialog whose Answer is returned in
// Respuesta. A general one opens a window that outlives this call. When access is denied or the
// form cannot be created, Respuesta keeps what it held.
void ConsultarIA(const QString& ArchivoAdjunto, const QString& Origen, QString& Respuesta)
{
    if (!AccesoIAPermitido(NivelAccesoIA, Origen)) {
        MensajeInformacion(
            QStringLiteral("Su nivel de acceso a la IA es insuficiente. Póngase en contacto con su Administrador."));
        return;
    }
    const QString params = ParamsDeOrigenIA(Origen);
    if (params != kOrigenGeneral) {
        std::unique_ptr<TForm> forma = CrearFormularioRegistrado(QStringLiteral("TfGENECIAG"), true);
        auto* ia = dynamic_cast<TfGENECIAG*>(forma.get());
        if (!ia)
            return;
        // Both have to be set before ShowModal, because FormShow reads them to choose the caption,
        // the attachments and the mode.
        ia->AttachedFile = ArchivoAdjunto;
        ia->Params = params;
        ia->ShowModal();
        // Copied while forma still owns the form, which is destroyed on return.
        Respuesta = ia->Answer;
        return;
    }
    // No name to look for: every general conversation is a new window of its own.
    TForm* forma = nullptr;
    if (!TModuloDatos::LlamarPrograma(QStringLiteral("TfGENECIAG"), forma, QString(), QString()))
        return;
    // An MDI child goes with its frame; a plain window frees itself.
    if (forma && !qobject_cast<QMdiSubWindow*>(forma->parentWidget()))
        forma->setAttribute(Qt::WA_DeleteOnClose);
    // The window has only just been opened, so there is no answer to give back.
    Respuesta.clear();
}
