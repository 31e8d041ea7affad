#pragma once
// The maintenance of the interface languages (IDIOMA) and their translated
// texts (TXIDIOMA): a record panel for the language over a grid of its
// lines. Whatever is saved or deleted here empties the translation cache,
// so the running program shows the new texts.
#include "manager/MantenimientoEstandar.h"

#include <QLineEdit>
#include <QPointer>

class TKVODBGrid;

class TfGENEIDMA : public TfMantenimientoEstandar {
    Q_OBJECT
public:
    explicit TfGENEIDMA(TComponent* owner = nullptr);
    ~TfGENEIDMA() override;

    TPanel* P2 = nullptr;
    TDBEdit* EditIdioma = nullptr;
    TKVOTable* Table2 = nullptr;
    TKVODataSource* DataSource2 = nullptr;

    // Saves the pending edit or insert of Tabla (Table1 or Table2); false
    // when it was not saved (warned, and the row cancelled).
    bool GrabarDatos(TKVOTable* Tabla);

    void Eliminar1Click(TComponent* Sender = nullptr);
    void pbConformeClick(TComponent* Sender = nullptr);
    void pbCancelarClick(TComponent* Sender = nullptr);
    void Buscar1Click(TComponent* Sender = nullptr);
    void CopiarRegistrosaOtrasEmpresas1Click(TComponent* Sender = nullptr);
    void DBGrid1Enter();
    void DBGrid1KeyDown(int& Key, TShiftState Shift);
    void DataSource2StateChange(TComponent* Sender = nullptr);

    void Table1AfterPost(TDataSet* DataSet) override;
    void Table2BeforeInsert(TDataSet* DataSet);
    void Table2NewRecord(TDataSet* DataSet);
    void Table2BeforePost(TDataSet* DataSet);
    void Table2AfterPost(TDataSet* DataSet);

protected:
    void FormCreatePropio() override;
    void ValoresDefecto() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool Editando(const TKVOTable* Tabla) const;
    void EstadoBotonesLineas();
    void AnchoColumnas();
    // The language and all its lines in one transaction; false (warned)
    // leaves every row as it was.
    bool EliminarIdiomaConLineas();
    // Typing into the selected cell of a line: the editor over it.
    bool EditarLinea(const QString& Texto);
    // Writes the editor's text into its field; false (warned) keeps it open.
    bool AceptarLinea();
    void CerrarLinea();
    bool m_lineaNueva = false;
    QPointer<QLineEdit> m_editorLinea;
};

inline TfGENEIDMA* fGENEIDMA = nullptr;
