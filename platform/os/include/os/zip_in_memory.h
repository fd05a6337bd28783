#pragma once
// Opening a ZIP archive held in memory with minizip, read only. Header only:
// the programs and libraries that include it link minizip themselves; the
// platform libraries do not.
#include <minizip/unzip.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace os {

namespace zip_in_memory_detail {

// The read position of one stream minizip opens over the bytes.
struct Stream {
  const std::string* bytes;
  ZPOS64_T position;
};

inline voidpf ZCALLBACK open(voidpf opaque, const void*, int) {
  return new Stream{static_cast<const std::string*>(opaque), 0};
}

inline uLong ZCALLBACK read(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* s = static_cast<Stream*>(stream);
  const ZPOS64_T total = s->bytes->size();
  if (s->position >= total) return 0;
  const uLong count = static_cast<uLong>(std::min<ZPOS64_T>(size, total - s->position));
  std::memcpy(buffer, s->bytes->data() + s->position, count);
  s->position += count;
  return count;
}

inline uLong ZCALLBACK write(voidpf, voidpf, const void*, uLong) { return 0; }

inline ZPOS64_T ZCALLBACK tell(voidpf, voidpf stream) { return static_cast<Stream*>(stream)->position; }

inline long ZCALLBACK seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* s = static_cast<Stream*>(stream);
  const ZPOS64_T total = s->bytes->size();
  ZPOS64_T base = 0;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = s->position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = total; break;
    default: return -1;
  }
  if (offset > total || base + offset > total) return -1;
  s->position = base + offset;
  return 0;
}

inline int ZCALLBACK close(voidpf, voidpf stream) {
  delete static_cast<Stream*>(stream);
  return 0;
}

inline int ZCALLBACK error(voidpf, voidpf) { return 0; }

}  // namespace zip_in_memory_detail

// Opens the archive in `bytes`, which must outlive the handle; null when it
// is not a readable archive (its central directory cannot be read).
inline unzFile openZipInMemory(const std::string& bytes) {
  namespace d = zip_in_memory_detail;
  zlib_filefunc64_def functions{};
  functions.zopen64_file = d::open;
  functions.zread_file = d::read;
  functions.zwrite_file = d::write;
  functions.ztell64_file = d::tell;
  functions.zseek64_file = d::seek;
  functions.zclose_file = d::close;
  functions.zerror_file = d::error;
  functions.opaque = const_cast<std::string*>(&bytes);
  unzFile archive = unzOpen2_64("archive", &functions);
  unz_global_info64 info{};
  if (archive && unzGetGlobalInfo64(archive, &info) != UNZ_OK) {
    unzClose(archive);
    archive = nullptr;
  }
  return archive;
}

}  // namespace os
