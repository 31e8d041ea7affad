#pragma once
// The custom report runner: reads a "GeneradorInformes" row of FILTRO, asks
// for the values of its statement's markers, runs the statement into an
// in-memory data set and hands it to the run-time listing form. An MDI child
// created by class name (RegisterClass<TfGENEUINF>()) after the opener has set
// InformeSeleccionado.
#include "platform/ui/TForm.h"

#include <QList>
#include <QString>

class QCheckBox;
class TButton;
class TClientDataSet;
class TDataSetProvider;
class TEdit;
class TKVOQuery;
class TLabel;
class TPanel;

class TfGENEUINF : public TForm {
    Q_OBJECT
public:
    explicit TfGENEUINF(TComponent* owner = nullptr);
    ~TfGENEUINF() override;

    // The report row: its statement and its definition.
    QString SentenciaSQL;
    QString Instrucciones;
    // The report's name, as stored.
    QString NombreInforme;

    TKVOQuery* QryConsultasSQL;
    TDataSetProvider* DataSetProvider1;
    TClientDataSet* ClientDataSet1;
    TPanel* PanelRestricciones;
    TLabel* LabelRestricciones;
    TPanel* PanelOpciones;
    QCheckBox* ListarSoloTotales;
    QCheckBox* VisualizacionPrevia;
    TButton* pbListar;
    TButton* pbSalir;
    QList<TLabel*> lbParametros;
    QList<TEdit*> edParametros;
    // The markers of the statement with their defaults ("marker=value" lines).
    QStringList Parametros;
    bool EsPrimeraConsulta = true;
    // False when the report could not be loaded or the user may not run it.
    bool Cargado = false;

    void CrearPanelRestricciones();
    bool ValidarParametros();
    // Empty on success, else "Error: ..." text.
    QString AbrirConsultaInforme();
    bool EsFormatoFicha() const;
    // The card layout's numbers and the column layout's sums and groups.
    int NumeroColumnasFicha() const;
    int NumeroLineasMemoFicha() const;
    QString ColumnasConTotales() const;
    QString GroupExpression() const;
    QString FormatoColumnas() const;
    QString Opcion(const QString& Nombre) const;

public slots:
    void pbListarClick();
    void pbSalirClick();
};

inline TfGENEUINF* fGENEUINF = nullptr;
