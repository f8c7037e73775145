#pragma once

namespace RAW {

// Installs LibRaw's own development as the system layer's codec (SYS::setCodec): on Linux it
// is the system raw route of the raw engine choice. It names only camera raw files
// ("raw.general"); files with the extension "arw" are kept from it by the system layer.
void installSystemCodec();

// Whether the system layer holds this codec and hands it path, so that its answer on the file
// is the built-in identification's.
bool systemCodecIdentifies(const QString& path);

} // namespace RAW
