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
// Every member that is a picture, listed or not, is counted from its header before any is
// decoded.
constexpr qint64 MaxProjectPixels = qint64(250) * 1000 * 1000;
// What reading a project may hold at once: the inflated bytes of all members (from the zip
// directory) and the decoded bytes of all its pictures as their formats decode them (from their
// headers),
// counted before any member is inflated or decoded.
constexpr qint64 MaxProjectMemory = qint64(3) << 29;

} // namespace ProjectLimits
