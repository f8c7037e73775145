#include "editor/filter/TensorInterpreter.h"

std::unique_ptr<TensorInterpreter> TensorInterpreter::build(const QByteArray&)
{
    return nullptr;
}
