/*
 * Builds no interpreter: build() returns null whatever data it gets.
 */
#include "editor/lines/MattingInterpreter.h"

std::unique_ptr<MattingInterpreter> MattingInterpreter::build(const QByteArray&)
{
    return nullptr;
}
