#pragma once

// A fuzz input taken as a project: the stream form is read from the bytes, anything else is
// written to a file of the given name and read as a zip container, as the editor opens both.
#include "FuzzSupport.h"
#include "ImageFuzzCaps.h"
#include "InputKind.h"

#include "editor/project/ProjectReader.h"

namespace Fuzz {

// Inputs up to this many bytes reach the readers: enough for containers whose members state
// gigabytes in a few hundred kilobytes.
constexpr size_t MaxProjectInput = size_t(2) << 20;
// The container budget a fuzz run reads with: what passes it is inflated at once, so it keeps a
// run quick, and the refusal of a container past it is reached by small inputs.
constexpr qint64 ProjectFuzzMemory = qint64(16) << 20;

inline void readProject(ProjectReader& reader, const QByteArray& bytes, const QString& fileName)
{
    reader.setMemoryCap(ProjectFuzzMemory);
    if (isProjectStream(bytes)) {
        reader.readFromData(bytes);
    } else {
        QString error;
        reader.readFile(writeFile(fileName, bytes), &error);
    }
}

// False when an entry announces a picture past the full-size cap: the readers decode entries
// at full size, and a few kilobytes of zip can hold a picture of millions of pixels.
inline bool picturesFit(const ProjectReader& reader)
{
    for (auto it = reader.entries().constBegin(); it != reader.entries().constEnd(); ++it) {
        if (!announcedSizeFits(it.value(), MaxFullDecodePixels))
            return false;
    }
    return true;
}

} // namespace Fuzz
