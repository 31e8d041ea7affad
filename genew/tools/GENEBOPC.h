#pragma once
// The option search: a search box over a long list of options, narrowed on
// every keystroke; Enter or a click on an option accepts it. The frame's
// BuscarYSeleccionarOpcion creates it by class name (register it with
// RegisterClass<TfGENEBOPC>()), fills ListaInicial, shows it modally and
// reads Resultado on OK.
#include "genew/frame/GENEINIC_Dialogos.h"
#include "platform/ui/TForm.h"

class TButton;
class TEdit;
class TLabel;
class TListBox;

class TfGENEBOPC : public TForm, public TDatosBusquedaOpcion {
    Q_OBJECT
public:
    explicit TfGENEBOPC(TComponent* owner = nullptr);
    ~TfGENEBOPC() override;

    TLabel* LabelBuscar;
    TEdit* EditBuscar;
    TListBox* ListaOpciones;
    TButton* pbCancelar;

    // The first selected option, when there is one, becomes Resultado; the
    // dialog closes with OK in any case.
    void AceptarOpcion();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void FormActivate();
    void EditBuscarChange();
    void ListaOpcionesEnter();
    bool m_desplazada = false;
};

inline TfGENEBOPC* fGENEBOPC = nullptr;
