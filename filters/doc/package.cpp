// SPDX-License-Identifier: GPL-3.0-or-later

#include "filters/doc/package.h"

#include <zip.h>

#include <cstdlib>
#include <cstring>

#include "filters/doc/markup_scan.h"

namespace lexmira::doc {

namespace {

// No part of a document we translate is near this; a larger entry is a damaged or hostile
// package, and is refused before it is inflated.
constexpr zip_uint64_t kMaxEntryBytes = 256u * 1024 * 1024;
// Nor, all parts read together, near this.
constexpr zip_uint64_t kMaxReadBytes = 1024u * 1024 * 1024;

[[noreturn]] void Fail(const std::string& what, zip_error_t* error) {
  std::string message = what;
  if (error != nullptr && zip_error_code_zip(error) != ZIP_ER_OK) {
    message += ": ";
    message += zip_error_strerror(error);
  }
  if (error != nullptr) zip_error_fini(error);
  throw DocumentError{message};
}

struct ArchiveClose {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};

}  // namespace

struct Package::Archive {
  std::unique_ptr<zip_t, ArchiveClose> zip;
};

Package::Package(std::string bytes) : bytes_(std::move(bytes)), archive_(new Archive) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &error);
  if (source == nullptr) Fail("cannot read the package", &error);
  zip_t* zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (zip == nullptr) {
    zip_source_free(source);
    Fail("damaged ZIP package", &error);
  }
  zip_error_fini(&error);
  archive_->zip.reset(zip);
}

Package::~Package() = default;

bool Package::Has(const std::string& name) const {
  return zip_name_locate(archive_->zip.get(), name.c_str(), 0) >= 0;
}

std::vector<std::string> Package::Names() const {
  std::vector<std::string> names;
  const zip_int64_t count = zip_get_num_entries(archive_->zip.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    if (const char* name = zip_get_name(archive_->zip.get(), static_cast<zip_uint64_t>(i), 0)) {
      names.emplace_back(name);
    }
  }
  return names;
}

std::string Package::Read(const std::string& name) const {
  zip_t* zip = archive_->zip.get();
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat(zip, name.c_str(), 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
    throw DocumentError{"the package has no part " + name};
  }
  if (stat.size > kMaxEntryBytes || stat.size > kMaxReadBytes - read_) {
    throw DocumentError{"the part " + name + " is too large"};
  }
  read_ += stat.size;
  zip_file_t* file = zip_fopen(zip, name.c_str(), 0);
  if (file == nullptr) throw DocumentError{"damaged ZIP package: cannot open " + name};
  std::string content(static_cast<std::size_t>(stat.size), '\0');
  zip_uint64_t done = 0;
  while (done < stat.size) {
    const zip_int64_t got = zip_fread(file, content.data() + done, stat.size - done);
    if (got <= 0) break;
    done += static_cast<zip_uint64_t>(got);
  }
  // Reading on to the end makes libzip check the CRC; anything but a clean end (one byte more
  // than the directory promises, a CRC mismatch) means the entry is damaged.
  char extra = 0;
  const zip_int64_t tail = done == stat.size ? zip_fread(file, &extra, 1) : -1;
  zip_fclose(file);
  if (done != stat.size || tail != 0) {
    throw DocumentError{"damaged ZIP package: cannot read " + name};
  }
  return content;
}

std::string Package::Write(const std::map<std::string, std::string>& replaced) const {
  zip_error_t error;
  zip_error_init(&error);
  // libzip writes the new package over the buffer and frees what it replaces, so it gets a copy
  // of its own to free.
  void* copy = std::malloc(bytes_.empty() ? 1 : bytes_.size());
  if (copy == nullptr) throw DocumentError{"out of memory"};
  std::memcpy(copy, bytes_.data(), bytes_.size());
  zip_source_t* target = zip_source_buffer_create(copy, bytes_.size(), 1, &error);
  if (target == nullptr) {
    std::free(copy);
    Fail("cannot write the package", &error);
  }
  // Kept past zip_close, which writes the new package into it.
  zip_source_keep(target);
  zip_t* zip = zip_open_from_source(target, 0, &error);
  if (zip == nullptr) {
    zip_source_free(target);
    Fail("cannot write the package", &error);
  }
  for (const auto& [name, content] : replaced) {
    const zip_int64_t index = zip_name_locate(zip, name.c_str(), 0);
    zip_source_t* part = zip_source_buffer(zip, content.data(), content.size(), 0);
    if (index < 0 || part == nullptr ||
        zip_file_replace(zip, static_cast<zip_uint64_t>(index), part, 0) != 0) {
      if (part != nullptr) zip_source_free(part);
      zip_discard(zip);
      zip_source_free(target);
      throw DocumentError{"cannot write the part " + name};
    }
  }
  if (zip_close(zip) != 0) {
    std::string message = std::string("cannot write the package: ") + zip_strerror(zip);
    zip_discard(zip);
    zip_source_free(target);
    throw DocumentError{message};
  }
  std::string out;
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_source_stat(target, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) != 0 &&
      zip_source_open(target) == 0) {
    out.resize(static_cast<std::size_t>(stat.size));
    zip_uint64_t done = 0;
    while (done < stat.size) {
      const zip_int64_t got = zip_source_read(target, out.data() + done, stat.size - done);
      if (got <= 0) break;
      done += static_cast<zip_uint64_t>(got);
    }
    zip_source_close(target);
    if (done != stat.size) out.clear();
  }
  zip_source_free(target);
  zip_error_fini(&error);
  if (out.empty()) throw DocumentError{"cannot write the package"};
  return out;
}

}  // namespace lexmira::doc
