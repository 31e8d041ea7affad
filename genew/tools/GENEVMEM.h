#pragma once
// The memo viewer: one memo field of a data set's current record, shown or
// edited in a window filled by a data-aware memo bound to the field for the
// length of one call. The program creates it once at start; the grids with
// memo columns call VerCampoTexto and EditarCampoTexto.
#include "platform/ui/TForm.h"

class QEvent;
class QHideEvent;
class QKeyEvent;
class QShowEvent;
class TDataSet;
class TDataSource;
class TDBGrid;
class TDBMemo;

class TfGENEVMEM : public TForm {
    Q_OBJECT
public:
    explicit TfGENEVMEM(TComponent* owner = nullptr);
    ~TfGENEVMEM() override;

    TDBMemo* DBMemo;
    TDataSource* DataSource1;
    // "Tabla;Indice;Campos": a double click on the writable memo searches
    // the table by that index and appends the chosen record's fields (or,
    // without fields, its first key value) and a line break. Cleared after
    // each call.
    QString DatosBusquedas;

    // Binds the memo to Campo of DataSet, shows the window modally and
    // unbinds it again; the memo's text when the window closed.
    QString Mostrar(TDataSet* DataSet, const QString& Titulo, const QString& Campo, bool SoloLectura,
                    bool CursorAlFinal);
    void DBMemoDblClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void QuitarLineasVaciasFinales();
    void Desvincular();

    bool m_abierto = false;
};

inline TfGENEVMEM* fGENEVMEM = nullptr;

// Edits the memo field Campo of the current record (the caller has put the
// data set in edit state and stores Texto into the field afterwards).
// "CursorAlFinal" in Opciones puts the caret after the text. Texto is the
// memo's text, without blank lines at its end, when the window closes.
void EditarCampoTexto(TDataSet* DataSet, const QString& Titulo, const QString& Campo, QString& Texto,
                      const QString& Opciones);
// Shows the memo field Campo of the current record read-only.
void VerCampoTexto(TDataSet* DataSet, const QString& Titulo, const QString& Campo);
// The "..." button of a grid's memo cell: the selected memo field of the
// current record, titled Programa + "; Campo " + its name, shown when the
// grid is read-only and edited into the field otherwise. Nothing for other
// fields or an empty data set; a failure leaves the cell as it was.
void AbrirCeldaMemo(TDBGrid* Grid, TDataSet* DataSet, const QString& Programa);
