/*
 * Builds one dialog that already holds every icon, button and the answer field, then turns it into
 * the right kind of message each time it is shown. On show it copies the level, hides all the
 * optional parts and reveals those the level needs. On the first activation it translates the
 * texts and applies the selection markers, and on hide it hands back the typed answer and restores
 * cursor and font size. These steps share saved state and rely on running in that order, with the
 * global message variables filled in before the box is shown.
 */
#include "genew/datamodule/GENEMENS.h"

#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "platform/component/TApplication.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"

#include <QBoxLayout>
#include <QStyle>

namespace {

constexpr int AnchoCliente = 394;
constexpr int AltoPanel = 41;
constexpr int LadoImagen = 48;
// The window's height counts its borders: 29 of the designed 204.
constexpr int AltoBordes = 29;

// Starts hidden and without a picture: FormShow reveals the image that fits the message and
// CargarIcono fills it.
TImage* NuevaImagen(TComponent* owner, QWidget* parent, const QString& nombre)
{
    auto* imagen = new TImage(owner, parent);
    imagen->SetName(nombre);
    imagen->setGeometry(0, 0, LadoImagen, LadoImagen);
    imagen->hide();
    return imagen;
}

// The style's picture of a kind of message, looked up the first time one is
// shown: the icon theme's search costs more than the rest of the window.
void CargarIcono(TImage* imagen, QStyle::StandardPixmap icono)
{
    // A picture once loaded is kept for later messages; a style that yields no pixmap is asked
    // again the next time.
    if (imagen->Picture().isNull())
        imagen->SetPicture(imagen->style()->standardIcon(icono).pixmap(LadoImagen, LadoImagen));
}

// The modal result is what ends the dialog and tells the caller which button was pressed. The
// button starts hidden because FormShow decides which ones a message gets.
TButton* NuevoBoton(TComponent* owner, QWidget* parent, const QString& nombre, const QString& caption,
                    TModalResult resultado)
{
    auto* boton = new TButton(owner, parent);
    boton->SetName(nombre);
    boton->SetCaption(caption);
    boton->SetModalResult(resultado);
    boton->hide();
    return boton;
}

} // namespace

TfGENEMENS::TfGENEMENS(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENEMENS"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    SetPosition(TPosition::poScreenCenter);
    setFixedSize(AnchoCliente, 175);

    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);

    // The message panel takes no input: nothing on it reacts to the mouse.
    PanelMensaje = new TPanel(this, this);
    PanelMensaje->SetName(QStringLiteral("PanelMensaje"));
    PanelMensaje->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* fila = new QHBoxLayout(PanelMensaje);
    fila->setContentsMargins(16, 8, 16, 8);
    auto* hueco = new QWidget(PanelMensaje);
    // The four images lie on top of each other in this fixed 48 x 48 cell, outside the layout, so
    // changing the icon does not shift the text.
    hueco->setFixedSize(LadoImagen, LadoImagen);
    ImagenInformacion = NuevaImagen(this, hueco, QStringLiteral("ImagenInformacion"));
    ImagenExclamacion = NuevaImagen(this, hueco, QStringLiteral("ImagenExclamacion"));
    ImagenInterrogacion = NuevaImagen(this, hueco, QStringLiteral("ImagenInterrogacion"));
    ImagenError = NuevaImagen(this, hueco, QStringLiteral("ImagenError"));
    TextoMensaje = new TLabel(this, PanelMensaje);
    TextoMensaje->SetName(QStringLiteral("TextoMensaje"));
    TextoMensaje->setAlignment(Qt::AlignCenter);
    TextoMensaje->setWordWrap(true);
    QFont negrita = TextoMensaje->font();
    negrita.setBold(true);
    TextoMensaje->setFont(negrita);
    fila->addWidget(hueco, 0, Qt::AlignVCenter);
    fila->addWidget(TextoMensaje, 1);
    columna->addWidget(PanelMensaje, 1);

    PanelRespuesta = new TPanel(this, this);
    PanelRespuesta->SetName(QStringLiteral("PanelRespuesta"));
    PanelRespuesta->setFixedHeight(AltoPanel);
    auto* filaRespuesta = new QHBoxLayout(PanelRespuesta);
    filaRespuesta->setContentsMargins(16, 6, 16, 6);
    EditRespuesta = new TEdit(this, PanelRespuesta);
    EditRespuesta->SetName(QStringLiteral("EditRespuesta"));
    filaRespuesta->addWidget(EditRespuesta);
    columna->addWidget(PanelRespuesta);

    PanelBotones = new TPanel(this, this);
    PanelBotones->SetName(QStringLiteral("PanelBotones"));
    PanelBotones->setFixedHeight(AltoPanel);
    auto* filaBotones = new QHBoxLayout(PanelBotones);
    filaBotones->setContentsMargins(8, 6, 8, 6);
    pbSI = NuevoBoton(this, PanelBotones, QStringLiteral("pbSI"), QStringLiteral("&SI"), mrYes);
    pbAceptar = NuevoBoton(this, PanelBotones, QStringLiteral("pbAceptar"), QStringLiteral("&Aceptar"), mrOk);
    // pbAceptar and pbNO are both default buttons, which works because FormShow shows just one of
    // them at a time: pbNO for "C", pbAceptar for the other four levels.
    pbAceptar->SetDefault(true);
    pbNO = NuevoBoton(this, PanelBotones, QStringLiteral("pbNO"), QStringLiteral("&No"), mrNo);
    pbNO->SetDefault(true);
    pbNO->SetCancel(true);
    filaBotones->addStretch(1);
    filaBotones->addWidget(pbSI);
    filaBotones->addWidget(pbAceptar);
    filaBotones->addWidget(pbNO);
    filaBotones->addStretch(1);
    columna->addWidget(PanelBotones);

    OnShow = [this](TComponent* Sender) { FormShow(Sender); };
    OnActivate = [this](TComponent* Sender) { FormActivate(Sender); };
    OnHide = [this](TComponent* Sender) { FormHide(Sender); };

    // The first box built takes the global pointer and later ones leave it alone, which is why the
    // destructor clears it only when it points to this box.
    if (!fGENEMENS)
        fGENEMENS = this;
}

TfGENEMENS::~TfGENEMENS()
{
    if (fGENEMENS == this)
        fGENEMENS = nullptr;
}

void TfGENEMENS::FormShow(TComponent*)
{
    // Whatever cursor the program had, such as a wait cursor, is kept for FormHide to put back;
    // the user needs the normal one to answer.
    m_cursorPantalla = Screen()->Cursor();
    Screen()->SetCursor(crDefault);
    m_tipoMostrado = MensajeTipo;
    m_activada = false;

    // The scaled design height less the borders. At a scale of one this is 204 - 29 = 175, the
    // height set in the constructor.
    int alto = TfGENEINIC::ScaleValue(204, QString()) - AltoBordes;
    setFixedSize(width(), alto);
    TForm* principal = dynamic_cast<TForm*>(Application()->MainForm());
    // Centres the box over the main form once that form has been activated. Otherwise the screen
    // centring chosen in the constructor stands.
    if (fGENEINIC && fGENEINIC->MainFormActivated && principal) {
        const QRect marco = principal->frameGeometry();
        move(marco.left() + (marco.width() - frameGeometry().width()) / 2,
             marco.top() + (marco.height() - frameGeometry().height()) / 2);
    }

    if (fGENEINIC)
        fGENEINIC->ConfigurarAspecto(this);
    TextoMensaje->SetCaption(MensajeTexto);
    // Measured after ConfigurarAspecto and before any translation, so FormHide returns the label
    // to the configured size.
    m_tamanoFuente = TextoMensaje->font().pointSize();

    // The same box serves one message after another, so whatever the previous level showed is
    // hidden first.
    for (QWidget* w : {static_cast<QWidget*>(ImagenInformacion), static_cast<QWidget*>(ImagenExclamacion),
                       static_cast<QWidget*>(ImagenInterrogacion), static_cast<QWidget*>(ImagenError),
                       static_cast<QWidget*>(pbSI), static_cast<QWidget*>(pbAceptar), static_cast<QWidget*>(pbNO)})
        w->hide();
    // The answer row is taken off here and added back for "P" only. With a height of 175 and a row
    // of 41, a plain message gets 134 and a question gets 175 again.
    alto -= PanelRespuesta->height();
    PanelRespuesta->hide();

    TImage* imagen = nullptr;
    QStyle::StandardPixmap icono = QStyle::SP_MessageBoxInformation;
    const QString& tipo = m_tipoMostrado;
    if (tipo == QLatin1String("I")) {
        SetCaption(QStringLiteral("Información"));
        imagen = ImagenInformacion;
        pbAceptar->show();
    } else if (tipo == QLatin1String("A")) {
        SetCaption(QStringLiteral("Advertencia"));
        imagen = ImagenExclamacion;
        icono = QStyle::SP_MessageBoxWarning;
        pbAceptar->show();
    } else if (tipo == QLatin1String("E")) {
        SetCaption(QStringLiteral("Error"));
        imagen = ImagenError;
        icono = QStyle::SP_MessageBoxCritical;
        pbAceptar->show();
    } else if (tipo == QLatin1String("C")) {
        SetCaption(QStringLiteral("Confirmar"));
        imagen = ImagenInterrogacion;
        icono = QStyle::SP_MessageBoxQuestion;
        // Any default other than "SI", an empty one included, puts the focus on the no button.
        pbSI->show();
        pbNO->show();
        (MensajeValorDefecto == QLatin1String("SI") ? pbSI : pbNO)->setFocus();
    } else if (tipo == QLatin1String("P")) {
        SetCaption(QStringLiteral("Pregunta"));
        imagen = ImagenInterrogacion;
        icono = QStyle::SP_MessageBoxQuestion;
        PanelRespuesta->show();
        alto += PanelRespuesta->height();
        pbAceptar->show();
        // The proposed answer "Password" is a keyword and is not shown as text. Both branches set
        // the mask character, since the edit may still carry the one from an earlier question, and
        // FormHide reads it to tell a password from plain text.
        if (MensajeRespuesta == QLatin1String("Password")) {
            EditRespuesta->SetText(QString());
            EditRespuesta->SetPasswordChar(u'*');
        } else {
            EditRespuesta->SetText(MensajeRespuesta);
            EditRespuesta->SetPasswordChar(QChar());
        }
        EditRespuesta->setFocus();
        if (fGENEINIC && TecladoNumericoActivado == QLatin1String("SI"))
            fGENEINIC->ActivarKeyPad(this, QStringLiteral("Posicion=Derecha"));
    }
    if (imagen) {
        // The picture is loaded only for the icon about to be shown. A level outside the five
        // leaves imagen null and skips this.
        CargarIcono(imagen, icono);
        imagen->move(ImagenInformacion->pos());
        imagen->show();
    }
    setFixedSize(width(), alto);
    TextoMensaje->SetCaption(MensajeTexto);
}

void TfGENEMENS::FormActivate(TComponent*)
{
    // Once per showing: activating the box again (after switching windows)
    // must not translate twice or move it further.
    if (m_activada)
        return;
    m_activada = true;
    SetCaption(TModuloDatos::GetMsgIdioma(Caption(), QString(), QString()));
    TextoMensaje->SetCaption(TModuloDatos::GetMsgIdioma(TextoMensaje->Caption(), QString(), QString()));
    if (fGENEINIC)
        fGENEINIC->SetInternacionalizacion(this, QString());
    repaint();
    // Comes after the translation and works on the text FormShow put in the edit; without a start
    // marker it changes nothing.
    SeleccionarMarcada();
    // Shifts the box sideways from the place FormShow gave it, under the same condition that the
    // main form has been activated.
    if (fGENEINIC && fGENEINIC->MainFormActivated)
        move(x() + DesplazamientoMenuLateral, y());
}

void TfGENEMENS::SeleccionarMarcada()
{
    static const QString marcaInicio = QStringLiteral(":SelStart:");
    static const QString marcaFin = QStringLiteral(":SelEnd:");
    const QString marcado = EditRespuesta->Text();
    if (!marcado.contains(marcaInicio))
        return;
    // Both markers go; the selection covers exactly the text between them
    // (to the end when the end marker is missing).
    QString texto;
    // Positions count characters of the cleaned text, not of the marked one. "Lote
    // :SelStart:123:SelEnd: fin" becomes "Lote 123 fin" with desde 5 and hasta 8, so three
    // characters from position 5 are selected. Repeated markers, or an end marker before the
    // start, are removed without moving the selection.
    qsizetype desde = -1;
    qsizetype hasta = -1;
    for (qsizetype i = 0; i < marcado.size();) {
        const QStringView resto = QStringView(marcado).mid(i);
        if (resto.startsWith(marcaInicio)) {
            if (desde < 0)
                desde = texto.size();
            i += marcaInicio.size();
        } else if (resto.startsWith(marcaFin)) {
            if (desde >= 0 && hasta < 0)
                hasta = texto.size();
            i += marcaFin.size();
        } else {
            texto += marcado[i++];
        }
    }
    if (hasta < 0)
        hasta = texto.size();
    EditRespuesta->SetText(texto);
    EditRespuesta->setSelection(static_cast<int>(desde), static_cast<int>(hasta - desde));
}

void TfGENEMENS::FormHide(TComponent*)
{
    // Only a box laid out as "P" writes to MensajeRespuesta. The text is copied however the box
    // was closed, so the caller must look at the modal result before using it. The copy has to
    // come before the edit is cleared.
    if (m_tipoMostrado == QLatin1String("P")) {
        MensajeRespuesta = EditRespuesta->Text();
        // A typed password does not stay in the hidden box.
        if (!EditRespuesta->PasswordChar().isNull())
            EditRespuesta->clear();
    }
    // A font sized in pixels reports a point size of -1; it is left as it is, because setPointSize
    // needs a positive value.
    if (m_tamanoFuente > 0) {
        QFont fuente = TextoMensaje->font();
        fuente.setPointSize(m_tamanoFuente);
        TextoMensaje->setFont(fuente);
    }
    Screen()->SetCursor(m_cursorPantalla);
}
