#pragma once
// The common routines every unit includes.
#include "genew/common/RutinasOpciones.h"
#include "genew/common/RutinasTexto.h"
