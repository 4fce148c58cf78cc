// The archive reader on the real file system: files and folders through the
// Win32 API, times set with SetFileTime, DOS times taken as the machine's
// local time.
#pragma once

#include "zip/zip_archive.h"

// The platform ZipOpenMemory below uses; stateless, lives for the process.
ZipPlatform& ZipWin32Platform();

// Opens an archive held in memory; the base folder starts as the current
// directory. Null with ZIPRES_OPEN_FAILED when the block is no archive.
ZipArchive* ZipOpenMemory(const void* data, std::size_t length, ZipResult* status = nullptr);
