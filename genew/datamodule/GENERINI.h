#pragma once
// The editor of Name=Value lines: one row per line, the value typed, picked
// from a list or filled through an ellipsis button by the line's option.
// The data module creates it, shows it modally and frees it
// (TModuloDatos::EditarRegistroINI).
#include "platform/rtl/TStringList.h"
#include "platform/ui/TForm.h"

#include <QString>

class QCloseEvent;
class QKeyEvent;
class QResizeEvent;
class QShowEvent;
class TButton;
class TLabel;
class TPanel;
class TValueListEditor;

// The window of the next editor of the run: set from "Formato", kept at
// close; left and top are cleared when the editor goes, so only the size
// carries over. 0 is "not set".
inline int LeftGENERINI = 0;
inline int TopGENERINI = 0;
inline int WidthGENERINI = 0;
inline int HeightGENERINI = 0;

class TfGENERINI : public TForm {
    Q_OBJECT
public:
    explicit TfGENERINI(TComponent* owner = nullptr);
    ~TfGENERINI() override;

    TPanel* PanelGrid;
    TLabel* Descripcion;
    TValueListEditor* StringGrid;
    TPanel* PanelControl;
    TButton* pbAceptar;
    TButton* pbCancelar;

    // Name=option lines: "ELLIPSIS_RANGO", "ELLIPSIS_GA:profile",
    // "ELLIPSIS_VALORES:a,b" ("*" after a chosen one), another "ELLIPSIS",
    // else the ","-separated values of a pick list.
    TStringList OpcionesLineas;
    // Lookups by name: "table>name>values>options" (a "?" table: a choice
    // among the "/"-separated values; another: the record search).
    TStringList ListaTablasConexion;
    // Names whose value is shown whole in the detail viewer on a double click.
    QString ListaCamposMemo;
    int BordersHeight = 0;
    int MaxHeight = 0;
    int PrevLeft = 0, PrevTop = 0, PrevWidth = 0, PrevHeight = 0;

    void StringGridDblClick();
    void StringGridEditButtonClick();
    void pbAceptarClick();
    // The name column fits Ancho; the window grows to show it.
    void AnchoColumnaNombres(int Ancho);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool TeclaPropia(QKeyEvent* event);
    void FormResize();
    void GuardarVentana();
    QString LineaConexion(const QString& Nombre) const;
    void SeleccionValores(int Fila, const QString& Nombre, const QString& Opcion);
};

inline TfGENERINI* fGENERINI = nullptr;
