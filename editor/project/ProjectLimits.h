#pragma once

#include <QtGlobal>

// What one project or macro file may cost when it is read. A real project (a few dozen history
// steps of a large photo, stored as PNG) stays well inside; a crafted one stops here.
namespace ProjectLimits {

// Inflated bytes of one member; what its first bytes allow may be less (IMG::entryByteBound:
// a member that is no picture holds at most IMG::MaxPlainEntryBytes).
constexpr qint64 MaxEntryBytes = qint64(512) << 20;
// Inflated bytes of all members together.
constexpr qint64 MaxProjectBytes = qint64(1) << 30;
// Decoded pixels of all pictures of one project together; a picture listed twice counts once.
// The pictures "dmxproject.json" lists are counted from their headers before any is read whole.
constexpr qint64 MaxProjectPixels = qint64(250) * 1000 * 1000;

} // namespace ProjectLimits
