#pragma once

#include <string>

// Path texts of the raw engine (UTF-8), joined and tested by GLib's rules.

// first and second joined with one separator; empty parts are skipped, so an empty first part
// gives second unchanged.
std::string buildFilename(const std::string& first, const std::string& second);
// True for an absolute path.
bool isAbsolutePath(const std::string& path);
