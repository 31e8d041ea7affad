// The variables are inline in the header; this unit only anchors it in the library.
#include "genew/common/VariablesGlobales.h"
