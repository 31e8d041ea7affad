// The custom report designer: its window, the stored definition, the
// generated statement with its preview and validation, and the report
// commands of the lower tool bar.
#include "genew/tools/GENECINF.h"

#include "genew/common/RutinasBusqueda.h"
#include "genew/common/RutinasDetalle.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasOpciones.h"
#include "genew/common/RutinasPalabras.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODatabase.h"
#include "genew/kvo/KVOTable.h"
#include "genew/tools/GENECOPI.h"
#include "platform/db/TADOConnection.h"
#include "platform/db/TADOQuery.h"
#include "platform/db/TField.h"
#include "platform/rtl/ExceptionText.h"
#include "platform/rtl/NumConv.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TEdgeBrowser.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TScreen.h"
#include "platform/ui/TStringGrid.h"
#include "platform/ui/TStyleManager.h"

#include <QCloseEvent>
#include <QFile>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

const QString CRLF = QStringLiteral("\r\n");
// Stands for a comma inside an item, because items are joined with commas: "ISNULL(A.B,0)" travels
// as "ISNULL(A.B[coma]0)" and is turned back after splitting.
const QString Coma = QStringLiteral("[coma]");

QString Literal(const QString& Texto) { return EntrecomillarSQL(Texto); }

// The kind condition every statement of this form repeats.
QString CondicionTipo()
{
    // The text begins at the table name and ends inside the WHERE, so callers put "SELECT ... FROM
    // " or "DELETE FROM " in front and may append further "AND" conditions.
    return QStringLiteral("FILTRO   WHERE NombreTabla = ") + Literal(TfGENECINF::TipoInforme());
}

QString CondicionInforme(const QString& Nombre)
{
    return CondicionTipo() + QStringLiteral("    AND Descripcion = ") + Literal(Nombre);
}

// Items each followed by the separator.
QString Unir(const QStringList& Items, const QString& Separador)
{
    // The last item gets its separator too: "a" and "b" with "," give "a,b,", and an empty list
    // gives an empty text. Partir undoes this by dropping the empty pieces.
    QString r;
    for (const QString& i : Items)
        r += i + Separador;
    return r;
}

QStringList Partir(const QString& Valor, const QString& Separador)
{
    // Empty pieces are skipped, so the trailing separator written by Unir adds no blank item to a
    // list. For the same reason an item that is itself empty does not survive a round trip.
    QStringList r;
    for (const QString& i : Valor.split(Separador))
        if (!i.isEmpty())
            r << i;
    return r;
}

QString Escapar(const QString& Texto) { return Texto.toHtmlEscaped(); }

QString ColorHtml(TColor Color)
{
    // System colours are resolved to real ones first. Each component takes two hexadecimal digits
    // padded with zero, so red 0, green 128, blue 255 becomes "#0080FF".
    const QColor c = ColorToQColor(ColorToRGB(Color));
    return QStringLiteral("#%1%2%3")
        .arg(c.red(), 2, 16, QChar(u'0'))
        .arg(c.green(), 2, 16, QChar(u'0'))
        .arg(c.blue(), 2, 16, QChar(u'0'))
        .toUpper();
}

// The value of a "Name=value" line of a definition text.
QString ValorLinea(const QString& Texto, const QString& Nombre)
{
    // The first line that starts with the exact name and "=" wins, and everything after that "="
    // belongs to the value, further "=" signs included. Asking for "Tablas" does not match
    // "ListaTablas=". A missing line and an empty value both give an empty text.
    for (const QString& linea : Texto.split(QStringLiteral("\n"))) {
        QString l = linea;
        if (l.endsWith(u'\r'))
            l.chop(1);
        if (l.startsWith(Nombre + u'='))
            return l.mid(Nombre.size() + 1);
    }
    return QString();
}

bool EsCaracterNombre(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Every occurrence of a parameter token that is not the start of a longer name.
QString SustituirParametro(QString Texto, const QString& Token, const QString& Valor)
{
    qsizetype i = 0;
    while ((i = Texto.indexOf(Token, i)) >= 0) {
        const qsizetype fin = i + Token.size();
        // With the token ":#Zona", the text ":#Zona2" is another parameter and is left alone; the
        // search goes on behind the match.
        if (fin < Texto.size() && EsCaracterNombre(Texto[fin])) {
            i = fin;
            continue;
        }
        Texto.replace(i, Token.size(), Valor);
        // Continuing after the inserted value keeps it from being searched again. HtmlDeSentencia
        // depends on this: its replacement contains the token itself, and the loop would otherwise
        // never end.
        i += Valor.size();
    }
    return Texto;
}

// The text before the first occurrence of Marca (all of it when absent).
QString Antes(const QString& Texto, const QString& Marca)
{
    const qsizetype i = Texto.indexOf(Marca);
    return i < 0 ? Texto : Texto.left(i);
}

} // namespace

// Builds the window in code, page by page, and only then fills it: LimpiarDefinicion and
// CargarInforme at the end touch the lists, the grid, the memo and the options, so these must all
// exist by then. The form opens on the report whose name comes first, if there is one.
TfGENECINF::TfGENECINF(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENECINF"));
    SetCaption(QStringLiteral("Configuración de Informes Personalizados"));
    SetFormStyle(fsMDIChild);
    // Closing destroys the form, and the destructor then clears fGENECINF; nothing may hold on to
    // the form after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // The screen scale of the column grid. TextoFormatoColumnas and CargarInforme use it to turn
    // pixel widths into a share of the paper width and back.
    PixelesPorMilimetro = TfGENEINIC::ScaleValue(3);

    auto* capas = new QVBoxLayout(this);
    PageControl1 = new TPageControl(this, this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    capas->addWidget(PageControl1, 3);

    // The page of the lists.
    TabConfiguracion = new TTabSheet(this, PageControl1);
    TabConfiguracion->SetName(QStringLiteral("TabConfiguracion"));
    TabConfiguracion->SetCaption(QStringLiteral("Configuración"));
    auto* rejillaListas = new QGridLayout(TabConfiguracion);
    PopMenuLB = new TPopupMenu(this);
    PopMenuLB->SetName(QStringLiteral("PopMenuLB"));
    const struct {
        const char* nombre;
        const char* caption;
        void (TfGENECINF::*click)();
    } entradas[] = {
        {"Subir1", "Subir el elemento seleccionado de la lista", &TfGENECINF::Subir1Click},
        {"Bajar1", "Bajar el elemento seleccionado de la lista", &TfGENECINF::Bajar1Click},
        {"Agregar1", "Agregar un elemento a la lista", &TfGENECINF::Agregar1Click},
        {"Eliminar1", "Eliminar el elemento seleccionado de la lista", &TfGENECINF::Eliminar1Click},
    };
    for (const auto& e : entradas) {
        // The pointer is copied to a local so that the lambda holds its own value; the table it
        // comes from disappears with the constructor.
        const auto click = e.click;
        AgregarOpcionMenu(PopMenuLB, this, QString::fromLatin1(e.nombre), QString::fromUtf8(e.caption),
                          [this, click](TComponent*) { (this->*click)(); });
    }
    const struct {
        // The address of the member pointer, so that the loop below can fill LBTablas and the
        // others from the table.
        TListBox** lista;
        const char* nombre;
        const char* titulo;
        const char* subtitulo;
    } listas[] = {
        {&LBTablas, "LBTablas", "Tablas", "(FROM)"},
        {&LBColumnas, "LBColumnas", "Columnas", "(SELECT)"},
        {&LBRestricciones, "LBRestricciones", "Restricciones", "(WHERE)"},
        {&LBOrdenacion, "LBOrdenacion", "Ordenación", "(ORDER BY)"},
        {&LBVinculos, "LBVinculos", "Vínculos", "(JOIN..ON)"},
        {&LBGrupos, "LBGrupos", "Grupos", "(Datos Cabecera)"},
        {&LBSumatorios, "LBSumatorios", "Sumatorios", ""},
    };
    int posicion = 0;
    for (const auto& l : listas) {
        *l.lista = CrearLista(TabConfiguracion, QString::fromLatin1(l.nombre), QString::fromUtf8(l.titulo),
                              QString::fromUtf8(l.subtitulo));
        // Four lists to a row: the seventh, at position 6, goes to row 1, column 2. What is placed
        // is the panel around the list, which CrearLista made with the title and buttons.
        rejillaListas->addWidget((*l.lista)->parentWidget(), posicion / 4, posicion % 4);
        ++posicion;
    }
    connect(LBColumnas, &QListWidget::itemDoubleClicked, this, [this] { CambiarTituloColumna(); });
    connect(LBOrdenacion, &QListWidget::itemDoubleClicked, this, [this] { CambiarSentidoOrdenacion(); });

    // The page of the format.
    TabFormato = new TTabSheet(this, PageControl1);
    TabFormato->SetName(QStringLiteral("TabFormato"));
    TabFormato->SetCaption(QStringLiteral("Formato"));
    auto* capasFormato = new QVBoxLayout(TabFormato);
    auto* fila = new QHBoxLayout;
    FormatoColumnar = new QRadioButton(QStringLiteral("Formato Columnar"), TabFormato);
    FormatoColumnar->setObjectName(QStringLiteral("FormatoColumnar"));
    FormatoFicha = new QRadioButton(QStringLiteral("Formato Ficha"), TabFormato);
    FormatoFicha->setObjectName(QStringLiteral("FormatoFicha"));
    NumeroColumnasFicha = new QSpinBox(TabFormato);
    NumeroColumnasFicha->setObjectName(QStringLiteral("NumeroColumnasFicha"));
    NumeroColumnasFicha->setRange(1, 10);
    NumeroLineasMemoFicha = new QSpinBox(TabFormato);
    NumeroLineasMemoFicha->setObjectName(QStringLiteral("NumeroLineasMemoFicha"));
    NumeroLineasMemoFicha->setRange(1, 50);
    NumeroLineasMemoFicha->setValue(3);
    OrientacionApaisada = new TCheckBox(this, TabFormato);
    OrientacionApaisada->SetName(QStringLiteral("OrientacionApaisada"));
    OrientacionApaisada->setText(QStringLiteral("Orientación Apaisada"));
    SepararPorPaginas = new TCheckBox(this, TabFormato);
    SepararPorPaginas->SetName(QStringLiteral("SepararPorPaginas"));
    SepararPorPaginas->setText(QStringLiteral("Separar por Páginas"));
    fila->addWidget(FormatoColumnar);
    fila->addWidget(FormatoFicha);
    fila->addWidget(new QLabel(QStringLiteral("Número de Columnas"), TabFormato));
    fila->addWidget(NumeroColumnasFicha);
    fila->addWidget(new QLabel(QStringLiteral("Número de Líneas en Campos Memo"), TabFormato));
    fila->addWidget(NumeroLineasMemoFicha);
    fila->addWidget(OrientacionApaisada);
    fila->addWidget(SepararPorPaginas);
    fila->addStretch();
    capasFormato->addLayout(fila);
    // Checked before the signal is connected: MostrarPanelFormato would otherwise run at once and
    // use PanelFormatoColumnas, which is created only further down.
    FormatoColumnar->setChecked(true);
    connect(FormatoColumnar, &QRadioButton::toggled, this, [this] { MostrarPanelFormato(); });
    connect(OrientacionApaisada, &QCheckBox::toggled, this, [this] { PaintBox1->update(); });

    PanelFormatoColumnas = new TPanel(this, TabFormato);
    PanelFormatoColumnas->SetName(QStringLiteral("PanelFormatoColumnas"));
    auto* capasPanel = new QVBoxLayout(PanelFormatoColumnas);
    auto* cabecera = new QHBoxLayout;
    cabecera->addWidget(new QLabel(QStringLiteral("Ajuste de Columnas"), PanelFormatoColumnas));
    pbAjustar_Auto = new TButton(this, PanelFormatoColumnas);
    pbAjustar_Auto->SetName(QStringLiteral("pbAjustar_Auto"));
    pbAjustar_Auto->setText(QStringLiteral("Autoajuste"));
    connect(pbAjustar_Auto, &QPushButton::clicked, this, &TfGENECINF::pbAjustar_AutoClick);
    cabecera->addWidget(pbAjustar_Auto);
    cabecera->addStretch();
    capasPanel->addLayout(cabecera);
    PaintBox1 = new QWidget(PanelFormatoColumnas);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    PaintBox1->setMinimumHeight(TfGENEINIC::ScaleValue(30));
    PaintBox1->installEventFilter(this);
    capasPanel->addWidget(PaintBox1);
    SGFormatoColumnas = new TStringGrid(this, PanelFormatoColumnas);
    SGFormatoColumnas->SetName(QStringLiteral("SGFormatoColumnas"));
    SGFormatoColumnas->setToolTip(QStringLiteral("Mueva o cambie el tamaño de las columnas utilizando el ratón"));
    SGFormatoColumnas->SetFixedCols(0);
    SGFormatoColumnas->SetFixedRows(0);
    // Row 0 holds the title, row 1 the column item as it stands in LBColumnas, and row 2 the mark
    // "Formato". TextoFormatoColumnas stores no widths while the mark of the first column is
    // empty.
    SGFormatoColumnas->SetRowCount(3);
    SGFormatoColumnas->SetColCount(0);
    SGFormatoColumnas->verticalHeader()->hide();
    SGFormatoColumnas->horizontalHeader()->setSectionsMovable(true);
    // Lets the user shrink a column down to nothing; the header's default minimum would stop the
    // drag earlier.
    SGFormatoColumnas->horizontalHeader()->setMinimumSectionSize(0);
    QFont negrita = SGFormatoColumnas->font();
    negrita.setBold(true);
    SGFormatoColumnas->setFont(negrita);
    connect(SGFormatoColumnas->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { ColumnasMovidas(); });
    connect(SGFormatoColumnas->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int Columna, int, int Nuevo) {
                // Resizing done by the program itself is ignored, as is any for a column marked
                // -1: that mark means hidden because it is a group, and a pixel width must not
                // replace it.
                if (m_actualizando || Columna >= AnchosColumnas.size() || AnchosColumnas[Columna] < 0)
                    return;
                AnchosColumnas[Columna] = Nuevo;
                // A width set by the user is stored.
                for (int i = 0; i < SGFormatoColumnas->ColCount(); ++i)
                    SGFormatoColumnas->SetCells(i, 2, QStringLiteral("Formato"));
                PaintBox1->update();
            });
    capasPanel->addWidget(SGFormatoColumnas);
    capasFormato->addWidget(PanelFormatoColumnas, 1);

    // The statement: kept in a hidden memo, shown formatted.
    MemoSentenciaSQL = new QPlainTextEdit(this);
    // This memo is the one place where the current statement is held: Sentencia reads it, and
    // ActualizarSentenciaSQL compares against it to tell whether anything has changed.
    MemoSentenciaSQL->setObjectName(QStringLiteral("MemoSentenciaSQL"));
    MemoSentenciaSQL->hide();
    WebBrowser1 = new TEdgeBrowser(this, this);
    WebBrowser1->SetName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setMinimumHeight(TfGENEINIC::ScaleValue(90));
    capas->addWidget(WebBrowser1, 1);

    // The lower tool bar.
    auto* barra = new QHBoxLayout;
    edNombreInforme = new TEdit(this, this);
    edNombreInforme->SetName(QStringLiteral("edNombreInforme"));
    edNombreInforme->setReadOnly(true);
    edNombreInforme->setMinimumWidth(TfGENEINIC::ScaleValue(220));
    edNombreInforme->OnDblClick = [this](TComponent*) { pbBuscarClick(); };
    barra->addWidget(edNombreInforme, 1);
    const struct {
        TButton** boton;
        const char* nombre;
        const char* texto;
        void (TfGENECINF::*click)();
    } botones[] = {
        {&pbBuscar, "pbBuscar", "Buscar", &TfGENECINF::pbBuscarClick},
        {&pbNuevo, "pbNuevo", "Nuevo", &TfGENECINF::pbNuevoClick},
        {&pbGuardar, "pbGuardar", "Guardar", &TfGENECINF::pbGuardarClick},
        {&pbGuardar2_Como, "pbGuardar2_Como", "Guardar como...", &TfGENECINF::pbGuardar2_ComoClick},
        {&pbEliminar, "pbEliminar", "Eliminar", &TfGENECINF::pbEliminarClick},
        {&pbValidar_Informe, "pbValidar_Informe", "Validar Informe", &TfGENECINF::pbValidar_InformeClick},
        {&pbImprimir, "pbImprimir", "Imprimir", &TfGENECINF::pbImprimirClick},
        {&pbCopiar2_AOtrasEmpresas, "pbCopiar2_AOtrasEmpresas", "Copiar a otras Empresas",
         &TfGENECINF::pbCopiar2_AOtrasEmpresasClick},
        {&pbExportar, "pbExportar", "Exportar", &TfGENECINF::pbExportarClick},
        {&pbImportar, "pbImportar", "Importar", &TfGENECINF::pbImportarClick},
        {&pbUsuarios_RestringirAUsuarios, "pbUsuarios_RestringirAUsuarios", "Usuarios",
         &TfGENECINF::pbUsuarios_RestringirAUsuariosClick},
        {&pbConfigurar_PersonalizarMenu, "pbConfigurar_PersonalizarMenu", "Menús",
         &TfGENECINF::pbConfigurar_PersonalizarMenuClick},
        {&pbCopiar_Configuracion, "pbCopiar_Configuracion", "Copiar Configuración",
         &TfGENECINF::pbCopiar_ConfiguracionClick},
        {&pbMaximizar, "pbMaximizar", "Maximizar", &TfGENECINF::pbMaximizarClick},
        {&pbSalir, "pbSalir", "&Salir", &TfGENECINF::pbSalirClick},
    };
    // Two rows: the report's name and commands, then its printing, copies and users.
    auto* barra2 = new QHBoxLayout;
    // The first six entries of the table, up to pbValidar_Informe, go to the upper row and the
    // remaining ones to the lower, so the order of the table decides the layout.
    int n = 0;
    for (const auto& b : botones) {
        *b.boton = new TButton(this, this);
        (*b.boton)->SetName(QString::fromLatin1(b.nombre));
        (*b.boton)->setText(QString::fromUtf8(b.texto));
        connect(*b.boton, &QPushButton::clicked, this, b.click);
        (n++ < 6 ? barra : barra2)->addWidget(*b.boton);
    }
    barra2->addStretch();
    pbUsuarios_RestringirAUsuarios->setToolTip(
        QStringLiteral("Restringir el Acceso al Informe a determinados Usuarios"));
    pbConfigurar_PersonalizarMenu->setToolTip(
        QStringLiteral("Personalizar el Informe en un Menú de Aplicación"));
    capas->addLayout(barra);
    capas->addLayout(barra2);

    // Used for writing and copying the stored row; reading goes through LeerInforme and its own
    // query. The methods that open this table close it again when they finish.
    Filtro = new TKVOTable(this);
    Filtro->SetName(QStringLiteral("Filtro"));
    Filtro->SetTableName(QStringLiteral("FILTRO"));

    resize(TfGENEINIC::ScaleValue(1000), TfGENEINIC::ScaleValue(650));
    if (fGENEINIC) {
        fGENEINIC->ConfigurarAspecto(this);
        fGENEINIC->SetFormDimensionStd(this, QStringLiteral("Fit"));
    }
    PageControl1->setCurrentWidget(TabConfiguracion);
    // Without the data module the user counts as not entitled, and both buttons stay disabled.
    const bool configurador =
        ModuloDatos && ModuloDatos->EsUsuarioConfigurador(CodigoUsuarioActual, QStringLiteral("Silencio"));
    pbUsuarios_RestringirAUsuarios->setEnabled(configurador);
    pbConfigurar_PersonalizarMenu->setEnabled(configurador);

    LimpiarDefinicion();
    // MIN over the names gives the alphabetically first report. With none stored, the form stays
    // empty and has no name.
    const QString primero = PrimerInforme(QStringLiteral("MIN"), QString());
    if (!primero.isEmpty())
        CargarInforme(primero);
    fGENECINF = this;
}

TfGENECINF::~TfGENECINF()
{
    // A newer designer may already have put itself in the global pointer, which must then stay as
    // it is.
    if (fGENECINF == this)
        fGENECINF = nullptr;
}

TListBox* TfGENECINF::CrearLista(QWidget* Pagina, const QString& Nombre, const QString& Titulo,
                                 const QString& Subtitulo)
{
    // The panel groups title, buttons and list. Only the list is returned; the caller reaches the
    // panel through its parentWidget.
    auto* panel = new QWidget(Pagina);
    auto* capas = new QVBoxLayout(panel);
    capas->setContentsMargins(2, 2, 2, 2);
    auto* cabecera = new QHBoxLayout;
    cabecera->addWidget(new QLabel(QStringLiteral("<b>%1</b> %2").arg(Titulo, Subtitulo), panel));
    cabecera->addStretch();
    auto* lista = new TListBox(this, panel);
    lista->SetName(Nombre);
    const struct {
        const char* prefijo;
        const char* texto;
        const char* hint;
        void (TfGENECINF::*click)();
    } botones[] = {
        {"pbAgregar_", "+", "Agregar elementos a la lista", &TfGENECINF::pbAgregarClick},
        {"pbEliminar_", "-", "Eliminar elementos de la lista", &TfGENECINF::pbEliminarListaClick},
        {"pbSubir_", "▲", "Subir el elemento de la lista seleccionado", &TfGENECINF::pbSubirClick},
        {"pbBajar_", "▼", "Bajar el elemento de la lista seleccionado", &TfGENECINF::pbBajarClick},
    };
    for (const auto& b : botones) {
        auto* boton = new TButton(this, panel);
        // The list's name completes the button's, as in "pbAgregar_LBTablas", which keeps the
        // names of the four buttons distinct for each list.
        boton->SetName(QString::fromLatin1(b.prefijo) + Nombre);
        boton->setText(QString::fromUtf8(b.texto));
        boton->setToolTip(QString::fromUtf8(b.hint));
        boton->setMaximumWidth(TfGENEINIC::ScaleValue(26));
        connect(boton, &QPushButton::clicked, this, b.click);
        cabecera->addWidget(boton);
    }
    capas->addLayout(cabecera);
    capas->addWidget(lista);
    lista->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lista, &QWidget::customContextMenuRequested, this, [this, lista](const QPoint& p) {
        // One popup menu serves all the lists and its commands take no argument, so the list that
        // was clicked has to be noted before the menu opens.
        m_listaConFoco = lista;
        const QPoint g = lista->mapToGlobal(p);
        PopMenuLB->SetPopupComponent(lista);
        PopMenuLB->Popup(g.x(), g.y());
    });
    lista->installEventFilter(this);
    // Owner drawing: the statement follows the lists whenever they are drawn.
    lista->OnDrawItem = [this, lista](QWidget*, TCanvas& Lienzo, int Index, const QRect& Rect, TOwnerDrawState State) {
        const QString texto = lista->item(Index)->text();
        QFont fuente = lista->font();
        // A font defined in pixels reports a point size of -1, and reducing that would give an
        // invalid size.
        if (fuente.pointSizeF() > 2)
            fuente.setPointSizeF(fuente.pointSizeF() - 1);
        Lienzo.SetFont(fuente);
        // The first matching case decides: selected items take the window colour, columns that are
        // also groups appear greyed, and descending sort keys are blue. A group made from an
        // expression is listed as "_Expresion AS 'title'", hence the second comparison.
        TColor color = clWindowText;
        if (State & odSelected)
            color = clWindow;
        else if (lista == LBColumnas &&
                 (Items(LBGrupos).contains(texto) ||
                  Items(LBGrupos).contains(QStringLiteral("_Expresion AS ") + Literal(TituloColumna(texto)))))
            color = clInactiveCaptionText;
        else if (lista == LBOrdenacion && texto.contains(QLatin1String(" DESC")))
            color = clBlue;
        Lienzo.SetFontColor(color);
        Lienzo.TextRect(Rect, Rect.left() + 2, Rect.top(), texto);
        // Runs for each item drawn. It must stay harmless when nothing has changed, and it does:
        // ActualizarSentenciaSQL returns as soon as the generated statement equals the one held,
        // so drawing does not set off more drawing.
        ActualizarSentenciaSQL(QString());
    };
    return lista;
}

// --- Definition ---

QStringList TfGENECINF::Items(const TListBox* Lista)
{
    QStringList r;
    for (int i = 0; i < Lista->count(); ++i)
        r << Lista->item(i)->text();
    return r;
}

void TfGENECINF::Anadir(TListBox* Lista, const QString& Item, bool Seleccionar)
{
    // Created with the list as parent, the item is appended to it and owned by it.
    auto* nuevo = new QListWidgetItem(Item, Lista);
    if (Seleccionar)
        Lista->setCurrentItem(nuevo);
}

void TfGENECINF::Quitar(TListBox* Lista, const std::function<bool(const QString&)>& Condicion)
{
    // Goes from the end to the start so that a removal does not shift the items still to be
    // tested. takeItem hands over ownership, hence the delete.
    for (int i = Lista->count() - 1; i >= 0; --i)
        if (Condicion(Lista->item(i)->text()))
            delete Lista->takeItem(i);
}

void TfGENECINF::LimpiarDefinicion()
{
    // Empties the lists, the grid, the statement and the two access texts. The report name and the
    // format options keep their values; CargarInforme is what resets those.
    for (TListBox* l : {LBTablas, LBColumnas, LBRestricciones, LBOrdenacion, LBVinculos, LBGrupos, LBSumatorios})
        l->clear();
    // Keeps the resize handler from reacting while the columns go away.
    m_actualizando = true;
    SGFormatoColumnas->SetColCount(0);
    SGFormatoColumnas->SetRowCount(3);
    m_actualizando = false;
    AnchosColumnas.clear();
    MemoSentenciaSQL->clear();
    UsuariosAutorizados.clear();
    AplicacionesContenedoras.clear();
}

// The memo returns bare line feeds, while GenerarSentenciaSQL ends its lines with CRLF. Without
// this conversion the two would never compare equal and every redraw would rebuild the preview.
QString TfGENECINF::Sentencia() const { return MemoSentenciaSQL->toPlainText().replace(u'\n', CRLF); }

QString TfGENECINF::TituloColumna(const QString& Columna)
{
    QString titulo;
    // An explicit title wins: "CLIENTES.Nombre AS 'Cliente'" gives "Cliente". Without one, the
    // part after the first point is abbreviated. Either form then passes through GetMsgIdioma, so
    // the result may differ from the text in the list.
    const qsizetype as = Columna.indexOf(QLatin1String(" AS "));
    if (as >= 0)
        titulo = Columna.mid(as + 4).remove(u'\'');
    else
        titulo = AbreviarTexto(Columna.section(u'.', 1), 1);
    return TModuloDatos::GetMsgIdioma(titulo, QString(), QString());
}

// The paper width in millimetres, on which the stored percentages are based. A change of
// orientation therefore changes what a given pixel width is saved as.
int TfGENECINF::PapelMilimetros() const { return OrientacionApaisada->isChecked() ? 297 : 210; }

QString TfGENECINF::TextoFormatoColumnas() const
{
    // No columns, or no mark in row 2, means that there are no widths to store.
    if (SGFormatoColumnas->ColCount() == 0 || SGFormatoColumnas->Cells(0, 2).isEmpty())
        return QString();
    QString r;
    for (int i = 0; i < AnchosColumnas.size(); ++i) {
        const int ancho = AnchosColumnas[i];
        // A width is saved as a percentage of the paper width: upright, at 3 pixels per
        // millimetre, the paper is 630 pixels wide, so a column of 63 is written as "10|". Hidden
        // group columns keep the literal -1.
        r += ancho == -1 ? QStringLiteral("-1")
                         : FloatToStr(double(ancho) / (PapelMilimetros() * PixelesPorMilimetro) * 100.0);
        r += u'|';
    }
    return r;
}

QString TfGENECINF::TextoOpciones() const
{
    // Produces marks that each end in a comma, such as "FormatoFicha(2,3),SepararPorPaginas,",
    // with the number of columns and of memo lines in the parentheses. CargarInforme looks for the
    // marks by name, so their spelling is part of the stored format.
    QString r = FormatoFicha->isChecked() ? QStringLiteral("FormatoFicha(%1,%2),")
                                                .arg(NumeroColumnasFicha->value())
                                                .arg(NumeroLineasMemoFicha->value())
                                          : QStringLiteral("FormatoColumnar,");
    if (OrientacionApaisada->isChecked())
        r += QStringLiteral("OrientacionApaisada,");
    if (SepararPorPaginas->isChecked())
        r += QStringLiteral("SepararPorPaginas,");
    return r;
}

QString TfGENECINF::TextoDefinicion() const
{
    // Applied to columns and restrictions only. CargarInforme turns "[coma]" back for these same
    // two lines, so a change to one side needs the same change on the other.
    auto conComas = [](QStringList items) {
        for (QString& i : items)
            i.replace(u',', Coma);
        return Unir(items, QStringLiteral(","));
    };
    const QString coma = QStringLiteral(",");
    // This text is what the Instrucciones field stores. EsInformeModificado compares it as a whole
    // with the stored one, so a new line, another order or different spacing makes every saved
    // report look modified.
    return QStringLiteral("ListaTablas=") + Unir(Items(LBTablas), coma) + CRLF +
           QStringLiteral("ListaColumnas=") + conComas(Items(LBColumnas)) + CRLF +
           QStringLiteral("ListaRestricciones=") + conComas(Items(LBRestricciones)) + CRLF +
           QStringLiteral("ListaOrdenacion=") + Unir(Items(LBOrdenacion), coma) + CRLF +
           QStringLiteral("ListaVinculos=") + Unir(Items(LBVinculos), coma) + CRLF +
           QStringLiteral("ListaGrupos=") + Unir(Items(LBGrupos), coma) + CRLF +
           QStringLiteral("ListaSumatorios=") + Unir(Items(LBSumatorios), coma) + CRLF +
           QStringLiteral("FormatoColumnas=") + TextoFormatoColumnas() + CRLF + QStringLiteral("Opciones=") +
           TextoOpciones() + CRLF + QStringLiteral("UsuariosAutorizados=") + UsuariosAutorizados + CRLF +
           QStringLiteral("AplicacionesContenedoras=") + AplicacionesContenedoras;
}

// --- The statement ---

QString TfGENECINF::GenerarSentenciaSQL(const QString& Definicion)
{
    // Items travel with their own commas written as "[coma]".
    auto lista = [&](const QString& Nombre, const QString& Separador) {
        QStringList items = Partir(ValorLinea(Definicion, Nombre), Separador);
        for (QString& i : items)
            i.replace(Coma, QStringLiteral(","));
        return items;
    };
    const QStringList tablas = lista(QStringLiteral("Tablas"), QStringLiteral(","));
    const QStringList campos = lista(QStringLiteral("Campos"), QStringLiteral(","));
    // Restrictions are separated by "·" in this text, as ActualizarSentenciaSQL writes them, and
    // not by a comma like the other lists.
    const QStringList restricciones = lista(QStringLiteral("Restricciones"), QStringLiteral("·"));
    const QStringList ordenacion = lista(QStringLiteral("Ordenacion"), QStringLiteral(","));
    const QStringList vinculos = lista(QStringLiteral("Vinculos"), QStringLiteral(","));
    // A SELECT without columns is no statement.
    if (campos.isEmpty())
        return QString();

    // Each clause ends with CRLF. The preview turns these breaks into new lines, and the
    // validation turns them into blanks.
    QString r = QStringLiteral("SELECT ") + campos.join(QStringLiteral(", ")) + CRLF;
    if (vinculos.isEmpty()) {
        if (!tablas.isEmpty())
            r += QStringLiteral("FROM ") + tablas.join(QStringLiteral(", ")) + CRLF;
    } else {
        // With links, only the first table follows FROM; the others come in through the JOIN lines
        // built from their links. value(0) gives an empty text, not a failure, when the list has
        // no tables.
        const QString primera = tablas.value(0);
        r += QStringLiteral("FROM ") + primera + CRLF;
        // Marks the border between the head of a join (its kind and table) and its condition, so
        // that the two can be split again below. CaracterLibre receives the text of all the links
        // for its choice.
        const QString separador = CaracterLibre(vinculos.join(QString()));
        QStringList lineas;
        for (QString v : vinculos) {
            // The suffix is a mark of this form and not SQL: it selects LEFT JOIN and has to be
            // removed from the condition.
            const bool exterior = v.contains(QLatin1String(" (No Restrictivo)"));
            v.remove(QStringLiteral(" (No Restrictivo)"));
            // The table to join is the one on the left of "=", unless that is the table already in
            // FROM. With PEDIDOS first, "PEDIDOS.Cliente=CLIENTES.Codigo" gives "JOIN CLIENTES ON"
            // followed by the link. The comparison ignores case.
            QString tabla = v.section(u'=', 0, 0).section(u'.', 0, 0).trimmed();
            if (tabla.compare(primera, Qt::CaseInsensitive) == 0)
                tabla = v.section(u'=', 1).section(u'.', 0, 0).trimmed();
            lineas << (exterior ? QStringLiteral("LEFT JOIN") : QStringLiteral("JOIN")) + u' ' + tabla +
                          QStringLiteral(" ON ") + separador + v;
        }
        // Links with the same head become one join, their conditions tied with AND: two links from
        // PEDIDOS to LINEAS, by Serie and by Numero, give a single JOIN LINEAS with both
        // equalities. The inner loop runs backwards because it removes lines as it merges them.
        for (int i = 0; i < lineas.size(); ++i) {
            const QString cabeza = lineas[i].section(separador, 0, 0);
            for (int j = lineas.size() - 1; j > i; --j)
                if (lineas[j].section(separador, 0, 0) == cabeza) {
                    lineas[i] += QStringLiteral(" AND ") + lineas[j].section(separador, 1);
                    lineas.removeAt(j);
                }
        }
        for (QString l : lineas)
            r += l.replace(separador, QStringLiteral(" ")) + CRLF;
    }
    if (!restricciones.isEmpty())
        r += QStringLiteral("WHERE ") + restricciones.join(QStringLiteral(" AND ")) + CRLF;
    if (!ordenacion.isEmpty()) {
        QStringList claves;
        for (const QString& o : ordenacion) {
            const bool desc = o.contains(QLatin1String(" DESC"));
            if (o.startsWith(QLatin1String("_Expresion"))) {
                // An expression column is sorted by its title as a name:
                // a title literal would be a constant sort key.
                QString titulo = o.mid(o.indexOf(QLatin1String(" AS ")) + 4);
                // Leaves only the bare title: the sort mark goes, then the outer quotes, and
                // doubled apostrophes become single ones. "_Expresion AS 'Importe' DESC" ends up
                // as "[Importe] DESC". A "]" inside the title is doubled, as a bracketed name
                // requires.
                titulo.remove(QStringLiteral(" DESC"));
                titulo = titulo.trimmed();
                if (titulo.startsWith(u'\'') && titulo.endsWith(u'\'') && titulo.size() >= 2)
                    titulo = titulo.mid(1, titulo.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
                claves << u'[' + titulo.replace(u']', QStringLiteral("]]")) + u']' +
                              (desc ? QStringLiteral(" DESC") : QString());
            } else {
                // Only the text before the first blank is a sort key; a title after it is dropped
                // and DESC is put back: "CLIENTES.Nombre AS 'Cliente' DESC" becomes
                // "CLIENTES.Nombre DESC".
                claves << o.section(u' ', 0, 0) + (desc ? QStringLiteral(" DESC") : QString());
            }
        }
        r += QStringLiteral("ORDER BY ") + claves.join(QStringLiteral(", ")) + CRLF;
    }
    return r;
}

void TfGENECINF::ActualizarSentenciaSQL(const QString& Opciones)
{
    // Stops re-entry: filling the memo or the grid can cause the lists to be drawn, and drawing
    // calls this method again. "Forzado" does not lift this guard.
    if (m_actualizando)
        return;
    auto conComas = [](QStringList items, const QString& Separador) {
        for (QString& i : items)
            i.replace(u',', Coma);
        return Unir(items, Separador);
    };
    const QString coma = QStringLiteral(",");
    // Packs the lists that shape the statement into one text, the form GenerarSentenciaSQL
    // expects, with the commas of every item escaped. Groups and totals are absent because they do
    // not change the SQL.
    const QString definicion = QStringLiteral("Tablas=") + conComas(Items(LBTablas), coma) + CRLF +
                               QStringLiteral("Campos=") + conComas(Items(LBColumnas), coma) + CRLF +
                               QStringLiteral("Restricciones=") + conComas(Items(LBRestricciones), QStringLiteral("·")) +
                               CRLF + QStringLiteral("Ordenacion=") + conComas(Items(LBOrdenacion), coma) + CRLF +
                               QStringLiteral("Vinculos=") + conComas(Items(LBVinculos), coma);
    const QString sentencia = GenerarSentenciaSQL(definicion);
    // An unchanged statement ends the work here, without touching preview or grid. A change that
    // leaves the SQL alone, such as one in the groups, therefore needs "Forzado" to reach
    // ReconstruirRejilla.
    if (sentencia == Sentencia() && !Opciones.contains(QLatin1String("Forzado")))
        return;
    // Raised only while the memo is filled; ReconstruirRejilla raises and lowers the flag again
    // for its own work.
    m_actualizando = true;
    MemoSentenciaSQL->setPlainText(sentencia);
    HtmlSentencia = HtmlDeSentencia(sentencia);
    m_actualizando = false;
    if (fGENEINIC) {
        try {
            fGENEINIC->MostrarTextoEnWebBrowser(HtmlSentencia, WebBrowser1);
        } catch (const std::exception&) {
            // The preview is a convenience; the statement is in the memo.
        }
    }
    ReconstruirRejilla();
}

void TfGENECINF::ReconstruirRejilla()
{
    // The old columns are known by their text before " AS ", so a column whose title changes, or
    // which moves in the list, keeps its width. This has to be collected before the grid is
    // cleared.
    QStringList anteriores;
    for (int i = 0; i < SGFormatoColumnas->ColCount(); ++i)
        anteriores << Antes(SGFormatoColumnas->Cells(i, 1), QStringLiteral(" AS "));
    const QList<int> anchosAnteriores = AnchosColumnas;
    const QStringList columnas = Items(LBColumnas);
    const QStringList grupos = Items(LBGrupos);
    const QFontMetrics metrica(SGFormatoColumnas->font());
    QList<int> anchos;
    for (const QString& c : columnas) {
        const QString titulo = TituloColumna(c);
        const int anchoTexto = metrica.horizontalAdvance(titulo) + 8;
        const qsizetype previa = anteriores.indexOf(Antes(c, QStringLiteral(" AS ")));
        // A column used as a group gets -1 and is hidden. When it stops being a group, the -1 is
        // replaced by the width of its title, since the earlier pixel width was not kept. New
        // columns also start at the width of their title.
        if (grupos.contains(c) || grupos.contains(QStringLiteral("_Expresion AS ") + Literal(titulo)))
            anchos << -1;
        else if (previa >= 0 && previa < anchosAnteriores.size())
            anchos << (anchosAnteriores[previa] == -1 ? anchoTexto : anchosAnteriores[previa]);
        else
            anchos << anchoTexto;
    }
    // The calls below resize sections, and the resize handler would write those sizes into
    // AnchosColumnas, which still describes the old columns.
    m_actualizando = true;
    SGFormatoColumnas->horizontalHeader()->reset();
    // Going through zero columns discards the old cells and sections, so the new columns start
    // again in the order of the list.
    SGFormatoColumnas->SetColCount(0);
    SGFormatoColumnas->SetColCount(int(columnas.size()));
    SGFormatoColumnas->SetRowCount(3);
    for (int i = 0; i < columnas.size(); ++i) {
        SGFormatoColumnas->SetCells(i, 0, TituloColumna(columnas[i]));
        SGFormatoColumnas->SetCells(i, 1, columnas[i]);
        // Marks the widths as worth storing, so from here on TextoFormatoColumnas writes them.
        SGFormatoColumnas->SetCells(i, 2, QStringLiteral("Formato"));
        SGFormatoColumnas->setColumnHidden(i, anchos[i] == -1);
        if (anchos[i] >= 0)
            SGFormatoColumnas->setColumnWidth(i, anchos[i]);
    }
    AnchosColumnas = anchos;
    m_actualizando = false;
    PaintBox1->update();
}

QString TfGENECINF::ParametrosSentencia(const QString& Sentencia)
{
    // Line breaks become blanks because a blank is what ends a parameter name below.
    QString texto = QString(Sentencia).replace(CRLF, QStringLiteral(" "));
    QStringList r;
    for (const char* prefijo : {":#", ":&", ":$", ":*"}) {
        const QString p = QString::fromLatin1(prefijo);
        const QString separador = CaracterLibre(texto);
        texto.replace(p, separador);
        qsizetype i;
        while ((i = texto.indexOf(separador)) >= 0) {
            // A name runs to the next blank or to the end of the text, and one comma at its end is
            // dropped. In a statement a parameter must therefore be followed by a blank, a comma
            // or nothing.
            qsizetype fin = texto.indexOf(u' ', i + 1);
            if (fin < 0)
                fin = texto.size();
            QString nombre = texto.mid(i + 1, fin - i - 1);
            if (nombre.endsWith(u','))
                nombre.chop(1);
            if (!r.contains(p + nombre))
                r << p + nombre;
            // Removes every use of the parameter just noted, which gives each name once and lets
            // the loop end. "A.Alta >= :&Dia AND A.Baja <= :&Dia" yields a single ":&Dia".
            // SustituirParametro protects longer names such as ":&Dia2".
            texto = SustituirParametro(texto, separador + nombre, QStringLiteral(" "));
        }
    }
    // One parameter to a line, grouped by prefix in the order of the loop above and not by
    // position in the statement.
    return r.isEmpty() ? QString() : r.join(CRLF) + CRLF;
}

QString TfGENECINF::TitulosSentencia(const QString& Sentencia)
{
    QString texto = QString(Sentencia).replace(CRLF, QStringLiteral(" "));
    const QString marca = QStringLiteral(" AS '");
    QStringList r;
    qsizetype i;
    while ((i = texto.indexOf(marca)) >= 0) {
        const qsizetype inicio = i + marca.size();
        qsizetype fin = texto.indexOf(u'\'', inicio);
        // A title without a closing quote is taken to reach the end of the text.
        if (fin < 0)
            fin = texto.size();
        // The quotes stay part of the result, so that HtmlDeSentencia colours the quoted title and
        // not the same word elsewhere: "A.B AS 'Uno', A.C AS 'Dos'" gives 'Uno' and 'Dos'.
        const QString titulo = u'\'' + texto.mid(inicio, fin - inicio) + u'\'';
        if (!r.contains(titulo))
            r << titulo;
        texto.replace(i, fin + 1 - i, QStringLiteral(" "));
    }
    return r.isEmpty() ? QString() : r.join(CRLF) + CRLF;
}

QString TfGENECINF::HtmlDeSentencia(const QString& Sentencia)
{
    // Escaped first: a "<" of a condition must stay visible.
    QString cuerpo = Escapar(Sentencia).replace(CRLF, QStringLiteral("<br>"));
    // Only the first SELECT is replaced here; 7 is the length of the word with its blank.
    if (const qsizetype i = cuerpo.indexOf(QLatin1String("SELECT ")); i >= 0)
        cuerpo.replace(i, 7, QStringLiteral("<b>SELECT </b>"));
    const struct {
        const char* buscado;
        const char* nuevo;
    } negritas[] = {
        {" AS ", "<b> AS </b>"},       {"FROM ", "<b> FROM </b>"}, {"LEFT ", "<b>LEFT </b>"},
        {"JOIN ", "<b>JOIN </b>"},     {" ON ", "<b> ON </b>"},    {"WHERE ", "<b>WHERE </b>"},
        {" AND ", "<b> AND </b>"},     {"ORDER BY ", "<b>ORDER BY </b>"}, {" DESC", "<b> DESC</b>"},
    };
    for (const auto& n : negritas)
        cuerpo.replace(QString::fromLatin1(n.buscado), QString::fromLatin1(n.nuevo));
    // Titles and parameters are taken from the plain statement but looked up in escaped text, so
    // each must be escaped in the same way to be found.
    for (const QString& t : TStringList::TextLines(TitulosSentencia(Sentencia)))
        cuerpo.replace(Escapar(t), QStringLiteral("<font color=\"#0000FF\">") + Escapar(t) + QStringLiteral("</font>"));
    for (const QString& p : TStringList::TextLines(ParametrosSentencia(Sentencia)))
        cuerpo = SustituirParametro(cuerpo, Escapar(p),
                                    QStringLiteral("<font color=\"#FF0000\">") + Escapar(p) + QStringLiteral("</font>"));
    // The colours are filled in before the body is appended. A statement may contain "%1" itself,
    // in a LIKE for example, and arg would take that for a place of its own.
    return QStringLiteral("<html><body bgcolor=\"%1\"><font face=\"Verdana\" size=\"1.5\" color=\"%2\">")
               .arg(ColorHtml(TStyleManager::GetSystemColor(clSilver)), ColorHtml(TStyleManager::GetSystemColor(clBlack))) +
           cuerpo + QStringLiteral("</font></body></html>");
}

// Checks first that the sort order begins with the groups, offering to correct it, and then runs
// the statement for one row with sample values. The answer of that run is returned; a text
// starting with "Error" means failure, which is what GuardarInforme looks for. With "Silenciosa"
// there are no questions, no correction and no report on screen.
QString TfGENECINF::ValidarInforme(const QString& Opciones)
{
    const QStringList grupos = Items(LBGrupos);
    QStringList orden = Items(LBOrdenacion);
    // Fewer sort keys than groups is already an anomaly, and testing it first keeps orden[i]
    // within range in the loop.
    bool anomalia = orden.size() < grupos.size();
    // Only the text before the first blank is compared, so a DESC or a title makes no difference.
    for (int i = 0; !anomalia && i < grupos.size(); ++i)
        anomalia = orden[i].section(u' ', 0, 0) != grupos[i].section(u' ', 0, 0);
    if (anomalia && !Opciones.contains(QLatin1String("Silenciosa"))) {
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("La secuencia de Ordenación deberia ser idéntica a la de los Grupos en sus "
                                           "primeros elementos. ¿Desea corregir esta anomalía?"),
                            QStringLiteral("NO"), respuesta);
        if (respuesta == QLatin1String("SI")) {
            // The groups go in front and later repetitions are removed, so the first appearance
            // stays: with group A.Zona and order A.Nombre, A.Zona the result is A.Zona, A.Nombre.
            orden = grupos + orden;
            for (int i = 0; i < orden.size(); ++i) {
                const QString clave = Antes(orden[i], QStringLiteral(" AS "));
                for (int j = orden.size() - 1; j > i; --j)
                    if (Antes(orden[j], QStringLiteral(" AS ")) == clave) {
                        orden.removeAt(j);
                        break;
                    }
            }
            LBOrdenacion->clear();
            LBOrdenacion->addItems(orden);
            // Done at once and not left to the next drawing, because the statement tested below
            // must already have the corrected order.
            ActualizarSentenciaSQL(QStringLiteral("Forzado"));
        }
    }

    QString prueba = Sentencia().replace(CRLF, QStringLiteral(" "));
    // One row is enough to learn whether the server accepts the statement, and it spares reading a
    // large table.
    if (const qsizetype i = prueba.indexOf(QLatin1String("SELECT ")); i >= 0)
        prueba.replace(i, 7, QStringLiteral("SELECT TOP 1 "));
    // Each parameter gets a value that fits its prefix: ":#" an unquoted 0, ":&" a quoted date,
    // the rest a quoted empty text. "Fecha >= :&Desde" is tested as "Fecha >= '1/1/1900'".
    for (const QString& p : TStringList::TextLines(ParametrosSentencia(Sentencia()))) {
        QString valor;
        if (p.startsWith(QLatin1String(":#")))
            valor = QStringLiteral("0");
        else if (p.startsWith(QLatin1String(":&")))
            valor = QStringLiteral("'1/1/1900'");
        else
            // An empty text, also for a list: an empty quoted name is no value.
            valor = QStringLiteral("''");
        prueba = SustituirParametro(prueba, p, valor);
    }
    const QString resultado = TModuloDatos::EjecutarSentenciaSQL(prueba, QStringLiteral("Database"),
                                                                 QStringLiteral("Silenciosa"));
    if (!Opciones.contains(QLatin1String("Silenciosa"))) {
        if (resultado.startsWith(QLatin1String("Error"))) {
            // The server's text is escaped before it goes into the page, so that a "<" in it is
            // shown and not read as a tag.
            const QString html = QStringLiteral("<font face=\"Verdana\" size=\"%1\"><b>La Sentencia SQL es incorrecta</b>"
                                                "<br><br><font color=\"#FF0000\">")
                                     .arg(TfGENEINIC::ScaleValue(2)) +
                                 Escapar(resultado).replace(CRLF, QStringLiteral("<br>")) +
                                 QStringLiteral("</font></font>");
            MostrarDetalle(html, QStringLiteral("Informe de Validación de la Sentencia SQL"),
                           QStringLiteral("Interprete=HTML\r\nFormato=550,250"));
        } else {
            MensajeInformacion(QStringLiteral("El informe es correcto"));
        }
    }
    return resultado;
}

// --- Storage ---

bool TfGENECINF::GuardarInforme(const QString& Nombre, const QString& Opciones)
{
    // A new report has no columns and so no statement yet; "Nuevo" skips a validation it could not
    // pass. Otherwise a report with errors is saved only if the user insists, and false tells the
    // caller that nothing was written.
    if (!Opciones.contains(QLatin1String("Nuevo")) &&
        ValidarInforme(QStringLiteral("Silenciosa")).startsWith(QLatin1String("Error"))) {
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("El informe contiene errores. ¿Desea continuar con la grabación?"),
                            QStringLiteral("NO"), respuesta);
        if (respuesta != QLatin1String("SI"))
            return false;
    }
    const TCursorEspera cursor;
    // The old row goes and the new one comes in one transaction: a failed
    // insertion keeps the report as it was.
    TKVODatabase* db = fGENEINIC ? fGENEINIC->ConexionKVO(QStringLiteral("Database")) : nullptr;
    // A transaction is started, committed or rolled back here only if none was open. Inside
    // someone else's transaction that decision stays with its owner.
    const bool propia = db && db->Connected() && !db->InTransaction();
    bool resultado = true;
    try {
        if (propia)
            db->StartTransaction();
        // The silent call answers failure as text, so it is turned into an exception to reach the
        // rollback below. Deleting by name also means that saving under an existing name replaces
        // that report.
        const QString borrado = TModuloDatos::EjecutarSentenciaSQL(QStringLiteral("DELETE FROM ") + CondicionInforme(Nombre),
                                                                   QStringLiteral("Database"), QStringLiteral("Silenciosa"));
        if (borrado.startsWith(QLatin1String("Error")))
            throw Exception(borrado.section(QStringLiteral("Motivo: "), 1));
        if (!Filtro->Active() && !(fGENEINIC && fGENEINIC->AperturaTablaOK(Filtro)))
            throw Exception(QStringLiteral("No se puede abrir la tabla FILTRO"));
        Filtro->Insert();
        Filtro->FieldByName(QStringLiteral("NombreTabla"))->SetAsString(TipoInforme());
        Filtro->FieldByName(QStringLiteral("Descripcion"))->SetAsString(Nombre);
        // Both forms are stored: the finished SQL in Filtro and the definition it came from in
        // Instrucciones. EsInformeModificado compares both, so they must be written together.
        Filtro->FieldByName(QStringLiteral("Filtro"))->SetAsString(Sentencia());
        Filtro->FieldByName(QStringLiteral("Instrucciones"))->SetAsString(TextoDefinicion());
        Filtro->Post();
        if (propia)
            db->Commit();
    } catch (const std::exception& e) {
        resultado = false;
        // The pending insertion is cancelled before the rollback. An error during this tidying is
        // swallowed so that the user sees the reason of the first one.
        try {
            if (Filtro->State() == dsInsert)
                Filtro->Cancel();
            if (propia && db->InTransaction())
                db->Rollback();
        } catch (const std::exception&) {
        }
        MensajeAviso(QStringLiteral("¡No ha sido posible grabar el registro!. Motivo: ") + MotivoDe(e));
    }
    // Runs after success and failure alike, so the table is not left open or in insertion for the
    // next save or import.
    try {
        if (Filtro->State() == dsInsert)
            Filtro->Cancel();
        Filtro->Close();
    } catch (const std::exception&) {
    }
    return resultado;
}

namespace {

// One column of the stored row of a report; Encontrado tells whether it exists.
QString LeerInforme(const QString& Nombre, const QString& Columna, bool* Encontrado = nullptr)
{
    // Set to false before any exit, so that a missing connection or a failed query also reads as
    // not found. The flag is needed because an empty column and a missing row return the same
    // empty text.
    if (Encontrado)
        *Encontrado = false;
    TADOConnection* conexion = fGENEINIC ? fGENEINIC->ConexionADO(QStringLiteral("ADOConnection")) : nullptr;
    if (!conexion)
        return QString();
    try {
        TADOQuery q;
        q.SetConnection(conexion);
        q.SQL().SetText(QStringLiteral("SELECT ") + Columna + QStringLiteral(" FROM ") + CondicionInforme(Nombre));
        q.Open();
        if (q.Eof())
            return QString();
        if (Encontrado)
            *Encontrado = true;
        return q.Fields(0)->AsString();
    } catch (const std::exception&) {
        return QString();
    }
}

} // namespace

QString TfGENECINF::PrimerInforme(const QString& Funcion, const QString& Condicion) const
{
    // Funcion is MIN or MAX, and Condicion, when given, continues the WHERE with its own AND. An
    // error is answered as an empty name, which callers treat as no report.
    const QString r = TModuloDatos::EjecutarSentenciaSQL(QStringLiteral("SELECT ") + Funcion +
                                                             QStringLiteral("(Descripcion) FROM ") + CondicionTipo() +
                                                             Condicion,
                                                         QStringLiteral("Database"), QStringLiteral("Silenciosa"));
    return r.startsWith(QLatin1String("Error")) ? QString() : r;
}

// Resets lists, options and access texts before reading, so a name without a stored row gives an
// empty report under that name. pbNuevoClick relies on this to start a new one.
void TfGENECINF::CargarInforme(const QString& Nombre)
{
    edNombreInforme->SetText(Nombre);
    for (TListBox* l : {LBTablas, LBColumnas, LBRestricciones, LBOrdenacion, LBVinculos, LBGrupos, LBSumatorios})
        l->clear();
    FormatoColumnar->setChecked(true);
    NumeroColumnasFicha->setValue(1);
    NumeroLineasMemoFicha->setValue(3);
    OrientacionApaisada->setChecked(false);
    SepararPorPaginas->setChecked(false);
    UsuariosAutorizados.clear();
    AplicacionesContenedoras.clear();

    bool encontrado = false;
    const QString definicion = LeerInforme(Nombre, QStringLiteral("Instrucciones"), &encontrado);
    QString formato;
    if (encontrado) {
        // Empty pieces are dropped by Partir, and only then is "[coma]" turned back into a comma;
        // the other order would split an item at its own commas.
        auto cargar = [&](TListBox* Lista, const QString& Linea, bool ConComas) {
            for (QString item : Partir(ValorLinea(definicion, Linea), QStringLiteral(","))) {
                if (ConComas)
                    item.replace(Coma, QStringLiteral(","));
                Lista->addItem(item);
            }
        };
        cargar(LBTablas, QStringLiteral("ListaTablas"), false);
        cargar(LBColumnas, QStringLiteral("ListaColumnas"), true);
        cargar(LBRestricciones, QStringLiteral("ListaRestricciones"), true);
        cargar(LBOrdenacion, QStringLiteral("ListaOrdenacion"), false);
        cargar(LBVinculos, QStringLiteral("ListaVinculos"), false);
        cargar(LBGrupos, QStringLiteral("ListaGrupos"), false);
        cargar(LBSumatorios, QStringLiteral("ListaSumatorios"), false);
        const QString opciones = ValorLinea(definicion, QStringLiteral("Opciones"));
        if (opciones.contains(QLatin1String("FormatoFicha"))) {
            FormatoFicha->setChecked(true);
            // "FormatoFicha(2,3)," gives "2,3": two columns and three memo lines. A missing number
            // reads as 0, which the spin boxes raise to their minimum of 1.
            const QString numeros = opciones.section(QStringLiteral("FormatoFicha("), 1).section(u')', 0, 0);
            NumeroColumnasFicha->setValue(numeros.section(u',', 0, 0).toInt());
            NumeroLineasMemoFicha->setValue(numeros.section(u',', 1, 1).toInt());
        }
        if (opciones.contains(QLatin1String("FormatoColumnar")))
            FormatoColumnar->setChecked(true);
        // Has to be restored before the widths are computed further down, since PapelMilimetros
        // depends on it.
        OrientacionApaisada->setChecked(opciones.contains(QLatin1String("OrientacionApaisada")));
        SepararPorPaginas->setChecked(opciones.contains(QLatin1String("SepararPorPaginas")));
        formato = ValorLinea(definicion, QStringLiteral("FormatoColumnas"));
        UsuariosAutorizados = ValorLinea(definicion, QStringLiteral("UsuariosAutorizados"));
        AplicacionesContenedoras = ValorLinea(definicion, QStringLiteral("AplicacionesContenedoras"));
    }

    const QStringList columnas = Items(LBColumnas);
    const QStringList anchos = Partir(formato, QStringLiteral("|"));
    // Stored widths are matched to columns by position alone, so they are used only when both
    // counts agree; otherwise each column takes the width of its title.
    const bool conAnchos = !columnas.isEmpty() && anchos.size() == columnas.size();
    m_actualizando = true;
    SGFormatoColumnas->SetColCount(0);
    SGFormatoColumnas->SetColCount(int(columnas.size()));
    SGFormatoColumnas->SetRowCount(3);
    AnchosColumnas.clear();
    const QFontMetrics metrica(SGFormatoColumnas->font());
    for (int i = 0; i < columnas.size(); ++i) {
        SGFormatoColumnas->SetCells(i, 0, TituloColumna(columnas[i]));
        SGFormatoColumnas->SetCells(i, 1, columnas[i]);
        int ancho = metrica.horizontalAdvance(TituloColumna(columnas[i])) + 8;
        if (conAnchos) {
            SGFormatoColumnas->SetCells(i, 2, QStringLiteral("Formato"));
            double porcentaje = 0;
            // Tested before the number conversion, which would accept "-1" as a percentage and
            // lose the hidden mark.
            if (anchos[i] == QLatin1String("-1"))
                ancho = -1;
            else if (TryStrToFloat(anchos[i], porcentaje))
                ancho = qRound(porcentaje * PapelMilimetros() * PixelesPorMilimetro / 100.0);
        }
        AnchosColumnas << ancho;
        SGFormatoColumnas->setColumnHidden(i, ancho == -1);
        if (ancho >= 0)
            SGFormatoColumnas->setColumnWidth(i, ancho);
    }
    m_actualizando = false;
    // Comes after the grid is filled: if the statement differs from the last one,
    // ReconstruirRejilla takes over the widths from AnchosColumnas and row 1, which must by now
    // describe this report.
    ActualizarSentenciaSQL(QString());
    MostrarPanelFormato();
}

bool TfGENECINF::EsInformeModificado()
{
    // A form without a report name has nothing to save and counts as unmodified.
    const QString nombre = edNombreInforme->Text();
    if (nombre.isEmpty())
        return false;
    // Line ends are made equal on both sides, so a statement stored with other breaks does not
    // count as a change.
    if (LeerInforme(nombre, QStringLiteral("Filtro")).replace(CRLF, QStringLiteral("\n")) !=
        QString(Sentencia()).replace(CRLF, QStringLiteral("\n")))
        return true;
    // The definition is compared exactly. It is never empty, so a row that is missing or cannot be
    // read counts as modified.
    return LeerInforme(nombre, QStringLiteral("Instrucciones")) != TextoDefinicion();
}

void TfGENECINF::MostrarPanelFormato() { PanelFormatoColumnas->setVisible(FormatoColumnar->isChecked()); }

// --- Report commands ---

bool TfGENECINF::GuardarSiModificado(const QString& Pregunta)
{
    // True means the caller may go on: nothing had changed, the user chose to drop the changes, or
    // they were saved. False comes only from a wanted save that was not carried out.
    if (!EsInformeModificado())
        return true;
    QString respuesta;
    MensajeConfirmacion(Pregunta, QStringLiteral("NO"), respuesta);
    if (respuesta != QLatin1String("SI"))
        return true;
    return GuardarInforme(edNombreInforme->Text(), QString());
}

void TfGENECINF::pbBuscarClick()
{
    if (!GuardarSiModificado(QStringLiteral("¿Desea guardar los cambios del informe actual?")))
        return;
    Variant valores;
    if (!BuscarDatosFiltrados(QStringLiteral("FILTRO"), 2,
                              QStringLiteral("(NombreTabla = ") + Literal(TipoInforme()) + u')',
                              QStringLiteral("CamposVisibles=Descripcion"), valores))
        return;
    // Without an array of values no row was chosen, and the current report stays.
    if (!valores.IsArray())
        return;
    // The classic search answers the description; the general one the key.
    const QString nombre = valores.ArrayCount() >= 2   ? valores[1].AsString()
                           : valores.ArrayCount() == 1 ? valores[0].AsString()
                                                       : QString();
    if (!nombre.isEmpty())
        CargarInforme(nombre);
}

void TfGENECINF::pbNuevoClick()
{
    if (!GuardarSiModificado(QStringLiteral("¿Desea guardar las modificaciones al informe anterior?")))
        return;
    QString nombre;
    MensajePregunta(QStringLiteral("Introduzca el Nombre del Nuevo Informe: "), nombre);
    nombre = nombre.trimmed();
    if (nombre.isEmpty())
        return;
    bool existe = false;
    // Needed because GuardarInforme deletes the row of that name before inserting: without this
    // check a new report would wipe out an existing one.
    LeerInforme(nombre, QStringLiteral("Descripcion"), &existe);
    if (existe) {
        MensajeAviso(QStringLiteral("¡El nombre del informe indicado ya existe!"));
        return;
    }
    LimpiarDefinicion();
    // No row exists yet, so this just sets the name and the default options; the save that follows
    // then writes the empty definition.
    CargarInforme(nombre);
    GuardarInforme(nombre, QStringLiteral("Nuevo"));
    PageControl1->setCurrentWidget(TabConfiguracion);
}

void TfGENECINF::pbGuardarClick()
{
    if (!edNombreInforme->Text().isEmpty())
        GuardarInforme(edNombreInforme->Text(), QString());
}

void TfGENECINF::pbGuardar2_ComoClick()
{
    // The current name is offered as a starting point. Loading after the save makes the new report
    // the current one; if the save does not happen, the form stays on the old one.
    QString nombre = edNombreInforme->Text();
    MensajePregunta(QStringLiteral("Introduzca el Nombre del Nuevo Informe: "), nombre);
    nombre = nombre.trimmed();
    if (nombre.isEmpty())
        return;
    if (GuardarInforme(nombre, QString()))
        CargarInforme(nombre);
}

void TfGENECINF::pbEliminarClick()
{
    const QString nombre = edNombreInforme->Text();
    if (nombre.isEmpty())
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Está seguro de que quiere eliminar el Informe actual?"), QStringLiteral("NO"),
                        respuesta);
    if (respuesta != QLatin1String("SI"))
        return;
    TModuloDatos::EjecutarSentenciaSQL(QStringLiteral("DELETE FROM ") + CondicionInforme(nombre),
                                       QStringLiteral("Database"), QString());
    // Moves to the nearest name before the deleted one, or else to the first that remains: of A, B
    // and C, deleting B shows A, and deleting A shows B.
    QString otro = PrimerInforme(QStringLiteral("MAX"), QStringLiteral("    AND Descripcion < ") + Literal(nombre));
    if (otro.isEmpty())
        otro = PrimerInforme(QStringLiteral("MIN"), QString());
    LimpiarDefinicion();
    if (otro.isEmpty()) {
        edNombreInforme->SetText(QString());
        // Memo and lists are both empty by now, so the statements compare equal; without "Forzado"
        // the preview would go on showing the deleted report.
        ActualizarSentenciaSQL(QStringLiteral("Forzado"));
    } else {
        CargarInforme(otro);
    }
}

void TfGENECINF::pbValidar_InformeClick() { ValidarInforme(QString()); }

void TfGENECINF::pbImprimirClick()
{
    const QString nombre = edNombreInforme->Text();
    if (nombre.isEmpty())
        return;
    if (EsInformeModificado()) {
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("El informe debe ser guardado antes de imprimir. ¿Desea continuar?"),
                            QStringLiteral("NO"), respuesta);
        if (respuesta != QLatin1String("SI") || !GuardarInforme(nombre, QString()))
            return;
    }
    // The printing form is created by class name and gets the report through this global, so it
    // must be set before the call.
    InformeSeleccionado = nombre;
    TForm* runner = nullptr;
    if (!TModuloDatos::LlamarPrograma(QStringLiteral("TfGENEUINF"), runner, QStringLiteral("fGENEUINF"),
                                      QStringLiteral("Create")))
        MensajeAviso(QStringLiteral("El programa de impresión de informes personalizados no está disponible"));
}

void TfGENECINF::pbCopiar2_AOtrasEmpresasClick()
{
    const QString nombre = edNombreInforme->Text();
    if (nombre.isEmpty())
        return;
    QString respuesta;
    MensajeConfirmacion(
        QStringLiteral("Esta opción copiará el registro actual en la empresa destino. ¿Desea continuar?"),
        QStringLiteral("NO"), respuesta);
    if (respuesta != QLatin1String("SI") || !fGENEINIC || !fGENECOPI)
        return;
    if (!Filtro->Active() && !fGENEINIC->AperturaTablaOK(Filtro))
        return;
    try {
        // The filter narrows the table to the stored row of this report, the one handed over for
        // copying. Edits that have not been saved are not part of it.
        Filtro->SetFilter(QStringLiteral("NombreTabla=") + Literal(TipoInforme()) + QStringLiteral(" AND ") +
                          QStringLiteral("Descripcion=") + Literal(nombre));
        Filtro->SetFiltered(true);
        Filtro->First();
        if (!Filtro->Eof())
            fGENECOPI->CopiarRegistrosAOtrasEmpresas(Filtro, QStringLiteral("SinPreguntar"));
    } catch (const std::exception& e) {
        MensajeAviso(MotivoDe(e));
    }
    // The filter must go even after a failure, because GuardarInforme and the import use this same
    // table.
    try {
        Filtro->SetFiltered(false);
        Filtro->SetFilter(QString());
        Filtro->Close();
    } catch (const std::exception&) {
    }
}

void TfGENECINF::pbExportarClick()
{
    const QString nombre = edNombreInforme->Text();
    if (nombre.isEmpty() || !ModuloDatos)
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("Se guadarán los datos del registro actual previamente. ¿Desea continuar en "
                                       "cualquier caso?"),
                        QStringLiteral("NO"), respuesta);
    // The export reads the row from the database and not from the form, so it goes on only after a
    // successful save.
    if (respuesta != QLatin1String("SI") || !GuardarInforme(nombre, QString()))
        return;
    TSaveDialog* dialogo = ModuloDatos->SaveDialog1;
    dialogo->SetTitle(QStringLiteral("Exportar a un Archivo de Texto"));
    dialogo->SetFileName(QStringLiteral("INFORME.TXT"));
    if (dialogo->Execute()) {
        try {
            TADOQuery q;
            q.SetConnection(fGENEINIC->ConexionADO(QStringLiteral("ADOConnection")));
            q.SQL().SetText(QStringLiteral("SELECT * FROM ") + CondicionInforme(nombre));
            q.Open();
            const QString texto = TModuloDatos::CopiarRegistroAlBufferConNombres(&q, QStringLiteral("FormatoINI"));
            TStringList lineas;
            lineas.SetText(texto);
            lineas.SaveToFile(dialogo->FileName());
        } catch (const std::exception& e) {
            MensajeAviso(MotivoDe(e));
        }
    }
    // The dialog belongs to the data module and is shared, so the suggested name must not remain
    // for its next user.
    dialogo->SetFileName(QString());
}

void TfGENECINF::pbImportarClick()
{
    if (!ModuloDatos)
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Desea guadar los datos del registro actual previamente?"), QStringLiteral("NO"),
                        respuesta);
    if (respuesta == QLatin1String("SI") && !edNombreInforme->Text().isEmpty())
        GuardarInforme(edNombreInforme->Text(), QString());
    TOpenDialog* dialogo = ModuloDatos->OpenDialog1;
    dialogo->SetTitle(QStringLiteral("Importar desde un Archivo de Texto"));
    if (!dialogo->Execute())
        return;
    TStringList archivo;
    try {
        archivo.LoadFromFile(dialogo->FileName());
    } catch (const std::exception& e) {
        MensajeAviso(MotivoDe(e));
        return;
    }
    // The name inside the file is only a suggestion; the user can change it before anything is
    // written.
    QString nombre = archivo.Values(QStringLiteral("Descripcion"));
    MensajePregunta(QStringLiteral("Introduzca un nuevo nombre para el Informe:"), nombre);
    nombre = nombre.trimmed();
    if (nombre.isEmpty())
        return;
    // Each value is read from a single line of the file, where "·" stands for a line break; the
    // breaks are restored before storing.
    auto valor = [&](const QString& Campo) { return archivo.Values(Campo).replace(QStringLiteral("·"), CRLF); };
    try {
        if (!Filtro->Active() && !(fGENEINIC && fGENEINIC->AperturaTablaOK(Filtro)))
            throw Exception(QStringLiteral("No se puede abrir la tabla FILTRO"));
        // Only adds a row: unlike GuardarInforme, the import does not delete one of the same name
        // beforehand.
        Filtro->Insert();
        Filtro->FieldByName(QStringLiteral("NombreTabla"))->SetAsString(TipoInforme());
        Filtro->FieldByName(QStringLiteral("Descripcion"))->SetAsString(nombre);
        Filtro->FieldByName(QStringLiteral("Filtro"))->SetAsString(valor(QStringLiteral("Filtro")));
        Filtro->FieldByName(QStringLiteral("Instrucciones"))->SetAsString(valor(QStringLiteral("Instrucciones")));
        Filtro->Post();
        // The row is posted and the table closed before loading, since CargarInforme reads it back
        // through a separate query.
        Filtro->Close();
        CargarInforme(nombre);
    } catch (const std::exception& e) {
        try {
            if (Filtro->State() == dsInsert)
                Filtro->Cancel();
            Filtro->Close();
        } catch (const std::exception&) {
        }
        MensajeAviso(QStringLiteral("¡No ha sido posible grabar el registro!. Motivo: ") + MotivoDe(e));
    }
}

void TfGENECINF::pbMaximizarClick()
{
    if (fGENEINIC)
        fGENEINIC->SetFormDimensionStd(this, QStringLiteral("Fit"));
}

void TfGENECINF::pbSalirClick() { close(); }

void TfGENECINF::closeEvent(QCloseEvent* event)
{
    // Only "SI" saves; whatever the answer, the event goes on to the base class, and with
    // WA_DeleteOnClose the form is then destroyed.
    if (EsInformeModificado()) {
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("El informe ha sido modificado. ¿Desea guardarlo antes de salir?"),
                            QStringLiteral("NO"), respuesta);
        if (respuesta == QLatin1String("SI"))
            GuardarInforme(edNombreInforme->Text(), QString());
    }
    TForm::closeEvent(event);
}
