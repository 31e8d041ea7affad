/*
 * Shows a small dialog around a media player that either records a note to a per-user WAV file or
 * plays back a given one. Opciones decides the mode when the form is shown, so it has to be set
 * before that. The player's buttons drive the recording through the data module's audio routines,
 * and the save button hands the file name over in Resultado and closes with OK. With
 * "SaveDialogON" the user first picks where to save, and Resultado may then hold an error text or
 * stay empty.
 */
#include "genew/frame/GENEMDIA.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TQuorixApplication.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TfGENEMDIA::TfGENEMDIA(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENEMDIA"));
    SetCaption(QStringLiteral("Grabadora de Audio"));
    setWindowFlags(Qt::Dialog | Qt::WindowMinimizeButtonHint | Qt::WindowSystemMenuHint);
    SetBorderStyle(bsSingle);
    SetPosition(TPosition::poMainFormCenter);
    setFixedSize(324, 200);

    MainPanel = new TPanel(this, this);
    MainPanel->SetName(QStringLiteral("MainPanel"));
    MyPlayer = new TMediaPlayer(this, MainPanel);
    MyPlayer->SetName(QStringLiteral("MyPlayer"));
    MyPlayer->SetDeviceType(dtWaveAudio);
    MyPlayer->OnClick = [this](QObject* Sender, TMPBtnType Button, bool& DoDefault) {
        MyPlayerClick(Sender, Button, DoDefault);
    };
    lbStatus = new TLabel(this, MainPanel);
    lbStatus->SetName(QStringLiteral("lbStatus"));
    lbStatus->SetCaption(QStringLiteral("Status"));
    lbStatus->setAlignment(Qt::AlignCenter);
    lbStatus->setWordWrap(true);
    QFont letra = lbStatus->font();
    letra.setBold(true);
    lbStatus->setFont(letra);
    lbStatus->setStyleSheet(QStringLiteral("color: navy;"));

    Panel1 = new TPanel(this, MainPanel);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(46);
    pbGrabar = new TButton(this, Panel1);
    pbGrabar->SetName(QStringLiteral("pbGrabar"));
    pbGrabar->SetCaption(QStringLiteral("&Guardar"));
    connect(pbGrabar, &QPushButton::clicked, this, [this] {
        // An exception must not leave a slot and travel through Qt's event loop, so it is handed
        // to the application's handler here.
        try {
            pbGrabarClick(pbGrabar);
        } catch (...) {
            ApplicationHandleException(this);
        }
    });
    // Ends the dialog without a result.
    pbSalir = CrearBotonDialogo(this, Panel1, QStringLiteral("pbSalir"), QStringLiteral("&Salir"), mrCancel);
    auto* botones = new QHBoxLayout(Panel1);
    botones->addStretch(1);
    botones->addWidget(pbGrabar);
    botones->addWidget(pbSalir);
    botones->addStretch(1);

    auto* panel = new QVBoxLayout(MainPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(MyPlayer, 0, Qt::AlignHCenter);
    panel->addWidget(lbStatus, 1);
    panel->addWidget(Panel1);
    auto* capas = new QVBoxLayout(this);
    capas->setContentsMargins(0, 0, 0, 0);
    capas->addWidget(MainPanel);

    OnShow = [this](TComponent* Sender) { FormShow(Sender); };
    OnActivate = [this](TComponent* Sender) { FormActivate(Sender); };
    // Runs after every control exists, since the frame's configuration works on the finished form.
    FormCreate(this);
    fGENEMDIA = this;
}

TfGENEMDIA::~TfGENEMDIA()
{
    // A newer recorder may have taken over the global pointer; only the instance it still points
    // to clears it.
    if (fGENEMDIA == this)
        fGENEMDIA = nullptr;
}

// "PlayOnly,FileName:/tmp/n.wav" gives "/tmp/n.wav". The value ends at a comma, so the path itself
// cannot contain one. Without the mark the result is empty.
QString TfGENEMDIA::ArchivoDeOpciones(const QString& Opciones)
{
    const QString marca = QStringLiteral("FileName:");
    const qsizetype inicio = Opciones.indexOf(marca);
    if (inicio < 0)
        return QString();
    const QString resto = Opciones.mid(inicio + marca.size());
    const qsizetype fin = resto.indexOf(u',');
    return fin < 0 ? resto : resto.left(fin);
}

// The name depends on the user alone, so each recording of a user goes to the same path: folder
// "/tmp" and user "7" give "/tmp/Audio_7.wav". With no temporary folder set the name is relative.
QString TfGENEMDIA::ArchivoAudio()
{
    QString carpeta = DirectorioTemporalWindows;
    if (!carpeta.isEmpty() && !carpeta.endsWith(u'/'))
        carpeta += u'/';
    return carpeta + QStringLiteral("Audio_") + CodigoUsuarioActual + QStringLiteral(".wav");
}

void TfGENEMDIA::FormCreate(TComponent*)
{
    if (fGENEINIC)
        fGENEINIC->ConfigurarForm(this);
}

void TfGENEMDIA::FormShow(TComponent*)
{
    if (fGENEINIC) {
        fGENEINIC->ConfigurarAspecto(this);
        TfGENEINIC::SetInternacionalizacion(this, QString());
    }
    // Playback has nothing to save: with the save button disabled, Salir is the button left to end
    // the dialog, and that gives no OK.
    const bool soloReproducir = Opciones.contains(QStringLiteral("PlayOnly"));
    if (soloReproducir) {
        SetCaption(QStringLiteral("Reproductor de Audio"));
        lbStatus->SetCaption(QStringLiteral("Pulse el botón de reproducir"));
        pbGrabar->setEnabled(false);
    } else {
        SetCaption(QStringLiteral("Grabadora de Audio"));
        lbStatus->SetCaption(QStringLiteral("Pulse el botón para iniciar la grabación"));
    }
    TModuloDatos::SetAudioRecorder(MyPlayer, Opciones);
    // The player is centred, so this leaves 20 pixels free on each side: a panel 324 wide gives
    // 284.
    MyPlayer->setFixedWidth(MainPanel->width() - 40);
    pbSalir->setFocus();
    if (soloReproducir) {
        MyPlayer->SetFileName(ArchivoDeOpciones(Opciones));
        // A file that cannot be opened leaves the player without buttons; the reason is shown.
        try {
            MyPlayer->Open();
        } catch (const Exception& e) {
            MensajeAviso(e.Message());
        }
    }
}

void TfGENEMDIA::FormActivate(TComponent*) { update(); }

void TfGENEMDIA::FormKeyDown(TComponent* Sender, int& Key, TShiftState Shift)
{
    if (fGENEINIC)
        fGENEINIC->FormKeyDownStandard(Sender, Key, Shift);
}

void TfGENEMDIA::FormKeyPress(TComponent* Sender, QChar& Key)
{
    if (fGENEINIC)
        fGENEINIC->FormKeyPressStandard(Sender, Key);
}

void TfGENEMDIA::keyPressEvent(QKeyEvent* event)
{
    // The frame's standard keys come first; the form sees just the keys they did not take.
    if (!TfGENEINIC::TeclaEstandarForm(this, event))
        TForm::keyPressEvent(event);
}

void TfGENEMDIA::MyPlayerClick(QObject*, TMPBtnType Button, bool&)
{
    // Recording and stopping call the data module before the caption changes, so a call that
    // throws leaves the old status showing. Pause and play only change the caption, and DoDefault
    // is left as the player passed it.
    switch (Button) {
    case btRecord:
        TModuloDatos::StartAudioRecorder(MyPlayer);
        lbStatus->SetCaption(QStringLiteral("Grabando..."));
        break;
    case btStop:
        TModuloDatos::EndAudioRecorder(MyPlayer, ArchivoAudio());
        lbStatus->SetCaption(QStringLiteral("La grabación está disponible"));
        break;
    case btPause: lbStatus->SetCaption(QStringLiteral("En pausa")); break;
    case btPlay: lbStatus->SetCaption(QStringLiteral("Reproduciendo...")); break;
    }
}

void TfGENEMDIA::pbGrabarClick(TComponent*)
{
    // Cleared first, so a cancelled save dialog ends with OK and an empty Resultado rather than
    // one from an earlier use.
    Resultado.clear();
    if (!Opciones.contains(QStringLiteral("SaveDialogON"))) {
        Resultado = MyPlayer->FileName();
    } else {
        TSaveDialog propio;
        // The data module's shared dialog is preferred; the local one serves when there is no data
        // module or it has no dialog.
        TSaveDialog* dialogo = ModuloDatos && ModuloDatos->SaveDialog1 ? ModuloDatos->SaveDialog1 : &propio;
        dialogo->SetFileName(MyPlayer->FileName());
        dialogo->SetFilter(QStringLiteral("Archivos de Audio (*.WAV)|*.WAV"));
        if (dialogo->Execute()) {
            // Save() takes no path, so the chosen name has to be set on the player beforehand.
            MyPlayer->SetFileName(dialogo->FileName());
            QString texto;
            try {
                // The exception is dropped because the outcome is read from the player's Error()
                // and ErrorMessage() just below.
                MyPlayer->Save();
            } catch (const Exception&) {
            }
            if (MyPlayer->Error() != 0)
                texto = QStringLiteral("Error: ") + MyPlayer->ErrorMessage();
            else
                texto = MyPlayer->FileName();
            if (texto.startsWith(QStringLiteral("Error:")))
                MensajeAviso(QStringLiteral("Se ha producido un error al guardar el archivo. ") + texto);
            else
                MensajeInformacion(QStringLiteral("El archivo ha sido guardado correctamente"));
            // After a failed save this holds "Error: " and the message instead of a path, so a
            // caller has to test for that prefix before using it as a file name.
            Resultado = texto;
        }
    }
    // The dialog closes with OK in every case reached here, a failed or cancelled save included;
    // Resultado tells them apart.
    SetModalResult(mrOk);
}

void TfGENEMDIA::BuscarDatosDBEdit(TComponent*) {}
