#pragma once
// The detail viewer: a long text (an error report, a list of differences,
// the detail of a field) shown modally as plain text in a read-only memo
// or, with "Interprete=HTML", as a page. The program creates it once at
// start (register it with RegisterClass<TfGENEDETA>()); the frame and the
// data module reach it through MostrarDetalle of genew/common.
#include "platform/ui/TForm.h"

class QKeyEvent;
class QPlainTextEdit;
class QShowEvent;
class QTextBrowser;
class TButton;
class TPanel;
class TPrintDialog;
class TSaveDialog;

class TfGENEDETA : public TForm {
    Q_OBJECT
public:
    explicit TfGENEDETA(TComponent* owner = nullptr);
    ~TfGENEDETA() override;

    TPanel* Panel1;
    TButton* pbImprimir;
    QPlainTextEdit* MemoDetalle;
    QTextBrowser* WebBrowserDetalle;
    TPanel* Panel2;
    TButton* pbConforme;
    TPrintDialog* PrintDialog1;
    TSaveDialog* SaveDialog1;

    // Shows Texto modally titled Titulo; returns when the window closes.
    // Opciones: "Interprete=HTML", "Fuente=name,size", "Formato=width,height".
    // A blank text shows nothing. When the text cannot be shown the user
    // may save it to a file instead.
    Q_INVOKABLE void MostrarDetalle(const QString& Texto, const QString& Titulo, const QString& Opciones);
    // Prints the page, or the caption and the text's lines, on the printer
    // chosen in the print dialog.
    void pbImprimirClick();
    // The page file an HTML detail is shown from (the same for every one).
    static QString ArchivoPaginaDetalle();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Preparar(const QString& Texto, const QString& Titulo, const QString& Opciones);
    void MostrarPagina(const QString& Html);
    void GuardarEnArchivo(const QString& Texto, const QString& Titulo);
    void ImprimirLineas();
    void AjustarZoom();

    bool m_configurado = false;
};

inline TfGENEDETA* fGENEDETA = nullptr;
