#pragma once
// Voice dictation: F7 (or the conversation's microphone) marks an edit or a
// memo and records; the next press stops, transcribes and appends the text
// to the marked control. Also the entry through which other tools open the
// audio recorder form. Main thread only; one recording for the whole program.
#include <QString>

class QWidget;

namespace GENEDICT {

// Unit state: a recording runs, its device alias and the file it goes to.
inline bool GrabacionAudioActiva = false;
inline QString AliasGrabacionAudio;
inline QString ArchivoGrabacionAudio;

// Starts or stops dictation into Control; any failure becomes a warning.
void ConmutarDictado(QWidget* Control);
// Edits (TEdit, TDBEdit) and memos (TDBMemo, plain QPlainTextEdit).
bool EsControlDictable(const QWidget* Control);
// Raise EAbort with a Spanish message on failure.
void IniciarGrabacionAudio(QString& FileName);
void DetenerGrabacionAudio(QString& FileName);
QString TextoErrorMCI(int Codigo);
// Empty text (after a warning) when the company has no AI key.
void TranscribirAudio(const QString& FileName, QString& Texto);
void InsertarTextoDictado(const QString& Texto);
QString AnadirTextoDictado(const QString& Nuevo, const QString& Existente);
// The recorder form, modal, with the "Opciones" of Parametros; Resultado is
// its result after an OK end, empty otherwise.
void AbrirGrabadoraAudio(const QString& Parametros, QString& Resultado);

} // namespace GENEDICT
