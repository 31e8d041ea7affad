#pragma once
// The field viewer: a record's fields as a two-column grid (name, value),
// read only or editable by the mode the caller sets in ModoVisorCampos. The
// frame creates it by class name (register it with RegisterClass<TfGENEVLIS>()),
// fills StringGrid and the TDatosVisorCampos fields, shows it modally and
// reads the value column back after "&Grabar".
#include "genew/frame/GENEINIC_Visores.h"
#include "platform/ui/TForm.h"

class QHideEvent;
class QKeyEvent;
class QResizeEvent;
class QShowEvent;
class TButton;
class TPanel;
class TStringGrid;

class TfGENEVLIS : public TForm, public TDatosVisorCampos {
    Q_OBJECT
public:
    explicit TfGENEVLIS(TComponent* owner = nullptr);
    ~TfGENEVLIS() override;

    TStringGrid* StringGrid;
    TButton* pbAjustar_Auto;
    TPanel* Panel1;
    TButton* pbGrabar;
    TButton* pbCancelar;

    // Double click or F2 on the current row: its lookup, then the memo
    // editor when it is a memo field.
    void StringGridDblClick();
    // "&Grabar": in "VisorAgregarDatos" every value with a lookup must
    // pass it (the first failure is told); the other modes save at once.
    bool ValidarValores();
    // Widens the first column to its widest name, and the form with it.
    void AjustarPrimeraColumna();
    // Whether the value column can be typed into.
    bool Editable() const;
    // A name of the first column as drawn in the current mode.
    QString NombreMostrado(const QString& Nombre) const;
    // The height the viewer never goes beyond (set on showing).
    int AlturaMaxima() const { return MaxHeight; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool TeclaPropia(QKeyEvent* event);
    void BuscarCampoUsuario(int Fila, const QString& Nombre);
    void BuscarConexion(int Fila, const QString& Nombre);
    void EditarMemo(int Fila, const QString& Nombre);
    QString LineaConexion(const QString& Nombre) const;
    void PrepararCeldas();
    void AjustarAltura();

    bool ArrastrarColumna(QEvent* event);

    // The form's height less the grid's and the buttons', and its width, as created.
    int BordersHeight = 0;
    int OldWidth = 0;
    int MaxHeight = 0;
    // Where a drag of the first column's border started (-1: none) and the
    // column's width then.
    int PosXInicio = -1;
    int AnchoInicio = 0;
};

inline TfGENEVLIS* fGENEVLIS = nullptr;
