#pragma once
// Colours and font styles now live with the user-interface platform.
#include "platform/ui/Graphics.h"
