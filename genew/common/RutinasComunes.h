#pragma once
// The common routines every unit includes.
#include "genew/common/RutinasOpciones.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/common/RutinasColores.h"
#include "genew/common/RutinasFechas.h"
#include "genew/common/RutinasNumeros.h"
#include "genew/common/RutinasPalabras.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/RutinasArchivos.h"
#include "genew/common/RutinasSistema.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasValidacion.h"
