/*
 * Keeps one baked navigation mesh in a file and returns it only if format, backend and input key
 * match. Store puts a checksummed header before the serialized mesh and swaps the finished file
 * into place. Load checks the header, then length and checksum, and only then lets the builder
 * restore the mesh; its Result separates a missing or outdated file from a damaged or refused one.
 */
#include "platform/nav/nav_bake_cache.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_builder.h"

namespace eng {

namespace {

constexpr char kMagic[8] = {'N', 'A', 'V', 'B', 'A', 'K', 'E', 0};
constexpr uint32_t kFormat = 1;

// Fixed layout, in the machine's byte order: the file never leaves the device.
struct Header {
  char magic[8];
  uint32_t format;
  uint32_t backend;
  uint64_t hash;
  uint32_t vertices, triangles, boxes, cylinders;
  uint64_t payload;
  uint64_t checksum;  // of the header before this field and the payload
};
// The header is hashed as raw bytes, so padding with unspecified content could make equal headers
// hash differently.
static_assert(sizeof(Header) == 56, "the header has no padding");

// The header's hash seeds the payload's, so one value covers both. Every field before `checksum`
// must be filled in first.
uint64_t Checksum(const Header& h, const uint8_t* payload, size_t size) {
  uint64_t c = NavBakeCache::Hash(&h, offsetof(Header, checksum));
  return size ? NavBakeCache::Hash(payload, size, c) : c;
}

}  // namespace

// Passing an earlier result as `seed` continues that hash, as if both blocks were one run of
// bytes. The multiplication wraps modulo 2^64, which is well defined for unsigned values.
uint64_t NavBakeCache::Hash(const void* data, size_t size, uint64_t seed) {
  const auto* p = static_cast<const uint8_t*>(data);
  uint64_t h = seed;
  for (size_t i = 0; i < size; ++i) {
    h ^= p[i];
    h *= 0x100000001b3ull;
  }
  return h;
}

// Sets `result` on every path, but fills `why` only for Damaged and Rejected; a missing or stale
// file is an ordinary miss.
std::unique_ptr<NavMesh> NavBakeCache::Load(const NavMeshBuilder& builder, const NavBuildSettings& settings,
                                            const NavBakeKey& key, Result& result, std::string* why) const {
  auto damaged = [&](const std::string& what) -> std::unique_ptr<NavMesh> {
    result = Result::Damaged;
    if (why) *why = what;
    return nullptr;
  };
  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    result = Result::Missing;
    return nullptr;
  }
  Header h{};
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return damaged("shorter than its header");
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0) return damaged("not a mesh cache");
  // Another format or backend wrote it: as good as a bake of other input.
  const NavBakeKey stored{h.hash, h.vertices, h.triangles, h.boxes, h.cylinders};
  // Decided before length and checksum, so a file from another format counts as stale, not
  // damaged.
  if (h.format != kFormat || h.backend != NavMesh::BackendTag() || !(stored == key)) {
    result = Result::Stale;
    return nullptr;
  }
  // The real length is compared before `payload` is sized, so a corrupt count cannot cause a huge
  // allocation. A 156-byte file must declare exactly 100.
  in.seekg(0, std::ios::end);
  const auto end = static_cast<uint64_t>(in.tellg());
  if (end - sizeof h != h.payload)  // end >= sizeof h: the header was read
    return damaged("holds " + std::to_string(end - sizeof h) + " bytes of mesh, not " + std::to_string(h.payload));
  std::vector<uint8_t> payload(static_cast<size_t>(h.payload));
  in.seekg(sizeof h);
  if (!payload.empty() && !in.read(reinterpret_cast<char*>(payload.data()), static_cast<std::streamsize>(payload.size())))
    return damaged("could not be read whole");
  if (Checksum(h, payload.data(), payload.size()) != h.checksum) return damaged("its checksum does not match");
  std::string err;
  // Intact bytes can still be refused by the builder, hence a result of its own.
  std::unique_ptr<NavMesh> mesh = builder.FromBaked(settings, payload.data(), payload.size(), &err);
  if (!mesh) {
    result = Result::Rejected;
    if (why) *why = err;
    return nullptr;
  }
  result = Result::Hit;
  return mesh;
}

bool NavBakeCache::Store(const NavBakeKey& key, const NavMesh& mesh, std::string* error) const {
  auto fail = [&](const std::string& what) {
    if (error) *error = what;
    return false;
  };
  std::vector<uint8_t> payload;
  mesh.Serialize(payload);
  if (payload.empty()) return fail("the mesh has no baked data");
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.format = kFormat;
  h.backend = NavMesh::BackendTag();
  h.hash = key.hash;
  h.vertices = key.vertices;
  h.triangles = key.triangles;
  h.boxes = key.boxes;
  h.cylinders = key.cylinders;
  h.payload = payload.size();
  // Computed last, since it covers all the header fields set above.
  h.checksum = Checksum(h, payload.data(), payload.size());

  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path target(path_);
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  if (ec) return fail("cannot make " + target.parent_path().string() + ": " + ec.message());
  // Placed beside the target so that the rename stays within one file system. Until then an
  // existing cache is untouched, and a failed write costs only the temporary file.
  const std::string tmp = path_ + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(reinterpret_cast<const char*>(payload.data()), static_cast<std::streamsize>(payload.size()));
    // Closed before the test because buffered bytes may fail only when flushed; the rename also
    // needs the complete file.
    out.close();
    if (!out) {
      fs::remove(tmp, ec);
      return fail("cannot write " + tmp);
    }
  }
  fs::rename(tmp, target, ec);
  if (ec) {
    fs::remove(tmp, ec);
    return fail("cannot replace " + path_ + ": " + ec.message());
  }
  return true;
}

}  // namespace eng
