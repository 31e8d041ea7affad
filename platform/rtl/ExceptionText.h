#pragma once
// The reason a caught exception gives, for the messages that show it.
#include "platform/rtl/Exceptions.h"

#include <QString>
#include <exception>

inline QString MotivoDe(const std::exception& e)
{
    if (const auto* propia = dynamic_cast<const Exception*>(&e))
        return propia->Message();
    return QString::fromUtf8(e.what());
}
